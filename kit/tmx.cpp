// SPDX-License-Identifier: GPL-2.0-or-later
#include "kit/tmx.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "kit/build.h"
#include "kit/check.h"
#include "kit/script.h"
#include "kit/show.h"
#include "kit/text.h"

namespace tcdata {
namespace {

// Converts missions to Tiled maps (TMX) that can be edited by hand, and back. TmxWriter builds the
// XML from a Mission: colours, tileset, tile layer, then the target, gun and hangar objects.
// TmxReader does the reverse and throws at the first error, naming file and line; it needs the
// tileset before the tiles, and all objects before it can settle periods and check guns.
// tmxToMission then passes the result through the binary form to apply the mission rules. The
// export and import functions at the end add the files, and write only after the conversion has
// succeeded.
constexpr int kCellPixels = 32;
// Cells are numbered from 0 row by row: cell 37 is row 3, column 7. Links and hangar records hold
// the cell number plus 1 instead, so conversions by one appear wherever they are read or written.
constexpr int kMapColumns = 10, kMapRows = 32;
constexpr const char* kTargetType = "target";
constexpr const char* kGunType = "gun";
constexpr const char* kHangarType = "hangar";

// ---------------------------------------------------------------- writing

std::string hexColour(const Rgb& c, bool alpha) {
  // The longer form, "#ff" and six digits, is 9 characters, which with the closing zero just fills
  // the buffer.
  char text[10];
  std::snprintf(text, sizeof text, alpha ? "#ff%02x%02x%02x" : "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// Appends word to a list of words separated by blanks.
void addWord(std::string& list, const std::string& word) {
  if (!list.empty()) list += ' ';
  list += word;
}

// The leading zero makes the order by name the order by number ("colour 02" before "colour 10").
// The reader looks the colours up through this function too, so both sides agree on the names.
std::string colourProperty(int c) { return std::string("colour ") + (c < 10 ? "0" : "") + std::to_string(c); }

// A null type leaves the attribute out, which Tiled takes as a string property.
void property(pugi::xml_node properties, const char* name, const char* type, const std::string& value) {
  pugi::xml_node p = properties.append_child("property");
  p.append_attribute("name") = name;
  if (type) p.append_attribute("type") = type;
  // Tiled keeps text of several lines as the element's content.
  if (value.find('\n') != std::string::npos) {
    p.text() = value.c_str();
  } else {
    p.append_attribute("value") = value.c_str();
  }
}
void intProperty(pugi::xml_node properties, const char* name, int value) {
  property(properties, name, "int", std::to_string(value));
}

// Good for one write(): the document and the object ids are not reset afterwards. The mission and
// the names are held by reference and must outlive the writer.
class TmxWriter {
 public:
  TmxWriter(const Mission& m, const std::map<int, std::string>& names) : m_(m), names_(names) {}

  std::string write(int blockCount, const std::string& image) {
    pugi::xml_node decl = doc_.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node map = doc_.append_child("map");
    for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
             {"version", "1.8"}, {"tiledversion", "1.8.2"}, {"orientation", "orthogonal"},
             {"renderorder", "right-down"}, {"width", "10"}, {"height", "32"}, {"tilewidth", "32"},
             {"tileheight", "32"}, {"infinite", "0"}, {"backgroundcolor", hexColour(m_.palette[0], false)}}) {
      map.append_attribute(name) = value.c_str();
    }
    // Both attributes are created here to fix their place in the element, and get their values
    // once the objects have been numbered. The handles still point into the document then.
    pugi::xml_attribute nextLayer = map.append_attribute("nextlayerid");
    pugi::xml_attribute nextObject = map.append_attribute("nextobjectid");
    pugi::xml_node props = map.append_child("properties");
    for (int c = 0; c < 16; ++c) property(props, colourProperty(c).c_str(), "color", hexColour(m_.palette[c], true));
    if (m_.paletteLength != 48) {
      // The cast shows lengths from 2147483648 up as negative numbers: 4294967295 is written as
      // -1, and the reader's cast turns it back.
      intProperty(props, "palette-chunk-length", static_cast<int32_t>(m_.paletteLength));
    }
    tileset(map, blockCount, image);
    tileLayer(map);
    objects(map);
    // The tile layer has id 1 and the object layer id 2, so 3 is the next free one.
    nextLayer = 3;
    nextObject = nextId_;
    std::ostringstream out;
    doc_.save(out, " ", pugi::format_indent, pugi::encoding_utf8);
    // Empty elements closed as Tiled closes them ("<point/>"), so that a map saved by Tiled differs
    // only where it was edited. Nothing else the map holds has " />" in it: its texts are numbers,
    // colours, script ops and tile names of letters, digits, '-', '_' and '.'.
    std::string text = out.str();
    // Only the blank is erased, and the search goes on from the same spot, where "/>" now stands,
    // so the text is passed over once.
    for (size_t at = text.find(" />"); at != std::string::npos; at = text.find(" />", at)) text.erase(at, 1);
    return text;
  }

 private:
  void tileset(pugi::xml_node map, int blockCount, const std::string& image) {
    pugi::xml_node ts = map.append_child("tileset");
    ts.append_attribute("firstgid") = 1;
    ts.append_attribute("name") = "blocks";
    ts.append_attribute("tilewidth") = kCellPixels;
    ts.append_attribute("tileheight") = kCellPixels;
    // Tiled counts the tiles of the whole picture, the blank ones after the last block included.
    const int rows = (blockCount + kTilesetColumns - 1) / kTilesetColumns;
    ts.append_attribute("tilecount") = rows * kTilesetColumns;
    ts.append_attribute("columns") = kTilesetColumns;
    pugi::xml_node img = ts.append_child("image");
    img.append_attribute("source") = image.c_str();
    img.append_attribute("width") = kTilesetColumns * kCellPixels;
    img.append_attribute("height") = rows * kCellPixels;
    for (const auto& [block, name] : names_) {
      // Names may be given for blocks the bank does not hold; such a tile would lie past the last
      // block.
      if (block >= blockCount) continue;
      pugi::xml_node tile = ts.append_child("tile");
      // Ids inside a tileset count from 0, so this is the plain block number, while the cells of
      // the layer add the firstgid of 1.
      tile.append_attribute("id") = block;
      property(tile.append_child("properties"), "name", nullptr, name);
    }
  }

  void tileLayer(pugi::xml_node map) {
    pugi::xml_node layer = map.append_child("layer");
    layer.append_attribute("id") = 1;
    layer.append_attribute("name") = "map";
    layer.append_attribute("width") = kMapColumns;
    layer.append_attribute("height") = kMapRows;
    pugi::xml_node data = layer.append_child("data");
    data.append_attribute("encoding") = "csv";
    std::string csv = "\n";
    for (int c = 0; c < kCells; ++c) {
      // In the layer 0 means no tile, so block 0 becomes 1 and block 4 becomes 5, and the
      // mission's mark for no block, 255, becomes 0.
      csv += std::to_string(m_.tile[c] == 255 ? 0 : m_.tile[c] + 1);
      // A comma follows each cell but the last, also at the end of a row, where the line break
      // comes after it. The reader trims that break off the next cell.
      if (c + 1 < kCells) csv += ',';
      if (c % kMapColumns == kMapColumns - 1) csv += '\n';
    }
    data.text() = csv.c_str();
  }

  pugi::xml_node object(pugi::xml_node group, const std::string& name, const char* type, int x, int y) {
    pugi::xml_node o = group.append_child("object");
    // One counter serves targets, guns and hangars, since Tiled wants ids that are unique in the
    // whole map.
    o.append_attribute("id") = nextId_++;
    o.append_attribute("name") = name.c_str();
    o.append_attribute("type") = type;
    o.append_attribute("x") = x;
    o.append_attribute("y") = y;
    return o;
  }

  void objects(pugi::xml_node map) {
    pugi::xml_node group = map.append_child("objectgroup");
    group.append_attribute("id") = 2;
    group.append_attribute("name") = "objects";
    std::set<int> recordCells;
    // Records count cells from 1; the set holds them from 0 to match the loop below.
    for (const CellRecord& r : m_.records) recordCells.insert(r.cell - 1);
    for (int c = 0; c < kCells; ++c) {
      target(group, c);
      const bool shots = m_.shotDirs[c] || m_.shotSpeed[c] || m_.shotKind[c] || m_.aimed[c];
      // A cell with a spawn period but no shot values still needs an object to carry the period. A
      // hangar does so where there is one; without one, a gun is written, or the period would be
      // lost on the way back.
      if (shots || (m_.spawnPeriod[c] && !recordCells.count(c))) gun(group, c);
    }
    // Written in the order of the records, not of the cells: the reader appends records as it
    // meets the objects, so an unedited map gives the same order back.
    for (const CellRecord& r : m_.records) hangar(group, r);
  }

  // A target at its main cell: a one-cell target (link 0, any hit points other than 0), or the
  // cell that the cells of a multi-cell target link to.
  void target(pugi::xml_node group, int c) {
    // A link of 0 with no hit points is a cell without a target.
    const bool single = m_.link[c] == 0 && m_.targetHp[c] != 0;
    // The main cell links to itself (cell 12 holds 13). Other linked cells stop here and are
    // written as part of their main cell's object.
    if (!single && m_.link[c] != c + 1) return;
    std::vector<int> cells;
    int width = 1, height = 1;
    for (int n = 0; n < kCells; ++n) {
      // A single target takes just its own cell. For a linked one the cells are gathered in rising
      // order, row by row, which is the order the reader gives a full rectangle, so the hit points
      // in 'cell-hp' fall on the right cells.
      if (n != c && (single || m_.link[n] != c + 1)) continue;
      cells.push_back(n);
      // Measured from the main cell, taken as the top left. With main cell 12 and cells 12, 13, 22
      // and 23 the width is 3 - 2 + 1 = 2 and the height 2 - 1 + 1 = 2.
      width = std::max(width, n % 10 - c % 10 + 1);
      height = std::max(height, n / 10 - c / 10 + 1);
    }
    // The name comes from the block drawn in the main cell and is for the person editing; the
    // reader goes by the type and uses the name only in messages.
    const auto name = names_.find(m_.tile[c]);
    pugi::xml_node o = object(group, name == names_.end() ? kTargetType : name->second, kTargetType,
                              kCellPixels * (c % 10), kCellPixels * (c / 10));
    o.append_attribute("width") = kCellPixels * width;
    o.append_attribute("height") = kCellPixels * height;
    // In the order Tiled keeps them (by name), so that a map saved by Tiled differs only where edited.
    pugi::xml_node props = o.append_child("properties");
    // The list is needed only where some cell differs from the main cell; otherwise 'hp' alone
    // stands for all of them.
    if (std::any_of(cells.begin(), cells.end(), [&](int n) { return m_.targetHp[n] != m_.targetHp[c]; })) {
      std::string list;
      for (int n : cells) addWord(list, std::to_string(m_.targetHp[n]));
      property(props, "cell-hp", nullptr, list);
    }
    // Fewer cells than the rectangle holds means a gap, so the cells are listed. Three cells of a
    // 2 x 2 square, with the lower right one missing, give "0,0 1,0 0,1".
    if (static_cast<int>(cells.size()) != width * height) {
      std::string list;
      for (int n : cells) addWord(list, std::to_string(n % 10 - c % 10) + "," + std::to_string(n / 10 - c / 10));
      property(props, "cells", nullptr, list);
    }
    intProperty(props, "hp", m_.targetHp[c]);
    // A lone cell that links to itself has the same shape as a target with link 0. This property
    // keeps the two apart when the map is read back.
    if (!single && cells.size() == 1) property(props, "linked", "bool", "true");
  }

  void gun(pugi::xml_node group, int c) {
    // Guns stand 10 pixels into the cell and hangars 22, so that both can be seen and picked in
    // one cell. Any point inside the 32 x 32 square would read back as the same cell.
    pugi::xml_node o = object(group, kGunType, kGunType, kCellPixels * (c % 10) + 10, kCellPixels * (c / 10) + 16);
    pugi::xml_node props = o.append_child("properties");
    // 0 and 1 become a tick box in Tiled. A larger value is written as a number, as a bool would
    // lose it.
    if (m_.aimed[c] <= 1) {
      property(props, "aimed", "bool", m_.aimed[c] ? "true" : "false");
    } else {
      intProperty(props, "aimed", m_.aimed[c]);
    }
    // A gun without directions gets an empty text, which the reader takes as 0 without parsing it.
    property(props, "dirs", nullptr, m_.shotDirs[c] ? directionList(m_.shotDirs[c]) : "");
    intProperty(props, "kind", m_.shotKind[c]);
    intProperty(props, "period", m_.spawnPeriod[c]);
    intProperty(props, "speed", m_.shotSpeed[c]);
    o.append_child("point");
  }

  void hangar(pugi::xml_node group, const CellRecord& r) {
    const int c = r.cell - 1;
    pugi::xml_node o = object(group, kHangarType, kHangarType, kCellPixels * (c % 10) + 22, kCellPixels * (c / 10) + 16);
    pugi::xml_node props = o.append_child("properties");
    // The byte is shown as signed, so 255 appears as -1; the reader accepts -128..127 and stores
    // the same byte again.
    intProperty(props, "enemy", static_cast<int8_t>(r.row[0]));
    intProperty(props, "hp", r.row[1]);
    intProperty(props, "period", m_.spawnPeriod[c]);
    CellRowBytes row{};
    std::copy(r.row.begin(), r.row.end(), row.begin());
    property(props, "script", nullptr, scriptSource(row));
    o.append_child("point");
  }

  const Mission& m_;
  const std::map<int, std::string>& names_;
  pugi::xml_document doc_;
  int nextId_ = 1;
};

// ---------------------------------------------------------------- reading

struct Property {
  // The node is kept beside the text so that an error about a value can name the property's own
  // line and not just the object's.
  std::string value, type;
  pugi::xml_node node;
};

// Reads one map: read() fills the mission and the tables of periods, targets and guns, which start
// empty and are not cleared. The text is held by reference and must outlive the reader.
class TmxReader {
 public:
  TmxReader(const std::string& text, const std::string& path, int blockCount, Issues& warnings)
      : text_(text), path_(path), blockCount_(blockCount), warnings_(warnings) {
    // The places of the line breaks are gathered once, in rising order, so that atOffset can find
    // a line by binary search.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') newlines_.push_back(i);
    }
  }

  Mission read() {
    // UTF-8 is set rather than detected, so that the parser works on the bytes as they are and its
    // offsets can be compared with those in newlines_.
    const pugi::xml_parse_result parsed = doc_.load_buffer(text_.data(), text_.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) throw Error(atOffset(parsed.offset) + "not a readable XML file: " + parsed.description());
    const pugi::xml_node map = doc_.child("map");
    if (!map) throw Error(path_ + ": no <map> element: not a Tiled map");
    mapShape(map);
    palette(map);
    // Has to come before tiles(), which checks each cell against the first tile number and the
    // tile count found here.
    const int firstGid = tileset(map);
    std::vector<pugi::xml_node> layers, groups;
    for (pugi::xml_node n : map.children()) {
      const std::string kind = n.name();
      if (kind == "layer") layers.push_back(n);
      if (kind == "objectgroup") groups.push_back(n);
      // Refused rather than skipped: objects inside a group layer would not be reached by the loop
      // below and would vanish from the mission.
      if (kind == "group" || kind == "imagelayer") {
        fail(n, std::string("a ") + (kind == "group" ? "group layer" : "image layer") +
                " is not part of a mission (keep one tile layer and object layers at the top)");
      }
    }
    if (layers.size() != 1) {
      fail(map, "the map needs exactly one tile layer (the blocks of the cells), it has " + std::to_string(layers.size()));
    }
    tiles(layers[0], firstGid);
    for (pugi::xml_node g : groups) {
      for (pugi::xml_node o : g.children("object")) object(o);
    }
    // A period of -1 means that no object gave one, and the cell gets 0. Done after all objects,
    // because the gun and the hangars of a cell share the value and any of them may give it.
    for (int c = 0; c < kCells; ++c) m_.spawnPeriod[c] = static_cast<uint8_t>(std::max(0, period_[c].value));
    // Objects may come in any order, so a gun can stand in the file before the target it is on.
    for (const auto& [c, o] : gunAt_) gunOnTarget(o, c);
    return m_;
  }

 private:
  std::string atOffset(ptrdiff_t offset) const {
    const size_t line = std::upper_bound(newlines_.begin(), newlines_.end(), static_cast<size_t>(std::max<ptrdiff_t>(offset, 0))) -
                        newlines_.begin() + 1;
    return path_ + ":" + std::to_string(line) + ": ";
  }
  std::string at(pugi::xml_node n) const { return atOffset(n.offset_debug()); }
  [[noreturn]] void fail(pugi::xml_node n, const std::string& what) const { throw Error(at(n) + what); }
  // Takes the number back out of the "path:LINE: " text: it skips the path and its colon, and stoi
  // stops at the colon after the digits.
  int lineOf(pugi::xml_node n) const { return std::stoi(at(n).substr(path_.size() + 1)); }

  static std::string label(pugi::xml_node o) {
    return std::string("object '") + o.attribute("name").value() + "' (id " + o.attribute("id").value() + ")";
  }

  long integer(pugi::xml_node n, const std::string& what, const std::string& text, long lo, long hi) const {
    long v = 0;
    if (!parseInteger(text, v)) fail(n, what + " must be a whole number, not '" + text + "'");
    if (v < lo || v > hi) fail(n, what + " " + text + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return v;
  }
  long intAttribute(pugi::xml_node n, const char* name, long lo, long hi) const {
    const pugi::xml_attribute a = n.attribute(name);
    // These attributes have no default: a missing one is an error, unlike in number(), which reads
    // it as 0.
    if (!a) fail(n, std::string("<") + n.name() + "> has no " + name);
    return integer(n, std::string("<") + n.name() + "> " + name, a.value(), lo, hi);
  }
  double number(pugi::xml_node n, const std::string& what, const char* name) const {
    const std::string text = n.attribute(name).value();
    // Tiled leaves width and height out for a point, so a missing attribute counts as 0.
    if (text.empty()) return 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The limit of a million, along with the test for infinity and NaN, keeps the later
    // conversions to whole numbers in range.
    if (*end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e6) fail(n, what + ": " + name + " '" + text + "' is not a number");
    return v;
  }

  void mapShape(pugi::xml_node map) {
    if (std::string(map.attribute("orientation").value()) != "orthogonal") fail(map, "the map must be orthogonal");
    if (std::string(map.attribute("infinite").value()) == "1") fail(map, "the map must not be infinite (10 x 32 cells)");
    // The wide range lets a wrong but sensible size through to the comparison, so that the message
    // tells which size a mission map has.
    if (intAttribute(map, "width", 0, 1000000) != kMapColumns || intAttribute(map, "height", 0, 1000000) != kMapRows) {
      fail(map, "a mission map is 10 cells wide and 32 high");
    }
    if (intAttribute(map, "tilewidth", 0, 1000000) != kCellPixels || intAttribute(map, "tileheight", 0, 1000000) != kCellPixels) {
      fail(map, "the cells of a mission map are 32 x 32 pixels");
    }
  }

  // Properties of a node by name: Tiled writes a value attribute, or text of several lines as the
  // element's content.
  std::map<std::string, Property> properties(pugi::xml_node n, const std::string& owner,
                                             const std::set<std::string>& known) const {
    std::map<std::string, Property> out;
    for (pugi::xml_node p : n.child("properties").children("property")) {
      const std::string name = p.attribute("name").value();
      // An unknown name is an error, so a misspelt property is reported with the list of valid
      // ones instead of leaving a default in force unnoticed.
      if (!known.count(name)) {
        std::string list;
        for (const std::string& k : known) addWord(list, k);
        fail(p, owner + ": unknown property '" + name + "' (" + list + ")");
      }
      if (out.count(name)) fail(p, owner + ": property '" + name + "' given twice");
      const pugi::xml_attribute value = p.attribute("value");
      // A value attribute counts even when it is empty; the element's content is used only when
      // there is no such attribute.
      out[name] = {value ? value.value() : p.text().get(), p.attribute("type").value(), p};
    }
    return out;
  }

  static std::set<std::string> colourNames() {
    std::set<std::string> names{"palette-chunk-length"};
    for (int c = 0; c < 16; ++c) names.insert(colourProperty(c));
    return names;
  }

  void palette(pugi::xml_node map) {
    const auto props = properties(map, "the map", colourNames());
    for (int c = 0; c < 16; ++c) {
      auto it = props.find(colourProperty(c));
      // All 16 colours must be there, since there is no default palette to fall back on.
      if (it == props.end()) fail(map, "the map has no property '" + colourProperty(c) + "' (the mission's colour " + std::to_string(c) + ")");
      std::string v = it->second.value;
      const bool ok = (v.size() == 7 || v.size() == 9) && v[0] == '#' &&
                      v.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
      if (!ok) fail(it->second.node, "'" + colourProperty(c) + "' must be a colour #RRGGBB or #AARRGGBB, not '" + v + "'");
      // The last six digits are the colour in both forms, so the alpha of "#ff102030" is ignored
      // and 0x102030 remains. The casts below keep the low byte of each shift, giving 0x10, 0x20
      // and 0x30.
      const unsigned long rgb = std::strtoul(v.substr(v.size() - 6).c_str(), nullptr, 16);
      m_.palette[c] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
    }
    auto length = props.find("palette-chunk-length");
    if (length != props.end()) {
      // Tiled's whole numbers are signed 32-bit: the field is written as one and read back either way.
      m_.paletteLength = static_cast<uint32_t>(
          integer(length->second.node, "palette-chunk-length", length->second.value, -0x80000000L, 0xFFFFFFFFL));
    }
  }

  int tileset(pugi::xml_node map) {
    const pugi::xml_node ts = map.child("tileset");
    if (!ts) fail(map, "the map has no tileset (the blocks)");
    if (ts.attribute("source")) fail(ts, "the tileset is an external file; embed it in the map (Map > Embed Tilesets)");
    if (ts.next_sibling("tileset")) fail(ts.next_sibling("tileset"), "a mission map has one tileset, the blocks");
    // The upper limits on both numbers keep the sum of first tile and tile count, used in tiles(),
    // well within an int.
    firstGid_ = static_cast<int>(intAttribute(ts, "firstgid", 1, 1 << 28));
    tileCount_ = static_cast<int>(intAttribute(ts, "tilecount", 1, 1 << 20));
    return firstGid_;
  }

  void tiles(pugi::xml_node layer, int firstGid) {
    const pugi::xml_node data = layer.child("data");
    if (!data) fail(layer, "the tile layer has no <data>");
    if (std::string(data.attribute("encoding").value()) != "csv" || data.attribute("compression")) {
      fail(data, "the tile layer must be stored as CSV (Map > Map Properties > Tile Layer Format)");
    }
    const pugi::xml_node text = data.first_child();
    const std::string csv = text.value();
    // Where the list starts in the file; adding the position in the list gives the place that a
    // message about a cell names.
    const ptrdiff_t start = text ? text.offset_debug() : data.offset_debug();
    size_t pos = 0;
    for (int c = 0; c < kCells; ++c) {
      const std::string where = atOffset(start + static_cast<ptrdiff_t>(std::min(pos, csv.size()))) + "cell " +
                                cellText(c) + ": ";
      // After a last value with no comma behind it, pos is one past the end, so the test is for at
      // least the size and not for equality.
      if (pos >= csv.size()) throw Error(where + "the tile layer holds fewer than 320 cells");
      // With no comma left, find returns the largest size_t and min picks the end of the text, so
      // the last cell needs no comma.
      const size_t end = std::min(csv.find(',', pos), csv.size());
      std::string word = csv.substr(pos, end - pos);
      const auto blank = [](unsigned char ch) { return std::isspace(ch); };
      word.erase(word.begin(), std::find_if_not(word.begin(), word.end(), blank));
      word.erase(std::find_if_not(word.rbegin(), word.rend(), blank).base(), word.end());
      if (word.empty()) throw Error(where + "no tile between the commas");
      long gid = 0;
      if (!parseInteger(word, gid) || gid < 0 || gid > 0xFFFFFFFFL) throw Error(where + "'" + word + "' is not a tile");
      // Tiled keeps flips and rotation in the top four bits of the number. Block 4 flipped left to
      // right, with a first tile of 1, is 2147483653, far above any real tile.
      if (gid >= 0x10000000L) throw Error(where + "the tile is flipped or rotated; the game draws blocks as they are");
      if (gid != 0 && (gid < firstGid || gid >= firstGid + tileCount_)) {
        throw Error(where + "tile " + word + " is not in the tileset 'blocks' (" + std::to_string(firstGid) + ".." +
                    std::to_string(firstGid + tileCount_ - 1) + ", 0 for no block)");
      }
      // The tileset picture may hold a few blank tiles after the last block, and a mission at most
      // blocks 0..254.
      const long block = gid - firstGid;
      // 255 in a cell means no block, which leaves 254 as the highest block. A negative
      // blockCount_ means that the size of the bank is not known, and then only this limit holds.
      if (gid != 0 && (block > 254 || (blockCount_ >= 0 && block >= blockCount_))) {
        throw Error(where + "tile " + word + " is block " + std::to_string(block) + ", beyond the " +
                    (blockCount_ >= 0 ? std::to_string(blockCount_) + " blocks of blocks.spr" : std::string("255 blocks a mission can use")));
      }
      // With a first tile of 1, tile 5 gives block 4, and tile 0 gives 255.
      m_.tile[c] = gid == 0 ? 255 : static_cast<uint8_t>(block);
      pos = end + 1;
    }
    // pos can be past the end here, where substr would throw, hence the test. Blanks, and a comma
    // right after the last cell, are accepted.
    const std::string rest = pos < csv.size() ? csv.substr(pos) : "";
    if (rest.find_first_not_of(" \t\r\n") != std::string::npos) fail(data, "the tile layer holds more than 320 cells");
  }

  // ---- objects

  void object(pugi::xml_node o) {
    std::string type = o.attribute("type").value();
    // Tiled has saved this attribute under both names, so the second is tried when the first is
    // empty.
    if (type.empty()) type = o.attribute("class").value();
    // Such an object can leave its type, size and properties in the template's own file, which is
    // not opened here.
    if (o.attribute("template")) fail(o, label(o) + ": an object made from a template is not read; detach it from the template (right-click, Detach)");
    if (type == kTargetType) {
      target(o);
    } else if (type == kGunType) {
      gun(o);
    } else if (type == kHangarType) {
      hangar(o);
    } else {
      fail(o, label(o) + ": the type (class) must be target, gun or hangar, not '" + type + "'");
    }
  }

  // The cell of a gun or hangar: the one under the object's point (the middle of a shape).
  int cellOf(pugi::xml_node o, const std::string& what) const {
    const double x = number(o, label(o), "x") + number(o, label(o), "width") / 2;
    const double y = number(o, label(o), "y") + number(o, label(o), "height") / 2;
    // Checked before the conversion below, so the cell is within 0..319. The right and bottom
    // edges belong to no cell: x = 320 is already outside.
    if (x < 0 || y < 0 || x >= kMapColumns * kCellPixels || y >= kMapRows * kCellPixels) {
      char place[64];
      std::snprintf(place, sizeof place, "(%g, %g)", x, y);
      fail(o, label(o) + ": the " + what + " lies outside the map, at " + place + " (the map is 320 x 1024 pixels)");
    }
    // Worked from left to right, so the division by 32 drops the part of a cell first. The point
    // (74, 48) gives 48 / 32 * 10 + 74 / 32 = 10 + 2 = cell 12.
    return static_cast<int>(y) / kCellPixels * kMapColumns + static_cast<int>(x) / kCellPixels;
  }

  static std::string cellText(int c) {
    // Row, column and the number counted from 1: cell 37 reads "3,7 (c38)".
    return std::to_string(c / 10) + "," + std::to_string(c % 10) + " (c" + std::to_string(c + 1) + ")";
  }

  long intProperty(const std::map<std::string, Property>& props, const std::string& name, long fallback, long lo,
                   long hi, pugi::xml_node o) const {
    auto it = props.find(name);
    // The fallback is returned as it is, without a check against lo and hi.
    if (it == props.end()) return fallback;
    const Property& p = it->second;
    // Lets a tick box stand for a number: true is 1 and any other text 0.
    if (p.type == "bool") return p.value == "true";
    return integer(p.node, label(o) + ": " + name, p.value, lo, hi);
  }

  // A cell's spawning period, shared by its gun and hangars: the first object to give it sets it.
  void setPeriod(pugi::xml_node o, int c, const std::map<std::string, Property>& props) {
    // An object without a period says nothing about the cell, so another object there can still
    // set it.
    if (!props.count("period")) return;
    const int p = static_cast<int>(intProperty(props, "period", 0, 0, 255, o));
    Period& cell = period_[c];
    // Giving the same period twice is fine; a gun with 20 and a hangar with 30 in one cell is an
    // error, as the mission has one byte for both.
    if (cell.value >= 0 && cell.value != p) {
      fail(props.at("period").node, label(o) + ": period " + std::to_string(p) + " differs from the period " +
                                        std::to_string(cell.value) + " that " + cell.by + " gives cell " + cellText(c) +
                                        "; the gun and hangars of a cell share one");
    }
    cell = {p, label(o)};
  }

  // The cells a target's rectangle covers, rounded to the grid: its top-left (main) cell and size.
  struct Rect {
    int main, width, height;
  };
  Rect targetRect(pugi::xml_node o) const {
    if (o.child("point")) fail(o, label(o) + ": a target is a rectangle over its cells, not a point");
    const double x = number(o, label(o), "x"), y = number(o, label(o), "y");
    // The corners are rounded, not the size, so a roughly drawn rectangle snaps to the nearest
    // grid lines. With x = 30 and width 70 the left edge rounds to 1 and the right one, 100 / 32,
    // to 3: two columns.
    const long c0 = std::lround(x / kCellPixels), r0 = std::lround(y / kCellPixels);
    const long c1 = std::lround((x + number(o, label(o), "width")) / kCellPixels);
    const long r1 = std::lround((y + number(o, label(o), "height")) / kCellPixels);
    // The right and bottom edges are exclusive, so they may equal 10 and 32. A rectangle that
    // shrinks to nothing in the rounding is refused as well.
    if (c0 < 0 || r0 < 0 || c1 > kMapColumns || r1 > kMapRows || c1 <= c0 || r1 <= r0) {
      fail(o, label(o) + ": the target does not cover whole cells of the map (snap it to the 32-pixel grid)");
    }
    return {static_cast<int>(r0 * kMapColumns + c0), static_cast<int>(c1 - c0), static_cast<int>(r1 - r0)};
  }

  // The target's cells: those 'cells' lists (RIGHT,DOWN steps from the main cell), else the rectangle.
  std::vector<int> targetCells(pugi::xml_node o, const std::map<std::string, Property>& props, const Rect& r) const {
    std::vector<int> cells;
    auto listed = props.find("cells");
    if (listed == props.end()) {
      // Row by row, the order in which 'cell-hp' gives its values for a full rectangle.
      for (int dy = 0; dy < r.height; ++dy) {
        for (int dx = 0; dx < r.width; ++dx) cells.push_back(r.main + dy * kMapColumns + dx);
      }
      return cells;
    }
    const pugi::xml_node at = listed->second.node;
    std::istringstream list(listed->second.value);
    for (std::string w; list >> w;) {
      long dx = 0, dy = 0;
      const size_t comma = w.find(',');
      if (comma == std::string::npos || !parseInteger(w.substr(0, comma), dx) || !parseInteger(w.substr(comma + 1), dy) ||
          dx < 0 || dy < 0 || dx >= r.width || dy >= r.height) {
        fail(at, label(o) + ": 'cells' lists RIGHT,DOWN steps from the top-left cell inside the rectangle, not '" + w + "'");
      }
      // With main cell 12 the step "1,1" is 12 + 10 + 1 = cell 23. The steps were checked against
      // the rectangle, which lies in the map, so the cell does too.
      const int c = r.main + static_cast<int>(dy) * kMapColumns + static_cast<int>(dx);
      if (std::count(cells.begin(), cells.end(), c)) fail(at, label(o) + ": cell " + w + " listed twice");
      cells.push_back(c);
    }
    // The cells link to the main cell, so without it their link would lead to a cell that is not
    // part of the target.
    if (!std::count(cells.begin(), cells.end(), r.main)) fail(at, label(o) + ": 'cells' must hold 0,0, the main cell");
    return cells;
  }

  // The hit points of each cell: 'cell-hp' in the order of the cells, else hp for all.
  std::vector<int> cellHitPoints(pugi::xml_node o, const std::map<std::string, Property>& props,
                                 const std::vector<int>& cells, int main, int hp) const {
    // Runs in step with cells: entry i holds the hit points of cells[i].
    std::vector<int> hps(cells.size(), hp);
    auto given = props.find("cell-hp");
    if (given == props.end()) return hps;
    const Property& p = given->second;
    std::istringstream list(p.value);
    const std::vector<std::string> words{std::istream_iterator<std::string>(list), std::istream_iterator<std::string>()};
    if (words.size() != cells.size()) {
      fail(p.node, label(o) + ": 'cell-hp' gives " + std::to_string(words.size()) + " hit points for " +
                       std::to_string(cells.size()) + " cells");
    }
    for (size_t i = 0; i < cells.size(); ++i) {
      hps[i] = static_cast<int>(integer(p.node, label(o) + ": cell-hp", words[i], -128, 127));
      // The main cell's hit points are stated twice, in 'hp' and in this list. After an edit of
      // only one of them there is no telling which is meant, so they must agree.
      if (cells[i] == main && hps[i] != hp) {
        fail(p.node, label(o) + ": 'cell-hp' gives the main cell " + words[i] + ", 'hp' " + std::to_string(hp));
      }
    }
    return hps;
  }

  void target(pugi::xml_node o) {
    const auto props = properties(o, label(o), {"hp", "cells", "cell-hp", "linked"});
    const Rect r = targetRect(o);
    if (!props.count("hp")) fail(o, label(o) + ": a target needs the property 'hp' (its hit points)");
    const int hp = static_cast<int>(intProperty(props, "hp", 0, -128, 127, o));
    const std::vector<int> cells = targetCells(o, props, r);
    // The limit is on the rectangle, gaps included, and not on the number of cells.
    if (cells.size() > 1 && (r.width > 3 || r.height > 3)) fail(o, label(o) + ": a multi-cell target covers at most 3 x 3 cells");
    const std::vector<int> hps = cellHitPoints(o, props, cells, r.main, hp);
    // A single cell counts as multi-cell when 'linked' is set; it then links to itself instead of
    // holding 0.
    const bool multi = cells.size() > 1 || intProperty(props, "linked", 0, 0, 1, o) != 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      const int c = cells[i];
      // Only linked targets need hit points above 0; a one-cell target may hold 0 or a negative
      // value.
      if (multi && hps[i] <= 0) fail(o, label(o) + ": every cell of a multi-cell target needs hit points 1..127");
      // Catches overlapping targets, as a cell has room for one link and one count of hit points.
      auto other = targetOf_.find(c);
      if (other != targetOf_.end()) fail(o, label(o) + ": cell " + cellText(c) + " already belongs to " + other->second);
      targetOf_[c] = label(o);
      m_.targetHp[c] = static_cast<int8_t>(hps[i]);
      // Each cell, the main one included, stores the main cell plus 1: cells 12, 13, 22 and 23 all
      // hold 13. A plain one-cell target holds 0.
      m_.link[c] = multi ? static_cast<uint16_t>(r.main + 1) : 0;
    }
  }

  void gun(pugi::xml_node o) {
    const auto props = properties(o, label(o), {"dirs", "speed", "kind", "aimed", "period"});
    const int c = cellOf(o, "gun");
    if (gunAt_.count(c)) fail(o, label(o) + ": cell " + cellText(c) + " already has a gun, " + label(gunAt_[c]));
    gunAt_[c] = o;
    uint8_t dirs = 0;
    if (props.count("dirs") && !props.at("dirs").value.empty()) {
      try {
        dirs = parseDirections(props.at("dirs").value);
      } catch (const Error& e) {
        fail(props.at("dirs").node, label(o) + ": " + e.what());
      }
    }
    m_.shotDirs[c] = dirs;
    // The default depends on the directions: a gun that fires in some direction gets speed 2, one
    // without directions 0.
    m_.shotSpeed[c] = static_cast<uint8_t>(intProperty(props, "speed", dirs ? 2 : 0, 0, 255, o));
    m_.shotKind[c] = static_cast<uint8_t>(intProperty(props, "kind", 2, 0, 255, o));
    m_.aimed[c] = static_cast<uint8_t>(intProperty(props, "aimed", 0, 0, 255, o));
    setPeriod(o, c, props);
  }

  // Once every target is known: a gun fires only while its cell's target stands.
  void gunOnTarget(pugi::xml_node o, int c) {
    // The kind matters only for a gun that fires in set directions from a standing target.
    // Elsewhere any byte is let through, so that a mission holding such values still reads back.
    if (m_.shotDirs[c] && m_.targetHp[c] > 0 && (m_.shotKind[c] < 2 || m_.shotKind[c] > 4)) {
      fail(o, label(o) + ": shot kind " + std::to_string(m_.shotKind[c]) + " is outside 2..4");
    }
    if ((m_.shotDirs[c] || m_.aimed[c]) && m_.targetHp[c] <= 0) {
      // Just a warning, as the mission can still be written with such a gun.
      warnings_.warn(at(o) + label(o), "the gun in cell " + cellText(c) + " is on no target; it never fires");
    }
  }

  void hangar(pugi::xml_node o) {
    const auto props = properties(o, label(o), {"enemy", "hp", "period", "script"});
    const int c = cellOf(o, "hangar");
    if (!props.count("enemy")) fail(o, label(o) + ": a hangar needs the property 'enemy' (the kind it releases, 5..22)");
    CellRecord r;
    // Records count cells from 1. There is no test for an earlier hangar here, so one cell may
    // hold several, each with its own record.
    r.cell = static_cast<uint16_t>(c + 1);
    const int kind = static_cast<int>(intProperty(props, "enemy", 0, -128, 127, o));
    // Only the upper end is refused: kinds below 5, negative ones too, release nothing and are
    // kept.
    if (kind > 22) fail(props.at("enemy").node, label(o) + ": enemy kind " + std::to_string(kind) + " is outside 5..22 (0..4: none)");
    // A negative kind wraps to its byte, -1 to 255, which undoes the signed form the writer shows.
    r.row[0] = static_cast<uint8_t>(kind);
    r.row[1] = static_cast<uint8_t>(intProperty(props, "hp", 1, 0, 255, o));
    setPeriod(o, c, props);
    if (props.count("script")) script(o, props.at("script"), kind, r);
    m_.records.push_back(r);
  }

  void script(pugi::xml_node o, const Property& p, int kind, CellRecord& r) {
    std::vector<ScriptLine> lines;
    const int first = lineOf(p.node);
    for (const TextLine& l : splitLines(p.value)) lines.push_back({first + l.number - 1, l.words});
    std::array<uint8_t, 38> bytes;
    try {
      bytes = compileScript(lines, path_);
    } catch (const Error& e) {
      // "path:LINE: what" becomes "path:LINE: object ...: script: what".
      const std::string text = e.what();
      // The search starts behind the path, so a colon and blank within the path are not mistaken
      // for the end of the place.
      const size_t colon = text.find(": ", path_.size());
      throw Error(text.substr(0, colon + 2) + label(o) + ": script: " + text.substr(colon + 2));
    }
    // The first two bytes of the row are the enemy and its hit points; the script fills the 38
    // after them.
    std::copy(bytes.begin(), bytes.end(), r.row.begin() + 2);
    if (kind < 5) return;  // no enemy: the game never reads the script
    CellRowBytes row{};
    std::copy(r.row.begin(), r.row.end(), row.begin());
    const auto problems = analyseScript(row);
    if (!problems.empty()) {
      fail(p.node, label(o) + ": script, byte " + std::to_string(problems[0].position) + ": " + problems[0].what);
    }
  }

  struct Period {
    // -1 stands for not given, which has to differ from 0, a period an object may state.
    int value = -1;
    std::string by;
  };
  const std::string& text_;
  const std::string path_;
  const int blockCount_;
  Issues& warnings_;
  std::vector<size_t> newlines_;
  pugi::xml_document doc_;
  Mission m_;
  int firstGid_ = 1, tileCount_ = 0;
  std::array<Period, kCells> period_{};
  // For each cell taken, the label of the target object holding it, so that an overlap can name
  // both objects.
  std::map<int, std::string> targetOf_;
  // These nodes are handles into doc_, which must stay loaded while they are in use.
  std::map<int, pugi::xml_node> gunAt_;
};

}  // namespace

std::string missionToTmx(const Mission& mission, int blockCount, const std::map<int, std::string>& names,
                         const std::string& tilesetImagePath) {
  return TmxWriter(mission, names).write(blockCount, tilesetImagePath);
}

IndexedImage tilesetImage(const SpriteBank& blocks, const std::array<Rgb, 16>& palette) {
  const int count = static_cast<int>(blocks.sprites.size());
  IndexedImage img;
  img.width = kTilesetColumns * kCellPixels;
  // Rounded up to whole rows and laid out as the tileset element of the map says, so that tile
  // numbers and pictures agree.
  img.height = (count + kTilesetColumns - 1) / kTilesetColumns * kCellPixels;
  // Places after the last block keep index 0 and show as plain colour 0.
  img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0);
  img.palette.assign(palette.begin(), palette.end());
  for (int k = 0; k < count; ++k) {
    const std::vector<uint8_t> cell = blockCell(blocks.sprites[k]);
    // Blocks run left to right, then down, the order in which Tiled numbers the tiles of a
    // picture.
    const int x0 = k % kTilesetColumns * kCellPixels, y0 = k / kTilesetColumns * kCellPixels;
    for (int y = 0; y < kCellPixels; ++y) {
      std::copy_n(cell.begin() + y * kCellPixels, kCellPixels, img.pixels.begin() + (y0 + y) * img.width + x0);
    }
  }
  return img;
}

Mission tmxToMission(const std::string& text, const std::string& path, int blockCount, Issues& warnings) {
  Mission m = TmxReader(text, path, blockCount, warnings).read();
  // What the map cannot show by itself: the file's size and the game's own rules.
  Issues issues;
  // The mission is written to bytes and read again, so that the checks of the binary reader apply
  // to what would be stored. Only the errors matter here: the mission returned is the one from the
  // map.
  const Mission back = readMission(writeMission(m), path, issues);
  checkMissionRules(back, path, issues);
  for (const Issue& i : issues.list()) {
    // These warnings are dropped and do not reach the caller; the first error ends the reading.
    if (i.warning) continue;
    throw Error(i.where + ": " + i.what);
  }
  return m;
}

Mission readMissionMap(const std::string& path, int blockCount, Issues& warnings) {
  const Bytes data = readFile(path);
  // A negative blockCount is passed on as it is, for a map whose block bank is not at hand.
  return tmxToMission(std::string(data.begin(), data.end()), path, blockCount, warnings);
}

int exportMissionMap(const std::string& missionFile, const std::string& outDir, const std::string& namesFile,
                     std::ostream& log) {
  // Gathers the problems from the mission, the rules, the bank and the tiles, so that a bad file
  // is reported in one go and not at the first problem.
  Issues issues;
  const Mission m = readMission(readFile(missionFile), missionFile, issues);
  checkMissionRules(m, missionFile, issues);
  const std::string blocksPath = besideFile(missionFile, "blocks.spr");
  if (blocksPath.empty()) throw Error(missionFile + ": no blocks.spr beside it, which the map's tileset is made of");
  const SpriteBank blocks = readSpriteBank(readFile(blocksPath), blocksPath, issues);
  const int count = static_cast<int>(blocks.sprites.size());
  for (int c = 0; c < kCells; ++c) {
    // 255 is no block and needs none in the bank. The message counts cells from 1.
    if (m.tile[c] != 255 && m.tile[c] >= count) {
      issues.error(missionFile + ": cell " + std::to_string(c + 1), "block " + std::to_string(m.tile[c]) + " is not in " +
                   blocksPath + " (" + std::to_string(count) + " blocks)");
    }
  }
  if (issues.hasErrors()) {
    log << issues.text() << "tcdata map export: " << missionFile << " is not a sound mission file; nothing written\n";
    return 1;
  }
  std::map<int, std::string> names;
  if (!namesFile.empty()) {
    for (const auto& [name, indices] : readSpriteNames(namesFile)) {
      // Turns the list round, from names with their blocks to blocks with a name. emplace keeps
      // the first name met when a block is listed under two.
      for (int k : indices) names.emplace(k, name);
    }
  }
  // The image is named without the folder because Tiled looks for it relative to the map, and both
  // go into outDir.
  const std::string name = lastPartOf(missionFile), image = name + "-blocks.png";
  // A folder that is already there is fine. Only the last part of the path is created, so its
  // parent must exist.
  if (mkdir(outDir.c_str(), 0777) != 0 && errno != EEXIST) throw Error(outDir + ": cannot create the folder");
  // Built before any file is written, so an error in the conversion leaves the folder without new
  // files.
  const std::string tmx = missionToTmx(m, count, names, image);
  // The picture goes first: if writing it throws, no map that refers to it is left behind.
  writeIndexedPng(outDir + "/" + image, tilesetImage(blocks, m.palette));  // written whole, or not at all
  replaceFile(outDir + "/" + name + ".tmx", Bytes(tmx.begin(), tmx.end()));
  log << "tcdata map export: wrote " << outDir << "/" << name << ".tmx and " << image << "\n";
  return 0;
}

int importMissionMap(const std::string& tmxFile, const std::string& outFile, std::ostream& log) {
  Issues warnings;
  // The blocks of the data set OUT goes into, where there is one, limit the tiles.
  int blockCount = -1;
  const std::string blocksPath = besideFile(outFile, "blocks.spr");
  if (!blocksPath.empty()) blockCount = static_cast<int>(readSpriteBank(readFile(blocksPath), blocksPath, warnings).sprites.size());
  const Mission m = readMissionMap(tmxFile, blockCount, warnings);
  log << warnings.text();
  // Reached only when the whole map has been read and checked, so an error before this leaves an
  // existing output file as it was.
  replaceFile(outFile, writeMission(m));
  log << "tcdata map import: wrote " << outFile << "\n";
  return 0;
}

}  // namespace tcdata
