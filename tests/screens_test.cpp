// SPDX-License-Identifier: GPL-2.0-or-later
// The screens in-process: the pause panel's boxes, the start settings from "cfg", the mission
// titles, and the screens' loops driven through the machine.
#include <gtest/gtest.h>

#include "flow/interludes.h"
#include "flow/pause.h"
#include "flow/title.h"
#include "gfx/display.h"
#include "machine/vga.h"
#include "tests/support/screens_fixture.h"
#include "world/state.h"

namespace {

// ---- drawPanelBox ----

struct BoxCase {
  const char* name;
  uint8_t column;
  int16_t top;
  uint8_t width;
  int16_t bottom;
  uint8_t edge;
  uint8_t fill;
  uint16_t page;
};

// gtest runs each TEST_P below once for every BoxCase, so a new row in the table is checked both
// for its pixels and for the registers it leaves.
class PanelBox : public testing::TestWithParam<BoxCase> {};

// Every pixel of both pages: inside the box the border or the fill, outside the background.
TEST_P(PanelBox, FramesAFilledRectangleAndLeavesEverythingElse) {
  const BoxCase& c = GetParam();
  resetScreensMachine();
  // Both pages start in colour 5, which no case uses as edge or fill, so any stray pixel shows. A
  // page is 8000 bytes: 320 pixels at 8 to a byte make 40 bytes a line, times 200 lines.
  fillLines(0, 0, 199, 5);
  fillLines(8000, 0, 199, 5);
  drawPage = c.page;
  drawPanelBox(c.column, c.top, c.width, c.bottom, c.edge, c.fill);
  // The last column is column + width inclusive, so a box covers width + 1 byte columns. Column 19
  // with width 2 gives 8 * 19 = 152 to 8 * 21 + 7 = 175.
  const int left = 8 * c.column, right = 8 * (c.column + c.width) + 7;
  for (uint16_t page : {uint16_t{0}, uint16_t{8000}}) {
    for (int line = 0; line < 200; ++line) {
      for (int x = 0; x < 320; ++x) {
        uint8_t want = 5;
        if (page == c.page && line >= c.top && line <= c.bottom && x >= left && x <= right) {
          // The border wins over the fill, so a box one or two lines high is expected wholly in
          // the edge colour. With bottom above top no line passes the range test, and the page
          // must stay in colour 5.
          const bool border = line == c.top || line == c.bottom || x == left || x == right;
          want = border ? c.edge : c.fill;
        }
        ASSERT_EQ(pagePixel(page, x, line), want) << c.name << " page " << page << " x " << x << " line " << line;
      }
    }
  }
}

TEST_P(PanelBox, LeavesTheGraphicsRegistersAtRest) {
  const BoxCase& c = GetParam();
  resetScreensMachine();
  drawPage = c.page;
  drawPanelBox(c.column, c.top, c.width, c.bottom, c.edge, c.fill);
  // These are the values for plain writes: set/reset off, all eight bits and all four planes open,
  // write mode 0 and no logical function. Drawing code that writes bytes directly would give wrong
  // pixels if the box left any of them changed.
  EXPECT_EQ(vga.enableSetReset, 0x00);
  EXPECT_EQ(vga.bitMask, 0xFF);
  EXPECT_EQ(vga.mapMask, 0x0F);
  EXPECT_EQ(vga.gcMode, 0x00);
  EXPECT_EQ(vga.functionSelect, 0x00);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PanelBox,
    testing::Values(
        // The first frame of the opening: the panel at pixels 152..175, lines 68..72, and its shadow.
        BoxCase{"opening panel", 19, 68, 2, 72, 7, 6, 0},
        BoxCase{"opening shadow", 19, 76, 2, 80, 0, 0, 8000},
        // The open panel: pixels 80..247, lines 30..110.
        BoxCase{"open panel", 10, 30, 20, 110, 7, 6, 8000},
        BoxCase{"open shadow", 11, 38, 20, 118, 0, 0, 0},
        BoxCase{"one column wide", 0, 0, 1, 5, 14, 1, 0},
        BoxCase{"right edge of the line", 38, 140, 1, 149, 3, 12, 0},
        BoxCase{"one line high", 5, 20, 3, 20, 9, 2, 0},
        BoxCase{"two lines high", 5, 20, 3, 21, 9, 2, 0},
        BoxCase{"bottom above top draws nothing", 5, 30, 3, 29, 9, 2, 0}),
    [](const testing::TestParamInfo<BoxCase>& info) {
      // gtest accepts only letters, digits and underscores in a parameter name, so the spaces are
      // replaced. Two names that differ only in punctuation would collide. The cast is needed
      // because isalnum is undefined for negative char values.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// ---- the start settings ----

struct SettingsCase {
  const char* name;
  bool present;
  std::vector<uint8_t> bytes;
  uint8_t mission, lastMission, credits;
};

class StartSettings : public testing::TestWithParam<SettingsCase> {};

TEST_P(StartSettings, ComeFromCfgWithDefaultsAndTheMissionRange) {
  const SettingsCase& c = GetParam();
  resetScreensMachine();
  EnteredTempDir dir;
  if (c.present) dir.write("cfg", c.bytes);
  // 77 is not expected by any case, so a setting that readStartSettings leaves unwritten fails,
  // also when the file is missing or short.
  mission = 77;
  lastMission = 77;
  credits = 77;
  // The bytes stand for mission, last mission and credits in that order, and each missing one
  // takes its own default of 1, 10 or 3. The file {6} therefore gives 6, 10, 3.
  readStartSettings();
  EXPECT_EQ(mission, c.mission);
  EXPECT_EQ(lastMission, c.lastMission);
  EXPECT_EQ(credits, c.credits);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartSettings,
    testing::Values(SettingsCase{"three bytes", true, {4, 7, 2}, 4, 7, 2},
                    SettingsCase{"longer file uses its first three", true, {2, 9, 0, 5, 5}, 2, 9, 0},
                    SettingsCase{"all credits", true, {1, 10, 255}, 1, 10, 255},
                    SettingsCase{"last below first stays", true, {5, 2, 1}, 5, 2, 1},
                    SettingsCase{"missing file", false, {}, 1, 10, 3},
                    SettingsCase{"empty file", true, {}, 1, 10, 3},
                    SettingsCase{"one byte", true, {6}, 6, 10, 3},
                    SettingsCase{"two bytes", true, {6, 8}, 6, 8, 3},
                    SettingsCase{"mission 0 becomes 1", true, {0, 10, 3}, 1, 10, 3},
                    SettingsCase{"mission 11 becomes 10", true, {11, 10, 3}, 10, 10, 3},
                    SettingsCase{"mission 255 becomes 10", true, {255, 10, 3}, 10, 10, 3},
                    SettingsCase{"last mission above 10 becomes 10", true, {3, 200, 3}, 3, 10, 3}),
    [](const testing::TestParamInfo<SettingsCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// ---- mission titles and the roll ----

TEST(MissionTitle, IsMissionAndTheNumberWord) {
  const char* words[] = {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "TEN"};
  for (uint8_t n = 1; n <= 10; ++n) EXPECT_EQ(missionTitle(n), std::string("MISSION ") + words[n - 1]);
}

TEST(MissionTitle, OutsideOneToTenShowsTheNumber) {
  EXPECT_EQ(missionTitle(0), "MISSION 0");
  EXPECT_EQ(missionTitle(11), "MISSION 11");
  EXPECT_EQ(missionTitle(255), "MISSION 255");
}

// Big text draws letters, digits and '[' only, at most 20 to a line.
TEST(CreditNames, FitTheBigLetters) {
  for (const char* name : creditNames) {
    const std::string line = name;
    EXPECT_LE(line.size(), 20u) << line;
    // In ASCII '[' comes directly after 'Z', so the range from 'A' to '[' takes in the capitals
    // and that one extra sign.
    for (char ch : line) EXPECT_TRUE((ch >= 'A' && ch <= '[') || (ch >= '0' && ch <= '9') || ch == ' ') << line;
  }
}

}  // namespace
