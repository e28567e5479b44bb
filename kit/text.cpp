// SPDX-License-Identifier: GPL-2.0-or-later
#include "kit/text.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace tcdata {

// Cuts source text into numbered lines of words and reads those words back one at a time with
// checks. splitLines drops the '#' comments and the lines left without words; a WordReader then
// walks the words of one line. Its position moves on only in word(), which number() and keyword()
// call, and its errors go through fail(), which throws with the place in front. readColour draws
// on the same reader, so a caller can go on reading after the colour.
std::vector<TextLine> splitLines(const std::string& text) {
  std::vector<TextLine> out;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before empty lines are dropped, so numbers in errors still match the source.
    ++number;
    std::string comment;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) {
      comment = line.substr(hash + 1);
      line.resize(hash);
      const size_t b = comment.find_first_not_of(" \t\r");
      comment = b == std::string::npos ? "" : comment.substr(b);
      while (!comment.empty() && std::isspace(static_cast<unsigned char>(comment.back()))) comment.pop_back();
    }
    std::istringstream words(line);
    TextLine t{number, {}, comment};
    std::string w;
    while (words >> w) t.words.push_back(w);
    // A line holding just a comment is left out, and its comment goes with it.
    if (!t.words.empty()) out.push_back(std::move(t));
  }
  return out;
}

bool parseInteger(const std::string& word, long& value) {
  if (word.empty()) return false;
  const char* s = word.c_str();
  char* end = nullptr;
  errno = 0;
  // A bare "0x" is too short to count as hexadecimal; it is then read as decimal, stops at the x
  // and is refused.
  const bool hex = word.size() > 2 && (word.compare(0, 2, "0x") == 0 || word.compare(0, 2, "0X") == 0);
  // Refuses leading blanks, which strtol would skip.
  if (!hex && !(std::isdigit(static_cast<unsigned char>(s[0])) || ((s[0] == '-' || s[0] == '+') && s[1]))) return false;
  value = std::strtol(hex ? s + 2 : s, &end, hex ? 16 : 10);
  return errno == 0 && end && *end == '\0' && end != (hex ? s + 2 : s);
}

const std::string& WordReader::peek() const {
  static const std::string empty;
  return done() ? empty : words_[pos_];
}

void WordReader::fail(const std::string& message) const { throw Error(at_ + message); }

std::string WordReader::word(const std::string& what) {
  if (done()) fail("missing " + what);
  return words_[pos_++];
}

long WordReader::number(const std::string& what, long lo, long hi) {
  const std::string w = word(what);
  long v = 0;
  if (!parseInteger(w, v)) fail(what + " must be a number, not '" + w + "'");
  if (v < lo || v > hi) fail(what + " must be " + std::to_string(lo) + ".." + std::to_string(hi) + ", not " + w);
  return v;
}

void WordReader::keyword(const std::string& expected) {
  const std::string w = word("'" + expected + "'");
  if (w != expected) fail("expected '" + expected + "', not '" + w + "'");
}

void WordReader::end() {
  if (!done()) fail("unexpected '" + words_[pos_] + "'");
}

Rgb readColour(WordReader& r) {
  const std::string first = r.word("colour");
  // Six hex digits win over a plain number: "123456" is the colour 12 34 56 in hex, while "255" is
  // taken as red.
  if (first.size() == 6 && first.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
    const long v = std::strtol(first.c_str(), nullptr, 16);
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  }
  long red = 0;
  if (!parseInteger(first, red) || red < 0 || red > 255) {
    r.fail("a colour is RRGGBB (six hex digits) or three numbers 0..255, not '" + first + "'");
  }
  const long green = r.number("green", 0, 255), blue = r.number("blue", 0, 255);
  return {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
}

}  // namespace tcdata
