// SPDX-License-Identifier: GPL-2.0-or-later
// Case names for parameterised tests.
#include "tests/support/case_name.h"

#include <cctype>

// Folds free text into letters, digits and single underscores, which GoogleTest accepts as a case
// name; unlisted signs merely start a new word. "blocks.spr" gives Blocks_Spr, "10,5 -enter" gives
// 10_5MinusEnter, and text without usable characters gives Empty.
std::string caseName(const std::string& words) {
  std::string name;
  bool wordStart = true;
  for (const char c : words) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0) {
      name += wordStart ? static_cast<char>(std::toupper(u)) : c;
      wordStart = false;
      continue;
    }
    wordStart = true;
    if (c == '+') name += "Plus";
    else if (c == '-') name += "Minus";
    else if (c == '*') name += "Star";
    else if ((c == ',' || c == '.' || c == '=' || c == '_') && !name.empty() && name.back() != '_') name += '_';
  }
  return name.empty() ? "Empty" : name;
}
