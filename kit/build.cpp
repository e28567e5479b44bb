// SPDX-License-Identifier: GPL-2.0-or-later
#include "kit/build.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cctype>
#include <functional>
#include <set>

#include "kit/out_folder.h"
#include "kit/script.h"
#include "kit/text.h"
#include "kit/tmx.h"

namespace tcdata {
namespace {

// Compiles a folder of text files and PNG images into the binary files of a data set. buildDataSet
// lists the work as steps, checks their sources, runs them into a staging folder and moves the
// results to the output folder only when none failed. The compile functions turn one source into a
// structure in memory and throw Error, naming the file and where possible the line, on bad input.
// Missions are the largest case: MissionCompiler collects statements first and resolves what
// depends on several of them at the end. The block sheet is compiled before the missions, which
// use its block count and names.
constexpr uint8_t kTransparent = 16;

// The "path:line: " prefix put before messages about a source line.
std::string lineAt(const std::string& path, int line) { return path + ":" + std::to_string(line) + ": "; }

std::vector<TextLine> readLines(const std::string& path) {
  const Bytes data = readFile(path);
  return splitLines(std::string(data.begin(), data.end()));
}

bool validName(const std::string& w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

// A sheet line names its sprite with the first word of its comment. A word with other characters
// than letters, digits, '-', '_' and '.' gives "", which callers take as no name.
std::string firstWord(const std::string& comment) {
  const std::string w = comment.substr(0, comment.find_first_of(" \t"));
  return validName(w) ? w : "";
}

// ---- sprite sheets

Sprite cutSprite(const IndexedImage& img, int x, int y, int w, int h, const std::string& at) {
  Sprite s;
  // Relies on the caller for a width divisible by 8 and a rectangle inside the image;
  // compileSpriteSheet checks both before the call.
  s.widthBytes = w / 8;
  s.height = h;
  s.valid = true;
  s.mask.assign(static_cast<size_t>(w) * h, 0);
  s.colour.assign(static_cast<size_t>(w) * h, 0);
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const uint8_t v = img.at(x + c, y + r);
      if (v > kTransparent) {
        throw Error(at + "pixel (" + std::to_string(x + c) + ", " + std::to_string(y + r) + ") has palette index " +
                    std::to_string(v) + "; only 0..15 (colours) and 16 (transparent) are allowed");
      }
      // Transparent pixels keep mask 0 and colour 0. An opaque pixel of colour 0 has the same
      // colour byte, so only the mask tells them apart.
      if (v == kTransparent) continue;
      s.mask[static_cast<size_t>(r) * w + c] = 1;
      s.colour[static_cast<size_t>(r) * w + c] = v;
    }
  }
  return s;
}

// ---- missions

struct Cell {
  int index;  // 0..319
};

// Reads both notations of a cell: "c11" counts from 1 and "1,0" is row and column from 0, and both
// give index 10. The code after a failed check counts on r.fail not returning.
Cell parseCell(const std::string& w, WordReader& r) {
  long n = 0;
  if (w.size() > 1 && w[0] == 'c' && parseInteger(w.substr(1), n)) {
    if (n < 1 || n > kCells) r.fail("cell number " + w + " is outside c1..c320");
    return {static_cast<int>(n - 1)};
  }
  const size_t comma = w.find(',');
  long row = 0, col = 0;
  if (comma == std::string::npos || !parseInteger(w.substr(0, comma), row) || !parseInteger(w.substr(comma + 1), col)) {
    r.fail("a cell is ROW,COL or cN, not '" + w + "'");
  }
  if (row < 0 || row > 31 || col < 0 || col > 9) r.fail("cell " + w + " is outside rows 0..31, columns 0..9");
  return {static_cast<int>(row * 10 + col)};
}

// Shows both notations in messages: index 25 becomes "2,5 (c26)".
std::string cellName(int index) {
  return std::to_string(index / 10) + "," + std::to_string(index % 10) + " (c" + std::to_string(index + 1) + ")";
}

struct TargetDecl {
  int line;
  int main;
  int hp;
  std::vector<int> cells;  // all cells, the main one first
};
struct GunDecl {
  // speed and kind hold the defaults for settings a gun statement leaves out.
  int line, cell;
  uint8_t dirs = 0, speed = 2, kind = 2, aimed = 0;
  // -1 means not given, which finish must tell from a given 0 when a hangar shares the cell.
  int period = -1;
};
struct HangarDecl {
  int line, cell, kind, hp;
  // -1 means not given, as for a gun.
  int period = -1;
  // Only the name is kept, so the script may be defined after the hangar; finish looks it up.
  std::string script;
};

// Reads one mission text. Statements are checked by themselves as they come and stored in maps by
// cell or name; finish then checks them against each other and fills the remaining mission tables.
// An instance serves a single run, since its state is not reset.
class MissionCompiler {
 public:
  MissionCompiler(const std::string& path, const MissionContext& context) : path_(path), context_(context) {
    // A copy, so the tile statements of one mission do not change the names other missions see.
    tileNames_ = context.tileNames;
  }

  Mission run() {
    const std::vector<TextLine> lines = readLines(path_);
    // statement may move i forward: map and script blocks leave it on their "end" line, and the
    // loop's increment steps past that.
    for (size_t i = 0; i < lines.size(); ++i) statement(lines, i);
    finish();
    return mission_;
  }

 private:
  std::string at(int line) const { return lineAt(path_, line); }

  void statement(const std::vector<TextLine>& lines, size_t& i) {
    const TextLine& l = lines[i];
    WordReader r(l.words, at(l.number));
    const std::string key = r.word("statement");
    if (key == "palette") {
      const std::string name = r.word("palette name");
      r.end();
      try {
        // Sets all sixteen colours at once, so a colour statement after it replaces single
        // entries, while one before it is overwritten.
        const auto colours = readPaletteFile(context_.palettesDir + "/" + name + ".txt");
        for (int c = 0; c < 16; ++c) {
          mission_.palette[c] = colours[c];
          colourSet_[c] = true;
        }
      } catch (const Error& e) {
        // Repeats the palette file's error behind the position of the mission line that asked for
        // it.
        r.fail(std::string("palette '") + name + "': " + e.what());
      }
    } else if (key == "colour" || key == "color") {
      const int c = static_cast<int>(r.number("colour index", 0, 15));
      mission_.palette[c] = readColour(r);
      colourSet_[c] = true;
      r.end();
    } else if (key == "tile") {
      const std::string name = r.word("tile name");
      const int n = static_cast<int>(r.number("block number", 0, 254));
      r.end();
      // Replaces what the name stood for, including a sheet name that covers several blocks. The
      // map looks names up while it is read, so a tile statement must stand above the map that
      // uses it.
      tileNames_[name] = {n};
    } else if (key == "map") {
      r.end();
      readGrid(lines, i);
    } else if (key == "script") {
      const std::string name = r.word("script name");
      r.end();
      readScript(lines, i, name);
    } else if (key == "target") {
      target(r, l.number);
    } else if (key == "gun") {
      gun(r, l.number);
    } else if (key == "hangar") {
      hangar(r, l.number);
    } else {
      r.fail("unknown statement '" + key + "' (palette colour tile map target gun hangar script)");
    }
  }

  int tileNumber(const std::string& w, WordReader& r) {
    // 255 marks a cell without a block, which is why named tiles stop at 254 and finish exempts
    // 255 from its block count check.
    if (w == "--") return 255;
    long n = 0;
    // Numbers are tried before names, so a tile whose name is itself a number cannot be reached by
    // that name.
    if (parseInteger(w, n)) {
      if (n < 0 || n > 255) r.fail("block number " + w + " is outside 0..255");
      return static_cast<int>(n);
    }
    auto it = tileNames_.find(w);
    if (it == tileNames_.end()) r.fail("unknown tile '" + w + "'");
    // A sheet may give one name to several sprites; a map cell needs exactly one block.
    if (it->second.size() != 1) r.fail("tile name '" + w + "' names several blocks in blocks.txt");
    return it->second[0];
  }

  void readGrid(const std::vector<TextLine>& lines, size_t& i) {
    if (haveGrid_) throw Error(at(lines[i].number) + "a second map");
    haveGrid_ = true;
    const int start = lines[i].number;
    int row = 0;
    for (++i; i < lines.size(); ++i) {
      const TextLine& l = lines[i];
      if (l.words.size() == 1 && l.words[0] == "end") break;
      WordReader r(l.words, at(l.number));
      // Tested before the row is stored, so the writes below stay within index 31 * 10 + 9 = 319.
      if (row == 32) r.fail("the map has more than 32 rows");
      size_t first = 0;
      const std::string& w0 = l.words[0];
      long label = 0;
      // An optional label such as "12:" must match the row count so far, which catches a row lost
      // or doubled in editing.
      if (w0.size() > 1 && w0.back() == ':' && parseInteger(w0.substr(0, w0.size() - 1), label)) {
        if (label != row) r.fail("row label " + w0 + " on map row " + std::to_string(row));
        first = 1;
      }
      if (l.words.size() - first != 10) {
        r.fail("a map row has 10 tiles, this one " + std::to_string(l.words.size() - first));
      }
      for (int k = 0; k < 10; ++k) {
        mission_.tile[row * 10 + k] = static_cast<uint8_t>(tileNumber(l.words[first + k], r));
        // Kept for finish, which checks the block numbers long after the row was read.
        tileLine_[row * 10 + k] = l.number;
      }
      ++row;
    }
    // Must come before the row count check, which reads lines[i] and so needs i to be on the "end"
    // line.
    if (i == lines.size()) throw Error(at(start) + "map without 'end'");
    if (row != 32) throw Error(at(lines[i].number) + "the map has " + std::to_string(row) + " rows, not 32");
  }

  void readScript(const std::vector<TextLine>& lines, size_t& i, const std::string& name) {
    const int start = lines[i].number;
    if (scripts_.count(name)) throw Error(at(start) + "script '" + name + "' defined twice");
    std::vector<ScriptLine> body;
    for (++i; i < lines.size(); ++i) {
      if (lines[i].words.size() == 1 && lines[i].words[0] == "end") break;
      // Lines keep their own numbers, so that compileScript can be given the true positions in the
      // mission file.
      body.push_back({lines[i].number, lines[i].words});
    }
    if (i == lines.size()) throw Error(at(start) + "script '" + name + "' without 'end'");
    scripts_[name] = {start, compileScript(body, path_)};
  }

  void target(WordReader& r, int line) {
    TargetDecl t{line, parseCell(r.word("cell"), r).index, 0, {}};
    r.keyword("hp");
    // At most 127, because the mission stores target hit points as int8_t.
    t.hp = static_cast<int>(r.number("hit points", 1, 127));
    t.cells.push_back(t.main);
    const int row = t.main / 10, col = t.main % 10;
    if (!r.done()) {
      const std::string how = r.word("size or cells");
      if (how == "size") {
        const std::string s = r.word("WxH");
        long w = 0, h = 0;
        const size_t x = s.find('x');
        if (x == std::string::npos || !parseInteger(s.substr(0, x), w) || !parseInteger(s.substr(x + 1), h) ||
            w < 1 || w > 3 || h < 1 || h > 3) {
          r.fail("size is WxH with W and H 1..3, not '" + s + "'");
        }
        // Cells are numbered straight through the rows, so without this test a target at column 9
        // would continue in column 0 of the next row.
        if (col + w > 10) r.fail("the target crosses the right edge of the map");
        if (row + h > 32) r.fail("the target runs past the bottom of the map");
        for (int dy = 0; dy < h; ++dy) {
          for (int dx = 0; dx < w; ++dx) {
            // The main cell is already in the list. Main cell 2,3 (index 23) with size 2x2 adds
            // 24, 33 and 34.
            if (dx || dy) t.cells.push_back(t.main + 10 * dy + dx);
          }
        }
      } else if (how == "cells") {
        while (!r.done()) {
          const int c = parseCell(r.word("cell"), r).index;
          // Row and column distances are taken apart, not from the index difference, so a cell
          // that is near only by wrapping around the map edge is refused.
          const int dy = c / 10 - row, dx = c % 10 - col;
          if (dy < 0 || dy > 2 || dx < 0 || dx > 2 || (dx == 0 && dy == 0)) {
            r.fail("cell " + cellName(c) + " is not among the 8 cells right of and below the main cell " +
                   cellName(t.main) + " (a multi-cell target has its main cell at its top-left)");
          }
          if (std::count(t.cells.begin(), t.cells.end(), c)) r.fail("cell " + cellName(c) + " listed twice");
          t.cells.push_back(c);
        }
        if (t.cells.size() == 1) r.fail("'cells' needs at least one further cell");
      } else {
        r.fail("expected 'size WxH' or 'cells ...', not '" + how + "'");
      }
    }
    r.end();
    for (int c : t.cells) {
      // A cell belongs to at most one target. The number stored below is the place this target
      // takes in targets_ when it is appended after the loop.
      if (targetOf_.count(c)) r.fail("cell " + cellName(c) + " already belongs to a target");
      targetOf_[c] = static_cast<int>(targets_.size());
    }
    targets_.push_back(t);
  }

  int period(WordReader& r) { return static_cast<int>(r.number("period", 0, 255)); }

  void gun(WordReader& r, int line) {
    GunDecl g;
    g.line = line;
    g.cell = parseCell(r.word("cell"), r).index;
    if (guns_.count(g.cell)) r.fail("a second gun in cell " + cellName(g.cell));
    bool dirsGiven = false;
    while (!r.done()) {
      const std::string k = r.word("gun setting");
      if (k == "dirs") {
        try {
          g.dirs = parseDirections(r.word("directions"));
        } catch (const Error& e) {
          // Turns an error about the directions into one that carries this line's position.
          r.fail(e.what());
        }
        dirsGiven = true;
      } else if (k == "speed") {
        g.speed = static_cast<uint8_t>(r.number("speed", 1, 127));
      } else if (k == "kind") {
        g.kind = static_cast<uint8_t>(r.number("shot kind", 2, 4));
      } else if (k == "aimed") {
        g.aimed = 1;
      } else if (k == "period") {
        g.period = period(r);
      } else {
        r.fail("unknown gun setting '" + k + "' (dirs speed kind aimed period)");
      }
    }
    // A gun with neither fixed directions nor aiming would never have a shot to fire; a directions
    // word that yields no bits counts as none.
    if (!(dirsGiven && g.dirs) && !g.aimed) r.fail("a gun needs 'dirs', 'aimed' or both");
    guns_[g.cell] = g;
  }

  void hangar(WordReader& r, int line) {
    HangarDecl h{line, parseCell(r.word("cell"), r).index, 0, 0, -1, ""};
    if (hangars_.count(h.cell)) r.fail("a second hangar in cell " + cellName(h.cell));
    r.keyword("enemy");
    h.kind = static_cast<int>(r.number("enemy kind", 5, 22));
    r.keyword("hp");
    h.hp = static_cast<int>(r.number("hit points", 1, 255));
    // The optional settings may come in either order, and a repeated one replaces the earlier
    // value.
    while (!r.done()) {
      const std::string k = r.word("hangar setting");
      if (k == "period") {
        h.period = period(r);
      } else if (k == "script") {
        h.script = r.word("script name");
      } else {
        r.fail("unknown hangar setting '" + k + "' (period script)");
      }
    }
    hangars_[h.cell] = h;
  }

  // Runs once all statements are known, so targets, guns, hangars and scripts may stand in the
  // file in any order. The order of steps matters here: guns put their periods in the shared array
  // before hangars compare theirs with it.
  void finish() {
    for (int c = 0; c < 16; ++c) {
      if (!colourSet_[c]) throw Error(path_ + ": colour " + std::to_string(c) + " is not given (palette or colour)");
    }
    if (!haveGrid_) throw Error(path_ + ": no map");
    // A negative count means the number of blocks is unknown, and the check is left out.
    if (context_.blockCount >= 0) {
      for (int c = 0; c < kCells; ++c) {
        if (mission_.tile[c] != 255 && mission_.tile[c] >= context_.blockCount) {
          throw Error(at(tileLine_[c]) + "block " + std::to_string(mission_.tile[c]) + " in cell " + cellName(c) +
                      ": blocks.spr holds " + std::to_string(context_.blockCount) + " blocks");
        }
      }
    }
    for (const TargetDecl& t : targets_) {
      for (int c : t.cells) {
        mission_.targetHp[c] = static_cast<int8_t>(t.hp);
        // Every cell of a multi-cell target, the main one included, holds the main cell's number
        // counted from 1: main index 23 gives 24. A single-cell target gets no link.
        if (t.cells.size() > 1) mission_.link[c] = static_cast<uint16_t>(t.main + 1);
      }
    }
    // Works in int because -1, for not given, has no place in the byte table it ends up in.
    std::array<int, kCells> period;
    period.fill(-1);
    for (const auto& [cell, g] : guns_) {
      if (!targetOf_.count(cell)) {
        throw Error(at(g.line) + "the gun in cell " + cellName(cell) + " is not on a target; a gun fires only while "
                    "its cell's ground target stands");
      }
      mission_.shotDirs[cell] = g.dirs;
      // A gun that is only aimed has speed 0 stored, whatever its speed setting says.
      mission_.shotSpeed[cell] = g.dirs ? g.speed : 0;
      mission_.shotKind[cell] = g.kind;
      mission_.aimed[cell] = g.aimed;
      period[cell] = g.period;
    }
    for (const auto& [cell, h] : hangars_) {
      // Gun and hangar of a cell share one spawnPeriod entry. If only one gives a period, it holds
      // for both; if both do, they must agree, and a given 0 against 10 is a conflict too.
      if (h.period >= 0 && period[cell] >= 0 && h.period != period[cell]) {
        throw Error(at(h.line) + "the hangar and the gun in cell " + cellName(cell) + " give different periods; "
                    "they share one");
      }
      if (h.period >= 0) period[cell] = h.period;
      CellRecord rec;
      // Records count cells from 1, while the maps here count from 0.
      rec.cell = static_cast<uint16_t>(cell + 1);
      rec.row[0] = static_cast<uint8_t>(h.kind);
      rec.row[1] = static_cast<uint8_t>(h.hp);
      if (!h.script.empty()) {
        auto it = scripts_.find(h.script);
        if (it == scripts_.end()) throw Error(at(h.line) + "no script '" + h.script + "'");
        // The 38 script bytes follow kind and hit points, filling row positions 2 to 39.
        std::copy(it->second.bytes.begin(), it->second.bytes.end(), rec.row.begin() + 2);
        CellRowBytes row{};
        std::copy(rec.row.begin(), rec.row.end(), row.begin());
        // Checks the whole row, and only for scripts a hangar uses. The first problem found is
        // reported at the line where the script begins.
        const auto problems = analyseScript(row);
        if (!problems.empty()) {
          throw Error(at(it->second.line) + "script '" + h.script + "', byte " + std::to_string(problems[0].position) +
                      ": " + problems[0].what);
        }
      }
      // hangars_ is ordered by its key, so the records come out in ascending cell order, not in
      // the order of the file.
      mission_.records.push_back(rec);
    }
    // A period nobody gave is written as 0, the same as one given as 0.
    for (int c = 0; c < kCells; ++c) mission_.spawnPeriod[c] = static_cast<uint8_t>(std::max(0, period[c]));
  }

  struct Script {
    int line;
    std::array<uint8_t, 38> bytes;
  };
  const std::string path_;
  // Only a reference: the context must outlive the compiler, as it does in compileMission.
  const MissionContext& context_;
  NameTable tileNames_;
  Mission mission_;
  bool colourSet_[16] = {};
  bool haveGrid_ = false;
  // Source line of each map cell, for error messages.
  std::array<int, kCells> tileLine_{};
  std::map<std::string, Script> scripts_;
  std::vector<TargetDecl> targets_;
  // Maps a cell to its target's place in targets_; used to refuse overlaps and guns without a
  // target.
  std::map<int, int> targetOf_;
  std::map<int, GunDecl> guns_;
  std::map<int, HangarDecl> hangars_;
};

// ---- build driver

void makeDirectory(const std::string& path) {
  // An existing path counts as success. Only the last folder of the path is created, so its parent
  // must exist.
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) throw Error(path + ": cannot create directory");
}

}  // namespace

NameTable readSpriteNames(const std::string& txtPath) {
  NameTable names;
  for (const TextLine& l : readLines(txtPath)) {
    long index = 0;
    const std::string name = firstWord(l.comment);
    // Lines without a usable name or a leading number are passed over silently, as
    // compileSpriteSheet reports errors in the same file. A name used on several lines collects
    // all their indices.
    if (!name.empty() && parseInteger(l.words[0], index)) names[name].push_back(static_cast<int>(index));
  }
  return names;
}

SpriteSheet compileSpriteSheet(const std::string& pngPath, const std::string& txtPath) {
  const IndexedImage img = readIndexedPng(pngPath);
  if (img.grey) throw Error(pngPath + ": a sprite sheet must be an indexed (palette) PNG");
  SpriteSheet sheet;
  std::map<int, Sprite> sprites;
  // Remembers where a sprite was given, so that a duplicate can point to the first line.
  std::map<int, int> lineOf;
  for (const TextLine& l : readLines(txtPath)) {
    const std::string at = lineAt(txtPath, l.number);
    WordReader r(l.words, at);
    const int index = static_cast<int>(r.number("sprite index", 0, kMaxSprites - 1));
    const int x = static_cast<int>(r.number("x", 0, 4095)), y = static_cast<int>(r.number("y", 0, 4095));
    const int w = static_cast<int>(r.number("width", 8, 56)), h = static_cast<int>(r.number("height", 1, 255));
    r.end();
    // Sprite rows are measured in whole bytes of eight pixels, see widthBytes in cutSprite.
    if (w % 8) r.fail("width " + std::to_string(w) + " is not a multiple of 8");
    if (x + w > img.width || y + h > img.height) {
      r.fail("rectangle " + std::to_string(w) + "x" + std::to_string(h) + " at (" + std::to_string(x) + ", " +
             std::to_string(y) + ") reaches outside the " + std::to_string(img.width) + "x" +
             std::to_string(img.height) + " image");
    }
    if (sprites.count(index)) {
      r.fail("sprite " + std::to_string(index) + " is already given on line " + std::to_string(lineOf[index]));
    }
    sprites[index] = cutSprite(img, x, y, w, h, at);
    lineOf[index] = l.number;
    const std::string name = firstWord(l.comment);
    if (!name.empty()) sheet.names[name].push_back(index);
  }
  // The lines may come in any order, but the indices must have no gap: with 0, 1 and 3 given, the
  // size is 3 and the loop stops at the missing 2.
  for (int k = 0; k < static_cast<int>(sprites.size()); ++k) {
    if (!sprites.count(k)) throw Error(txtPath + ": sprite " + std::to_string(k) + " is missing (indices 0..N-1 "
                                       "must all be given)");
    sheet.bank.sprites.push_back(sprites[k]);
  }
  try {
    // The bytes are thrown away; writing the bank here lets an error of the format be reported
    // against the sheet's text file.
    writeSpriteBank(sheet.bank);
  } catch (const Error& e) {
    throw Error(txtPath + ": " + e.what());
  }
  return sheet;
}

Font compileFont(const std::string& pngPath) {
  const IndexedImage img = readIndexedPng(pngPath);
  if (img.width != 128 || img.height != 128) throw Error(pngPath + ": the font image must be 128 x 128");
  Font font;
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < 8; ++r) {
      uint8_t bits = 0;
      for (int k = 0; k < 8; ++k) {
        // The image is a grid of 16 by 16 characters of 8x8 pixels. Character 65 is at column 1,
        // row 4, so its pixels start at (8, 32). Any index but 0 sets a bit, and the leftmost
        // pixel is bit 80h.
        if (img.at((c % 16) * 8 + k, (c / 16) * 8 + r) != 0) bits |= 0x80 >> k;
      }
      font.glyphs[8 * c + r] = bits;
    }
  }
  return font;
}

std::array<Rgb, 16> egaTitleColours() {
  static const uint8_t regs[16] = {0x00, 0x00, 0x38, 0x3C, 0x38, 0x39, 0x03, 0x3F,
                                   0x3B, 0x01, 0x00, 0x00, 0x38, 0x04, 0x3E, 0x04};
  std::array<Rgb, 16> out;
  for (int i = 0; i < 16; ++i) {
    const uint8_t v = regs[i];
    // Each colour component has two bits: the one at hi adds AAh and the one at lo adds 55h, so
    // the levels are 0, 55h, AAh and FFh.
    auto level = [&](int hi, int lo) { return static_cast<uint8_t>(0xAA * ((v >> hi) & 1) + 0x55 * ((v >> lo) & 1)); };
    out[i] = {level(2, 5), level(1, 4), level(0, 3)};
  }
  return out;
}

Picture compilePicture(const std::string& pngPath, bool egaTitle, Issues& warnings) {
  const IndexedImage img = readIndexedPng(pngPath);
  if (img.width != kPictureWidth || img.height != kPictureHeight) throw Error(pngPath + ": a picture is 320 x 200");
  if (img.grey) throw Error(pngPath + ": a picture must be an indexed (palette) PNG");
  // A longer palette is accepted as long as no pixel uses an entry past 15; the message names the
  // first one that does.
  if (img.palette.size() > 16) {
    for (size_t i = 0; i < img.pixels.size(); ++i) {
      if (img.pixels[i] > 15) {
        throw Error(pngPath + ": pixel (" + std::to_string(i % kPictureWidth) + ", " +
                    std::to_string(i / kPictureWidth) + ") uses palette index " + std::to_string(img.pixels[i]) +
                    "; a 16-colour picture uses 0..15");
      }
    }
  }
  Picture pic;
  pic.pixels = img.pixels;
  pic.hasPalette = true;
  // A shorter palette leaves the remaining entries at their defaults.
  for (size_t i = 0; i < 16 && i < img.palette.size(); ++i) pic.palette[i] = img.palette[i];
  if (egaTitle) {
    const auto ega = egaTitleColours();
    for (int i = 0; i < 16; ++i) {
      // A difference is only a warning, and the picture keeps the PNG's own palette.
      if (pic.palette[i] != ega[i]) {
        warnings.warn(pngPath, "palette entry " + std::to_string(i) + " differs from the EGA title colour it shows as");
      }
    }
  }
  return pic;
}

TitlePicture compileTitle(const std::string& pngPath) {
  const IndexedImage img = readIndexedPng(pngPath);
  if (img.width != kPictureWidth || img.height != kPictureHeight) throw Error(pngPath + ": the title picture is 320 x 200");
  if (img.grey) throw Error(pngPath + ": the title picture must be an indexed (palette) PNG");
  TitlePicture t;
  t.pixels = img.pixels;
  // The title keeps up to 256 colours, so there is no limit of 16 as in compilePicture.
  for (size_t i = 0; i < 256 && i < img.palette.size(); ++i) t.palette[i] = img.palette[i];
  return t;
}

std::array<Rgb, 16> readPaletteFile(const std::string& path) {
  std::array<Rgb, 16> colours{};
  bool given[16] = {};
  for (const TextLine& l : readLines(path)) {
    WordReader r(l.words, lineAt(path, l.number));
    const int c = static_cast<int>(r.number("colour index", 0, 15));
    // A palette file must give each of the 16 colours exactly once, in any order, unlike a
    // mission, where a later statement replaces a colour.
    if (given[c]) r.fail("colour " + std::to_string(c) + " given twice");
    colours[c] = readColour(r);
    given[c] = true;
    r.end();
  }
  for (int c = 0; c < 16; ++c) {
    if (!given[c]) throw Error(path + ": colour " + std::to_string(c) + " is missing");
  }
  return colours;
}

NameTable readTileNames(const std::string& path) {
  NameTable names;
  for (const TextLine& l : readLines(path)) {
    WordReader r(l.words, lineAt(path, l.number));
    r.keyword("tile");
    const std::string name = r.word("tile name");
    // Assigns instead of appending: a name here always has one block, and the last line for it
    // counts.
    names[name] = {static_cast<int>(r.number("block number", 0, 254))};
    r.end();
  }
  return names;
}

Mission compileMission(const std::string& path, const MissionContext& context) {
  // The compiler lives only for this call, so its reference to context stays valid.
  return MissionCompiler(path, context).run();
}

Config compileConfig(const std::string& path) {
  std::vector<std::pair<std::string, int>> words;
  for (const TextLine& l : readLines(path)) {
    // Collects words across lines, so the three numbers may share a line or have one each; the
    // line number is kept for messages.
    for (const std::string& w : l.words) words.push_back({w, l.number});
  }
  if (words.size() != 3) throw Error(path + ": expected three numbers: first mission, last mission, credits");
  long v[3];
  const long hi[3] = {10, 10, 255}, lo[3] = {1, 1, 0};
  const char* what[3] = {"first mission", "last mission", "credits"};
  for (int i = 0; i < 3; ++i) {
    if (!parseInteger(words[i].first, v[i]) || v[i] < lo[i] || v[i] > hi[i]) {
      throw Error(lineAt(path, words[i].second) + what[i] + " must be " + std::to_string(lo[i]) + ".." +
                  std::to_string(hi[i]) + ", not '" + words[i].first + "'");
    }
  }
  // First and last may be equal, which gives a range of one mission.
  if (v[1] < v[0]) throw Error(lineAt(path, words[1].second) + "the last mission comes before the first");
  return {static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2])};
}

std::array<uint16_t, 10> compileBest(const std::string& path) {
  std::vector<std::pair<std::string, int>> words;
  for (const TextLine& l : readLines(path)) {
    for (const std::string& w : l.words) words.push_back({w, l.number});
  }
  if (words.size() != 10) throw Error(path + ": expected ten times, one for each mission 1..10");
  std::array<uint16_t, 10> best{};
  for (int i = 0; i < 10; ++i) {
    long v = 0;
    // The range matches the 16-bit field the time is stored in, with 0 excluded.
    if (!parseInteger(words[i].first, v) || v < 1 || v > 65535) {
      throw Error(lineAt(path, words[i].second) + "the time of mission " + std::to_string(i + 1) +
                  " must be 1..65535 time points, not '" + words[i].first + "'");
    }
    best[i] = static_cast<uint16_t>(v);
  }
  return best;
}

// Expands run lengths into one key byte per frame: the line "3 16" gives three bytes of value 16.
Bytes compileDemo(const std::string& path) {
  Bytes out;
  for (const TextLine& l : readLines(path)) {
    WordReader r(l.words, lineAt(path, l.number));
    const long count = r.number("frame count", 1, 1000000);
    const long keys = r.number("key byte", 0, 255);
    r.end();
    // Tested before the bytes are added, so the output never grows past the limit; exactly 10
    // million frames still pass.
    if (out.size() + count > 10000000) r.fail("the demo is longer than 10 million frames");
    out.insert(out.end(), static_cast<size_t>(count), static_cast<uint8_t>(keys));
  }
  return out;
}

namespace {

// One step of the build: the sources it needs (relative to SRC), the files it makes, and how.
struct BuildStep {
  std::vector<std::string> sources;
  // Also the list of files moved to the output folder; empty for a step that only prepares data
  // for later ones.
  std::vector<std::string> made;
  std::function<void()> compile;
};

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Returns 0 when the files were put in place and 1 otherwise. Failures inside a step are logged
// and counted, but an Error from creating the output folder passes to the caller.
int buildDataSet(const std::string& src, const std::string& out, std::ostream& log, bool allowMissing) {
  if (!isDirectory(src)) {
    log << "tcdata build: error: the source folder " << src << " does not exist; " << out << " is left as it is\n";
    return 1;
  }
  int failures = 0;
  Issues warnings;
  std::string stage;  // where the files are written: set once the sources are checked
  // Reads stage when called, not when defined; the steps run only after stage is set.
  auto put = [&](const std::string& name, const Bytes& data) { writeFile(stage + "/" + name, data); };

  std::vector<BuildStep> steps;
  int blockCount = -1;
  for (const std::string b : {"blocks", "ships"}) {
    // b is captured by value because the loop variable is gone by the time the step runs; src, put
    // and blockCount outlive the steps and are taken by reference.
    steps.push_back({{"sprites/" + b + ".png", "sprites/" + b + ".txt"}, {b + ".spr"}, [&, b] {
                       const SpriteSheet sheet =
                           compileSpriteSheet(src + "/sprites/" + b + ".png", src + "/sprites/" + b + ".txt");
                       put(b + ".spr", writeSpriteBank(sheet.bank));
                       // Stays -1 when the block sheet is skipped or fails, and the missions then
                       // compile without the block number check.
                       if (b == "blocks") blockCount = static_cast<int>(sheet.bank.sprites.size());
                     }});
  }
  steps.push_back({{"font/vantr.png"}, {"vantr.fnt"}, [&] {
                     put("vantr.fnt", writeFont(compileFont(src + "/font/vantr.png")));
                   }});
  for (const auto& [source, made] : std::vector<std::pair<std::string, std::string>>{
           {"back", "back.vzk"}, {"final", "final.vzk"}, {"intro16", "intro.vzk"}}) {
    // The names are copied under new captures, since the list they refer to ends with the loop.
    // Only intro16 is compared with the EGA title colours.
    steps.push_back({{"pictures/" + source + ".png"}, {made}, [&, source = source, made = made] {
                       const std::string png = src + "/pictures/" + source + ".png";
                       const Bytes file = writePicture(compilePicture(png, source == "intro16", warnings));
                       // The packed size decides, not the pixel count, so whether a picture fits
                       // depends on how well it compresses.
                       if (file.size() > kFileBufferSize) {
                         throw Error(png + ": packs to " + std::to_string(file.size()) +
                                     " bytes; the game reads at most 32000 (use larger areas of one colour)");
                       }
                       put(made, file);
                     }});
  }
  steps.push_back({{"pictures/intro.png"}, {"intro.pak", "intro.dac"}, [&] {
                     const TitlePicture t = compileTitle(src + "/pictures/intro.png");
                     const Bytes pak = writeTitlePak(t.pixels);
                     if (pak.size() > kFileBufferSize) {
                       throw Error(src + "/pictures/intro.png: packs to " + std::to_string(pak.size()) +
                                   " bytes; the game reads at most 32000 (use longer runs of one colour along the "
                                   "lines)");
                     }
                     put("intro.pak", pak);
                     put("intro.dac", writeTitleDac(t.palette));
                   }});

  MissionContext context;
  context.palettesDir = src + "/palettes";
  // The tile names of the missions: the block sheet's names, then missions/tiles.txt if there is one.
  steps.push_back({{}, {}, [&] {
                     // Done as a step, not right away, because blockCount is known only once the
                     // blocks step has run; it must therefore stay between that step and the
                     // missions.
                     context.blockCount = blockCount;
                     if (fileExists(src + "/sprites/blocks.txt"))
                       context.tileNames = readSpriteNames(src + "/sprites/blocks.txt");
                     if (fileExists(src + "/missions/tiles.txt")) {
                       for (auto& [name, blocks] : readTileNames(src + "/missions/tiles.txt"))
                         context.tileNames[name] = blocks;
                     }
                   }});
  // A mission's source is its Tiled map missions/NAME.tmx where there is one, else missions/NAME.txt.
  for (int n = 1; n <= 10; ++n) {
    const std::string name = "mapl" + std::to_string(n);
    // Decided while the steps are listed, so the check for missing sources looks for the file that
    // will really be read.
    const bool fromMap = fileExists(src + "/missions/" + name + ".tmx");
    const std::string source = "missions/" + name + (fromMap ? ".tmx" : ".txt");
    steps.push_back({{source}, {name}, [&, name, source, fromMap] {
                       const std::string path = src + "/" + source;
                       put(name, writeMission(fromMap ? readMissionMap(path, context.blockCount, warnings)
                                                      : compileMission(path, context)));
                     }});
  }
  steps.push_back({{"cfg.txt"}, {"cfg"}, [&] { put("cfg", writeConfig(compileConfig(src + "/cfg.txt"))); }});
  steps.push_back({{"demo.txt"}, {"demo"}, [&] { put("demo", compileDemo(src + "/demo.txt")); }});
  // Par times are optional: without best.txt the set has none; a "best" already in OUT (a
  // player's) stays as it is either way.
  if (fileExists(src + "/best.txt"))
    steps.push_back({{"best.txt"}, {"best"}, [&] { put("best", writeBest(compileBest(src + "/best.txt"))); }});

  // The sources first: nothing is built, and nothing in OUT touched, when one is missing.
  std::vector<bool> present(steps.size(), true);
  int missing = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    for (const std::string& s : steps[i].sources) {
      if (fileExists(src + "/" + s)) continue;
      log << "tcdata build: " << joined(steps[i].made) << (allowMissing ? ": skipped" : ": error")
          << ", source " << src << "/" << s << " is absent"
          << (allowMissing ? " (what " + out + " holds of it stays as it is)" : "") << "\n";
      present[i] = false;
      ++missing;
      // One absent source is enough to drop a step, so missing counts steps, not files.
      break;
    }
  }
  if (missing > 0 && !allowMissing) {
    log << "tcdata build: " << missing << " source(s) missing; " << out
        << " is left as it is (--allow-missing builds without them)\n";
    return 1;
  }

  if (!isDirectory(out)) makeDirectory(out);
  const StagingFolder staging(out);
  // From here on put has a folder to write to.
  stage = staging.path();
  std::vector<std::string> built;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!present[i]) continue;
    // An error ends only its own step; the others still run, so one build reports the faults of
    // several sources.
    try {
      steps[i].compile();
      if (!steps[i].made.empty()) log << "tcdata build: " << joined(steps[i].made) << "\n";
      // Skipped steps never get here, so their files are not among those replaced in the output
      // folder.
      built.insert(built.end(), steps[i].made.begin(), steps[i].made.end());
    } catch (const Error& e) {
      log << "tcdata build: error: " << e.what() << "\n";
      ++failures;
    }
  }
  log << warnings.text();
  // A single failed step keeps even the good files from being placed, so the output folder never
  // mixes new files with stale ones of a failed source.
  if (failures) {
    log << "tcdata build: " << failures << " source(s) failed; " << out << " is left as it is\n";
    return 1;
  }
  // Every file was written: they go into OUT together, each in one rename, so OUT always holds
  // whole files; what else it holds (a player's "best", the files of sources left out) stays.
  if (!placeBuiltFiles(stage, out, built, log)) return 1;
  return 0;
}

}  // namespace tcdata
