// SPDX-License-Identifier: GPL-2.0-or-later
// Every text the game draws has its glyphs in the free data set. The texts are collected from
// the game's sources: every call of the text procedures and every assignment to the message
// line. A call's text is resolved from its string literals, numbers, and the text tables it
// indexes; a text held in any other name must be listed in kIndirectTexts below, so a new call
// the scan cannot follow fails here instead of being missed.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <regex>
#include <set>

#include "kit/formats.h"
#include "tests/support/program_run.h"

namespace {

const std::string kRoot = TCGAME_SOURCE_DIR;
const std::string kDataSet = std::string(TCGAME_BUILD_DIR) + "/data/dataset";
const char* const kGameFolders[] = {"flow", "world", "gfx", "io"};
const char* const kSmallTextCalls[] = {"drawText", "drawShadowText", "setMessage"};

// Names whose texts the scan cannot see at the call: a file ("" for any) and the name, with
// an expression of what the name holds.
struct IndirectText {
  const char* file;
  const char* name;
  const char* holds;
};
const IndirectText kIndirectTexts[] = {
    // The message line: its texts are the setMessage arguments and msgText assignments, which
    // the scan collects itself.
    {"", "msgText", ""},
    // The text procedures' own parameter, inside their definitions.
    {"gfx/text.cpp", "text", ""},
    {"world/state.cpp", "text", ""},
    // The mission intro's title, missionTitle(): "MISSION " and the mission's word or number.
    {"flow/interludes.cpp", "title", "\"MISSION \" + missionWords + std::to_string(n)"},
    // loseShip's messages: the tables its two callers pass.
    {"world/objects.cpp", "messages", "kHitMessages + kRamMessages"},
};

struct SourceFile {
  std::string path;  // relative to the source root
  std::string code;  // comments removed, literals kept
};

std::string stripComments(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"' || s[i] == '\'') {
      const char quote = s[i];
      out += s[i];
      for (++i; i < s.size() && s[i] != quote; ++i) {
        out += s[i];
        if (s[i] == '\\' && i + 1 < s.size()) out += s[++i];
      }
      if (i < s.size()) out += s[i];
    } else if (s.compare(i, 2, "//") == 0) {
      while (i < s.size() && s[i] != '\n') ++i;
      out += '\n';
    } else if (s.compare(i, 2, "/*") == 0) {
      const size_t end = s.find("*/", i + 2);
      i = end == std::string::npos ? s.size() : end + 1;
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<SourceFile> gameSources() {
  std::vector<SourceFile> files;
  for (const char* folder : kGameFolders) {
    DIR* d = opendir((kRoot + "/" + folder).c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      const bool source = n.size() > 4 && (n.substr(n.size() - 4) == ".cpp" || n.substr(n.size() - 2) == ".h");
      if (!source) continue;
      const std::vector<uint8_t> bytes = readBytes(kRoot + "/" + folder + "/" + n);
      files.push_back({std::string(folder) + "/" + n, stripComments(std::string(bytes.begin(), bytes.end()))});
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return files;
}

bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The end of the literal or bracketed group that starts at i, or of the plain character there.
size_t skipUnit(const std::string& s, size_t i) {
  if (s[i] == '"' || s[i] == '\'') {
    for (size_t j = i + 1; j < s.size(); ++j) {
      if (s[j] == '\\') ++j;
      else if (s[j] == s[i]) return j + 1;
    }
    return s.size();
  }
  if (s[i] == '(' || s[i] == '[' || s[i] == '{') {
    const char close = s[i] == '(' ? ')' : s[i] == '[' ? ']' : '}';
    size_t j = i + 1;
    while (j < s.size() && s[j] != close) j = skipUnit(s, j);
    return j < s.size() ? j + 1 : s.size();
  }
  return i + 1;
}

// Splits s at the separator where it stands outside literals and brackets.
std::vector<std::string> splitTop(const std::string& s, char separator) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < s.size();) {
    if (s[i] == separator) {
      parts.emplace_back();
      ++i;
      continue;
    }
    const size_t next = skipUnit(s, i);
    parts.back() += s.substr(i, next - i);
    i = next;
  }
  return parts;
}

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\n") - a + 1);
}

// The characters of the adjacent string literals at the start of s.
std::string literalChars(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size() && s[i] == '"';) {
    const size_t end = skipUnit(s, i);
    for (size_t j = i + 1; j + 1 < end; ++j) {
      if (s[j] != '\\') {
        out += s[j];
        continue;
      }
      const char e = s[++j];
      if (e == 'x') {
        out += static_cast<char>(std::stoi(s.substr(j + 1, 2), nullptr, 16));
        j += 2;
      } else {
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      }
    }
    i = end;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  }
  return out;
}

struct Scan {
  std::vector<SourceFile> files;
  std::vector<std::string> problems;

  // The literals of a text table "NAME[...] = { ... }" defined in the sources.
  bool tableChars(const std::string& name, std::string& chars) const {
    const std::regex definition("\\b" + name + "\\s*\\[[^\\]]*\\]\\s*=\\s*\\{");
    for (const SourceFile& f : files) {
      std::smatch m;
      if (!std::regex_search(f.code, m, definition)) continue;
      const size_t open = static_cast<size_t>(m.position(0) + m.length(0)) - 1;
      const std::string body = f.code.substr(open + 1, skipUnit(f.code, open) - open - 2);
      for (const std::string& item : splitTop(body, ',')) chars += literalChars(trim(item));
      return true;
    }
    return false;
  }

  // Adds the characters expr can draw to chars; what it cannot follow goes to problems.
  void resolve(const std::string& file, const std::string& expr, std::string& chars, int depth = 0) {
    for (std::string term : splitTop(expr, '+')) {
      term = trim(term);
      while (term.size() > 1 && term.front() == '(' && skipUnit(term, 0) == term.size()) term = trim(term.substr(1, term.size() - 2));
      if (term.empty()) continue;
      if (term[0] == '"') {
        chars += literalChars(term);
        continue;
      }
      if (term.rfind("std::to_string(", 0) == 0 || term.rfind("to_string(", 0) == 0) {
        chars += "0123456789";
        continue;
      }
      if (term.rfind("std::string(", 0) == 0) {
        resolve(file, term.substr(12, term.size() - 13), chars, depth + 1);
        continue;
      }
      size_t n = 0;
      while (n < term.size() && identChar(term[n])) ++n;
      const std::string name = term.substr(0, n), rest = trim(term.substr(n));
      // A name, an element of it, or a part of it (which draws no other characters).
      const bool plainName = n > 0 && (rest.empty() || rest == ".c_str()" || rest.rfind(".substr(", 0) == 0 ||
                                       (rest[0] == '[' && skipUnit(rest, 0) == rest.size()));
      if (plainName && depth < 4 && indirect(file, name, chars, depth)) continue;
      if (plainName && tableChars(name, chars)) continue;
      problems.push_back(file + ": cannot tell which text `" + term + "` holds; list it in kIndirectTexts");
    }
  }

  bool indirect(const std::string& file, const std::string& name, std::string& chars, int depth) {
    for (const IndirectText& t : kIndirectTexts) {
      if (name != t.name || (*t.file && file != t.file)) continue;
      resolve(file, t.holds, chars, depth + 1);
      return true;
    }
    return false;
  }

  // The first argument of every call of name, with the file it is in; declarations skipped.
  std::vector<std::pair<std::string, std::string>> firstArguments(const std::string& name) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const SourceFile& f : files) {
      for (size_t at = f.code.find(name); at != std::string::npos; at = f.code.find(name, at + 1)) {
        if ((at > 0 && (identChar(f.code[at - 1]) || f.code[at - 1] == '.')) || identChar(f.code[at + name.size()])) continue;
        const size_t open = f.code.find_first_not_of(" \t\n", at + name.size());
        if (open == std::string::npos || f.code[open] != '(') continue;
        const std::string args = f.code.substr(open + 1, skipUnit(f.code, open) - open - 2);
        const std::string first = trim(splitTop(args, ',')[0]);
        if (first.rfind("const ", 0) == 0 || first.rfind("std::string", 0) == 0) continue;  // a declaration
        out.emplace_back(f.path, first);
      }
    }
    return out;
  }

  // The right-hand side of every "msgText = ...;".
  std::vector<std::pair<std::string, std::string>> messageAssignments() const {
    std::vector<std::pair<std::string, std::string>> out;
    const std::regex assignment("\\bmsgText\\s*=(?!=)");
    for (const SourceFile& f : files) {
      for (std::sregex_iterator it(f.code.begin(), f.code.end(), assignment), end; it != end; ++it) {
        const size_t from = static_cast<size_t>(it->position(0) + it->length(0));
        out.emplace_back(f.path, trim(splitTop(f.code.substr(from), ';')[0]));
      }
    }
    return out;
  }
};

struct DrawnText {
  std::string where, expr, chars;
};

struct GameTexts {
  std::vector<DrawnText> small, big;
  std::vector<std::string> problems;
};

GameTexts collectGameTexts() {
  Scan scan{gameSources(), {}};
  GameTexts texts;
  auto add = [&](std::vector<DrawnText>& list, const std::pair<std::string, std::string>& call) {
    DrawnText t{call.first, call.second, ""};
    scan.resolve(call.first, call.second, t.chars);
    list.push_back(t);
  };
  for (const char* name : kSmallTextCalls)
    for (const auto& call : scan.firstArguments(name)) add(texts.small, call);
  for (const auto& a : scan.messageAssignments()) add(texts.small, a);
  for (const auto& call : scan.firstArguments("drawBigText")) add(texts.big, call);
  texts.problems = scan.problems;
  return texts;
}

bool collected(const std::vector<DrawnText>& list, const std::string& expr) {
  return std::any_of(list.begin(), list.end(), [&](const DrawnText& t) { return t.expr == expr; });
}

std::array<uint8_t, 8> glyph(const std::vector<uint8_t>& font, unsigned char c) {
  std::array<uint8_t, 8> g{};
  for (int r = 0; r < 8; ++r) g[r] = font[8 * c + r];
  return g;
}

std::string describe(unsigned char c) {
  return (c >= 32 && c < 127 ? std::string("'") + static_cast<char>(c) + "' " : std::string()) + "(code " +
         std::to_string(c) + ")";
}

TEST(GameTexts, TheScanFollowsEveryTextCall) {
  const GameTexts texts = collectGameTexts();
  for (const std::string& p : texts.problems) ADD_FAILURE() << p;
  // The scan sees the calls it is meant to see, of each procedure.
  EXPECT_TRUE(collected(texts.small, "\"CHANGE VALUE { & }\""));
  EXPECT_TRUE(collected(texts.small, "\"YOU PICK UP EXTRA SHIP\""));
  EXPECT_TRUE(collected(texts.small, "\"DEMO GAME\""));
  EXPECT_TRUE(collected(texts.big, "\"GAME OVER\""));
}

// A drawn character needs a glyph that is not empty (a space aside), and two characters the
// game draws must not share one glyph: a shared glyph is a stand-in for a missing one.
TEST(GameTexts, EverySmallTextHasItsGlyphsInTheFreeFont) {
  const std::vector<uint8_t> font = readBytes(kDataSet + "/vantr.fnt");
  ASSERT_EQ(font.size(), 2048u);
  std::map<std::array<uint8_t, 8>, unsigned char> owner;
  for (const DrawnText& t : collectGameTexts().small) {
    for (const unsigned char c : t.chars) {
      if (c == ' ') continue;
      const std::array<uint8_t, 8> g = glyph(font, c);
      const bool blank = g == std::array<uint8_t, 8>{};
      EXPECT_FALSE(blank) << t.where << ": " << t.expr << " draws " << describe(c)
                                            << ", whose glyph is empty";
      const auto [it, fresh] = owner.emplace(g, c);
      EXPECT_TRUE(fresh || it->second == c) << t.where << ": " << describe(c) << " has the same glyph as "
                                            << describe(it->second);
    }
  }
}

// Big text draws character c as block c + 4 after upper-casing: only 'A'..'Z', '[' (a full stop)
// and the space have big letters; any other code would draw a map tile.
TEST(GameTexts, EveryBigTextHasItsLettersInTheFreeBlocks) {
  tcdata::Issues issues;
  const tcdata::SpriteBank bank = tcdata::readSpriteBank(readBytes(kDataSet + "/blocks.spr"), "blocks.spr", issues);
  ASSERT_FALSE(issues.hasErrors()) << issues.text();
  for (const DrawnText& t : collectGameTexts().big) {
    for (const unsigned char raw : t.chars) {
      const unsigned char c = (raw >= 'a' && raw <= 'z') ? static_cast<unsigned char>(raw - 32) : raw;
      if (c == ' ') continue;
      EXPECT_TRUE(c >= 'A' && c <= '[') << t.where << ": " << t.expr << " draws " << describe(raw)
                                        << ", which has no big letter";
      const size_t k = c + 4u;
      ASSERT_LT(k, bank.sprites.size());
      const std::vector<uint8_t>& mask = bank.sprites[k].mask;
      EXPECT_TRUE(std::any_of(mask.begin(), mask.end(), [](uint8_t m) { return m != 0; }))
          << "the big letter of " << describe(c) << " is empty";
    }
  }
}

}  // namespace
