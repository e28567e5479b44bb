// SPDX-License-Identifier: GPL-2.0-or-later
// Names of the cases of parameterised tests, as GoogleTest and ctest show them: what the case is,
// not its index or a dump of its bytes.
#pragma once
#include <gtest/gtest.h>

#include <string>

// Words made one identifier: each word capitalised and run together, the signs spelt out
// ("12 +enter" -> 12PlusEnter, "at -20,10" -> AtMinus20_10, "blocks.spr" -> Blocks_spr).
std::string caseName(const std::string& words);

// The name generator that names a case by what it prints as (its operator<< or PrintTo).
struct PrintedCaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return caseName(testing::PrintToString(info.param));
  }
};
