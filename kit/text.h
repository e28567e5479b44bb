// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the text sources: lines split into words with '#' comments removed, and a reader of a
// line's words that checks numbers and keywords and names the file and line in every error.
#pragma once
#include <string>
#include <vector>

#include "kit/common.h"

namespace tcdata {

struct TextLine {
  int number;                      // 1-based
  std::vector<std::string> words;  // never empty
  std::string comment;             // text after '#', trimmed
};
std::vector<TextLine> splitLines(const std::string& text);

// Parses a decimal or 0x hexadecimal integer; false when the word is not one.
bool parseInteger(const std::string& word, long& value);

class WordReader {
 public:
  // at: the "file:line: " prefix of every error.
  WordReader(const std::vector<std::string>& words, std::string at, size_t start = 0)
      : words_(words), at_(std::move(at)), pos_(start) {}
  bool done() const { return pos_ >= words_.size(); }
  const std::string& peek() const;
  std::string word(const std::string& what);
  long number(const std::string& what, long lo, long hi);
  void keyword(const std::string& expected);
  void end();  // error when words are left
  [[noreturn]] void fail(const std::string& message) const;

 private:
  const std::vector<std::string>& words_;
  std::string at_;
  size_t pos_;
};

// "RRGGBB" or "R G B" (words from the reader); throws on anything else.
Rgb readColour(WordReader& r);

}  // namespace tcdata
