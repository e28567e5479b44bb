// SPDX-License-Identifier: GPL-2.0-or-later
#include "kit/check.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

#include "kit/script.h"

namespace tcdata {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string cellWhere(const std::string& name, int cell) {
  return name + ": cell " + std::to_string(cell) + " (" + std::to_string((cell - 1) / 10) + "," +
         std::to_string((cell - 1) % 10) + ")";
}

// One sprite the game draws: present, readable and narrow enough for the blitter used.
void requireSprite(const SpriteBank& bank, int k, bool silhouetteOnly, const std::string& name,
                   const std::string& use, Issues& issues) {
  const std::string where = name + ": sprite " + std::to_string(k);
  if (k < 0 || k >= static_cast<int>(bank.sprites.size())) {
    issues.error(where, "missing (" + use + "); the bank holds " + std::to_string(bank.sprites.size()) + " sprites");
    return;
  }
  const Sprite& s = bank.sprites[k];
  if (!s.valid) return;  // already reported by the reader
  const int limit = silhouetteOnly ? 7 : 6;
  if (s.widthBytes > limit) {
    issues.error(where, "width " + std::to_string(s.widthBytes) + " bytes; " + use + " is drawn with " +
                 (silhouetteOnly ? "the silhouette blitter (1..7 bytes)" : "the sprite blitter (1..6 bytes)"));
  }
}

void checkShips(const SpriteBank& bank, const std::string& name, Issues& issues) {
  for (const auto& [k, silhouette] : requiredShipSprites()) requireSprite(bank, k, silhouette, name, "drawn by the game", issues);
  if (!bank.sprites.empty()) requireSprite(bank, static_cast<int>(bank.sprites.size()) - 1, true, name, "the star", issues);
}

void checkBlocks(const SpriteBank& bank, const std::string& name, const std::map<int, std::string>& tilesUsed,
                 Issues& issues) {
  const int count = static_cast<int>(bank.sprites.size());
  for (const auto& [t, where] : tilesUsed) {
    if (t >= count) {
      issues.error(where, "block " + std::to_string(t) + " is not in " + name + " (" + std::to_string(count) + " blocks)");
    } else {
      requireSprite(bank, t, false, name, "a map tile", issues);
    }
  }
  if (count < 2) {
    issues.error(name, "fewer than 2 blocks: no wreck block (count - 2)");
  } else {
    requireSprite(bank, count - 2, false, name, "the wreck block", issues);
  }
  for (int c = 'A'; c <= '['; ++c) requireSprite(bank, c + 4, false, name, std::string("big letter '") + char(c) + "'", issues);
  for (int c = '0'; c <= '9'; ++c) requireSprite(bank, c + 48, false, name, std::string("big digit '") + char(c) + "'", issues);
}

bool allowedLinkOffset(int d) { return d == 0 || d == 1 || d == 2 || d == 10 || d == 11 || d == 12 || d == 20 || d == 21 || d == 22; }

}  // namespace

std::map<int, bool> requiredShipSprites() {
  std::map<int, bool> req;
  for (int k = 0; k <= 7; ++k) req[k] = false;   // the ship's eight headings
  for (int k = 8; k <= 11; ++k) req[k] = true;   // player shots
  struct Cycle {
    int first, last, start;
  };
  // Animation cycles of the kind table: kinds 0 (explosion) to 22.
  static const Cycle kinds[23] = {{30, 33, 30}, {16, 16, 16}, {17, 20, 17}, {21, 21, 21}, {22, 22, 22},
                                  {12, 15, 12}, {23, 26, 23}, {27, 30, 27}, {35, 38, 35}, {41, 44, 41},
                                  {45, 48, 45}, {49, 52, 49}, {57, 60, 57}, {65, 68, 65}, {69, 72, 69},
                                  {73, 76, 73}, {77, 80, 77}, {81, 81, 81}, {82, 84, 82}, {86, 91, 85},
                                  {92, 95, 92}, {96, 99, 96}, {100, 103, 100}};
  for (int kind = 0; kind < 23; ++kind) {
    const bool shot = kind >= 1 && kind <= 4;  // enemy shots are drawn as silhouettes
    for (int k = std::min(kinds[kind].first, kinds[kind].start); k <= kinds[kind].last; ++k) {
      if (!req.count(k)) req[k] = shot;
      else req[k] = req[k] && shot;
    }
  }
  req[34] = true;   // the ship icon
  req[39] = false;  // exhaust flame, two frames
  req[40] = false;
  return req;
}

std::map<std::string, std::string> listDataFiles(const std::string& dir) {
  std::map<std::string, std::string> files;
  DIR* d = opendir(dir.c_str());
  if (!d) throw Error(dir + ": cannot open the directory");
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (fileExists(dir + "/" + n)) files.emplace(lower(n), dir + "/" + n);
  }
  closedir(d);
  return files;
}

void checkMissionRules(const Mission& m, const std::string& name, Issues& issues) {
  int targets = 0;
  for (int c = 1; c <= kCells; ++c) {
    const int i = c - 1;
    targets += m.targetHp[i] > 0;
    if (m.shotDirs[i] && m.targetHp[i] > 0 && (m.shotKind[i] < 2 || m.shotKind[i] > 4)) {
      issues.error(cellWhere(name, c), "shot kind " + std::to_string(m.shotKind[i]) + " is outside 2..4");
    }
    if ((m.shotDirs[i] || m.aimed[i]) && m.targetHp[i] <= 0) {
      issues.warn(cellWhere(name, c), "a gun on a cell without a ground target never fires");
    }
    const uint16_t main = m.link[i];
    if (main == 0) continue;
    if (main > kCells) {
      issues.error(cellWhere(name, c), "link to cell " + std::to_string(main) + ", outside 1..320");
      continue;
    }
    const int d = c - main;
    if (!allowedLinkOffset(d)) {
      issues.error(cellWhere(name, c), "linked to main cell " + std::to_string(main) + ", which is not the top-left of "
                   "the 3 x 3 cells around it");
    } else if ((main - 1) % 10 + d % 10 > 9) {
      issues.error(cellWhere(name, c), "the target of main cell " + std::to_string(main) + " crosses the right edge");
    }
    if (m.targetHp[i] <= 0) {
      issues.error(cellWhere(name, c), "belongs to the target of cell " + std::to_string(main) + " but has no hit points");
    }
    if (m.link[main - 1] != main) {
      issues.error(cellWhere(name, c), "linked to cell " + std::to_string(main) + ", which does not link to itself");
    }
  }
  if (targets == 0) issues.warn(name, "no ground targets: the mission is over at once");
  std::set<int> seen;
  for (const CellRecord& r : m.records) {
    if (!seen.insert(r.cell).second) {
      issues.warn(cellWhere(name, r.cell), "a second cell record for the same cell replaces the first");
    }
  }
  for (int c : seen) {
    const auto row41 = cellRow(m, c);
    const int8_t kind = static_cast<int8_t>(row41[0]);
    if (kind <= 4) continue;
    if (kind > 22) {
      issues.error(cellWhere(name, c), "enemy kind " + std::to_string(kind) + " is outside 5..22");
      continue;
    }
    if (row41[1] == 0) issues.warn(cellWhere(name, c), "enemies with 0 hit points take 256 hits");
    CellRowBytes row{};
    std::copy(row41.begin(), row41.end(), row.begin());
    for (const ScriptProblem& p : analyseScript(row)) {
      issues.error(cellWhere(name, c) + ": script byte " + std::to_string(p.position), p.what);
    }
  }
}

Issues checkDataSet(const std::string& dir) {
  Issues issues;
  const auto files = listDataFiles(dir);
  auto load = [&](const std::string& n, Bytes& data) {
    auto it = files.find(n);
    if (it == files.end()) {
      issues.error(n, "missing from " + dir);
      return false;
    }
    data = readFile(it->second);
    return true;
  };
  Bytes data;
  std::map<int, std::string> tilesUsed;
  for (int n = 1; n <= 10; ++n) {
    const std::string name = "mapl" + std::to_string(n);
    if (!load(name, data)) continue;
    const Mission m = readMission(data, name, issues);
    checkMissionRules(m, name, issues);
    for (int c = 1; c <= kCells; ++c) {
      if (m.tile[c - 1] != 255 && !tilesUsed.count(m.tile[c - 1])) tilesUsed[m.tile[c - 1]] = cellWhere(name, c);
    }
  }
  if (load("blocks.spr", data)) checkBlocks(readSpriteBank(data, "blocks.spr", issues), "blocks.spr", tilesUsed, issues);
  if (load("ships.spr", data)) checkShips(readSpriteBank(data, "ships.spr", issues), "ships.spr", issues);
  if (load("vantr.fnt", data)) readFont(data, "vantr.fnt", issues);
  for (const char* pic : {"intro.vzk", "back.vzk", "final.vzk"}) {
    if (!load(pic, data)) continue;
    readPicture(data, pic, issues);
    if (std::string(pic) == "final.vzk") {
      const long cmap = findTag(data, "CMAP");
      if (cmap < 0 || static_cast<size_t>(cmap) + 4 + 48 > data.size()) {
        issues.error(pic, "no CMAP chunk of 16 colours: the game stops when it loads the final palette");
      }
    }
  }
  if (load("intro.pak", data)) readTitlePak(data, "intro.pak", issues);
  if (load("intro.dac", data)) readTitleDac(data, "intro.dac", issues);
  if (load("cfg", data)) readConfig(data, "cfg", issues);
  if (load("demo", data) && data.empty()) issues.warn("demo", "empty: the demo runs on no keys until a key is pressed");
  if (files.count("best")) {
    data = readFile(files.at("best"));
    readBest(data, "best", issues);
  }
  return issues;
}

void embedDataSet(const std::string& dir, const std::string& outCpp) {
  const auto files = listDataFiles(dir);
  std::string src = "// Generated by tcdata embed from the data set; do not edit.\n#include \"host/files.h\"\n\nnamespace {\n";
  std::string table;
  int k = 0;
  for (const auto& [lowerName, path] : files) {
    const Bytes data = readFile(path);
    const std::string base = path.substr(path.find_last_of('/') + 1);
    src += "const uint8_t kFile" + std::to_string(k) + "[] = {";
    for (size_t i = 0; i < data.size(); ++i) {
      if (i % 24 == 0) src += "\n";
      src += std::to_string(data[i]) + ",";
    }
    if (data.empty()) src += "0";
    src += "\n};\n";
    std::string quoted;
    for (char ch : base) {
      if (ch == '"' || ch == '\\') quoted += '\\';
      quoted += ch;
    }
    table += "    {\"" + quoted + "\", kFile" + std::to_string(k) + ", " + std::to_string(data.size()) + "u},\n";
    ++k;
  }
  if (k) src += "const BuiltinFile kFiles[] = {\n" + table + "};\n";
  src += "}  // namespace\n\nconst BuiltinFile* builtinFiles(uint32_t* count) {\n";
  src += k ? "  *count = " + std::to_string(k) + ";\n  return kFiles;\n}\n" : "  *count = 0;\n  return nullptr;\n}\n";
  // Write to a temporary name first so an interrupted run never leaves half a source behind.
  const std::string tmp = outCpp + ".tmp";
  writeFile(tmp, Bytes(src.begin(), src.end()));
  if (std::rename(tmp.c_str(), outCpp.c_str()) != 0) throw Error(outCpp + ": cannot write");
}

}  // namespace tcdata
