// SPDX-License-Identifier: GPL-2.0-or-later
// The window's presentation and manners: the scaler's picture for each filter against pixel rules
// computed here, the letterbox, the hand-over that drops unchanged pictures, the ship icon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "desktop/icon.h"
#include "desktop/present.h"
#include "host/files.h"
#include "tests/support/program_run.h"

namespace {

// A picture in which neighbours differ strongly and no pixel is black.
std::vector<uint32_t> testPicture() {
  std::vector<uint32_t> p(kPicturePixels);
  uint32_t seed = 12345;
  for (uint32_t& px : p) {
    seed = seed * 1103515245u + 12345u;
    px = ((seed >> 8) & 0xFFFFFFu) | 0x010101u;
  }
  return p;
}

double channel(uint32_t px, int c) { return static_cast<double>((px >> (8 * c)) & 0xFF); }

// What one output pixel should be: a weighted sum of source pixels with weights per axis.
struct Weights {
  std::vector<std::pair<int, double>> taps;
};

uint32_t combine(const std::vector<uint32_t>& picture, const Weights& across, const Weights& down) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    double sum = 0, total = 0;
    for (const auto& [x, wx] : across.taps)
      for (const auto& [y, wy] : down.taps) {
        sum += wx * wy * channel(picture[static_cast<size_t>(y * kPictureWidth + x)], c);
        total += wx * wy;
      }
    out |= static_cast<uint32_t>(std::lround(sum / total)) << (8 * c);
  }
  return out;
}

// sharp: the share of source pixels that the output pixel's footprint covers.
Weights coverage(int i, int out, int src) {
  Weights w;
  const double a = static_cast<double>(i) * src / out, b = static_cast<double>(i + 1) * src / out;
  for (int s = static_cast<int>(std::floor(a)); s < b && s < src; ++s) {
    const double overlap = std::min(b, s + 1.0) - std::max(a, static_cast<double>(s));
    if (overlap > 1e-9) w.taps.push_back({s, overlap});
  }
  return w;
}

// smooth: bilinear between pixel centres, clamped at the picture's edges.
Weights bilinear(int i, int out, int src) {
  double u = (i + 0.5) * src / out - 0.5;
  u = std::clamp(u, 0.0, static_cast<double>(src - 1));
  const int s = static_cast<int>(std::floor(u));
  const double f = u - s;
  Weights w;
  w.taps.push_back({s, 1 - f});
  if (s + 1 < src) w.taps.push_back({s + 1, f});
  return w;
}

int largestChannelDifference(uint32_t a, uint32_t b) {
  int d = 0;
  for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(static_cast<int>(channel(a, c) - channel(b, c))));
  return d;
}

struct ScalerCase {
  PresentFilter filter;
  PresentAspect aspect;
  int outW, outH;
  PresentRect picture;  // where the picture must land
  int tolerance;        // per channel, for the rounding of blends
};

class Scaler : public testing::TestWithParam<ScalerCase> {};

TEST_P(Scaler, MatchesThePixelRuleOfItsFilterInsideBlackBars) {
  const ScalerCase& k = GetParam();
  const std::vector<uint32_t> picture = testPicture();
  // The output starts out as garbage, and has a wider pitch than the window, as surfaces may.
  const int pitch = k.outW + 7;
  std::vector<uint32_t> out(static_cast<size_t>(pitch) * static_cast<size_t>(k.outH), 0xDEADBEEF);
  PresentScaler scaler;
  scaler.setLayout(k.outW, k.outH, k.filter, k.aspect);
  ASSERT_EQ(scaler.picture(), k.picture);
  scaler.draw(picture.data(), out.data(), pitch);

  const PresentRect& r = k.picture;
  int worst = 0, blended = 0;
  for (int y = 0; y < k.outH; ++y) {
    for (int x = 0; x < k.outW; ++x) {
      const uint32_t got = out[static_cast<size_t>(y * pitch + x)] & 0xFFFFFFu;
      if (x < r.x || x >= r.x + r.w || y < r.y || y >= r.y + r.h) {
        ASSERT_EQ(got, 0u) << "bar at " << x << "," << y;
        continue;
      }
      const int px = x - r.x, py = y - r.y;
      uint32_t want;
      if (k.filter == PresentFilter::kNearest) {
        want = picture[static_cast<size_t>((py * kPictureHeight / r.h) * kPictureWidth + px * kPictureWidth / r.w)];
        ASSERT_EQ(got, want) << x << "," << y;
        continue;
      }
      const bool sharp = k.filter == PresentFilter::kSharp;
      const Weights across = sharp ? coverage(px, r.w, kPictureWidth) : bilinear(px, r.w, kPictureWidth);
      const Weights down = sharp ? coverage(py, r.h, kPictureHeight) : bilinear(py, r.h, kPictureHeight);
      if (across.taps.size() * down.taps.size() > 1) ++blended;
      want = combine(picture, across, down);
      worst = std::max(worst, largestChannelDifference(got, want));
    }
  }
  EXPECT_LE(worst, k.tolerance);
  if (k.filter != PresentFilter::kNearest) {
    EXPECT_GT(blended, 0) << "the case should have blended pixels";
  }
  // The pitch's padding is never written.
  for (int y = 0; y < k.outH; ++y) ASSERT_EQ(out[static_cast<size_t>(y * pitch + k.outW)], 0xDEADBEEFu);
}

std::string scalerCaseName(const testing::TestParamInfo<ScalerCase>& info) {
  static const char* const kFilters[] = {"Sharp", "Nearest", "Smooth"};
  const ScalerCase& k = info.param;
  return std::string(kFilters[static_cast<int>(k.filter)]) + (k.aspect == PresentAspect::kSquare ? "Square" : "") +
         std::to_string(k.outW) + "x" + std::to_string(k.outH);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Scaler,
    testing::Values(
        // The default window: 3 pixels across each picture pixel, 3.6 rows down each line.
        ScalerCase{PresentFilter::kSharp, PresentAspect::kFourThree, 960, 720, {0, 0, 960, 720}, 2},
        // A wide window: bars left and right, blends across and down.
        ScalerCase{PresentFilter::kSharp, PresentAspect::kFourThree, 1000, 700, {33, 0, 933, 700}, 2},
        // A tall one with square pixels: bars above and below.
        ScalerCase{PresentFilter::kSharp, PresentAspect::kSquare, 700, 800, {0, 181, 700, 437}, 2},
        ScalerCase{PresentFilter::kSmooth, PresentAspect::kFourThree, 1000, 700, {33, 0, 933, 700}, 2},
        ScalerCase{PresentFilter::kSmooth, PresentAspect::kFourThree, 640, 480, {0, 0, 640, 480}, 2},
        // Nearest: whole factors only, 4 x 5 for each pixel of a 4:3 picture at full HD ...
        ScalerCase{PresentFilter::kNearest, PresentAspect::kFourThree, 1920, 1080, {320, 40, 1280, 1000}, 0},
        // ... 2 x 2 where 3 x 4 does not fit, 3 x 3 with square pixels.
        ScalerCase{PresentFilter::kNearest, PresentAspect::kFourThree, 960, 720, {160, 160, 640, 400}, 0},
        ScalerCase{PresentFilter::kNearest, PresentAspect::kSquare, 960, 720, {0, 60, 960, 600}, 0}),
    scalerCaseName);

TEST(Scaler, DrawingThePictureAloneLeavesTheBarsAsTheyWere) {
  const std::vector<uint32_t> picture = testPicture();
  std::vector<uint32_t> out(1000 * 700, 0x123456);
  PresentScaler scaler;
  scaler.setLayout(1000, 700, PresentFilter::kSharp, PresentAspect::kFourThree);
  scaler.drawPicture(picture.data(), out.data(), 1000);
  EXPECT_EQ(out[0], 0x123456u);
  EXPECT_EQ(out[999], 0x123456u);
  EXPECT_EQ(out[33], picture[0]);
}

TEST(Mailbox, AnUnchangedPictureIsNotPresentedAndAChangedOneOnce) {
  PresentMailbox box;
  std::vector<uint32_t> a(kPicturePixels, 0), b(kPicturePixels, 0), taken;
  b[12345] = 0xFF;
  EXPECT_FALSE(box.tryTake(taken)) << "nothing offered yet";
  // The first picture counts as new even when it is all black.
  EXPECT_TRUE(box.offer(a.data()));
  EXPECT_FALSE(box.offer(a.data()));
  ASSERT_TRUE(box.take(taken));
  EXPECT_EQ(taken, a);
  EXPECT_FALSE(box.tryTake(taken)) << "presented once";
  EXPECT_FALSE(box.offer(a.data()));
  EXPECT_FALSE(box.tryTake(taken));
  // Two changes before the presenter comes: only the newest is presented.
  EXPECT_TRUE(box.offer(b.data()));
  EXPECT_TRUE(box.offer(a.data()));
  ASSERT_TRUE(box.take(taken));
  EXPECT_EQ(taken, a);
  EXPECT_FALSE(box.tryTake(taken));
  // A repaint (window resized) presents the last picture again, once.
  box.repaint();
  ASSERT_TRUE(box.tryTake(taken));
  EXPECT_EQ(taken, a);
  EXPECT_FALSE(box.tryTake(taken));
  box.close();
  EXPECT_FALSE(box.take(taken)) << "a closed mailbox ends the presenter's wait";
}

// A bank of one 8 x 2 sprite: its top-left pixel colour 1, the next row's second pixel colour 8.
std::vector<uint8_t> oneSpriteBank() {
  const std::vector<uint8_t> record = {2, 1, 0x80, 0x40, 0x80, 0x00, 0, 0, 0, 0, 0x00, 0x40};
  std::vector<uint8_t> bank = {1, 0, static_cast<uint8_t>(record.size()), 0, 0, 0};
  for (uint8_t b : record) bank.push_back(b);
  return bank;
}

TEST(Icon, TheShipIsItsFirstSpriteInThePaletteOnATransparentSquare) {
  uint8_t palette[48] = {};
  for (int i = 0; i < 48; ++i) palette[i] = static_cast<uint8_t>(5 * i + 1);
  IconPicture icon;
  ASSERT_TRUE(decodeShipIcon(oneSpriteBank(), palette, icon));
  // 8 pixels wide, so 8 times enlarged, the two rows centred down the 64 x 64 square.
  ASSERT_EQ(icon.size, 64);
  auto at = [&](int x, int y) { return icon.argb[static_cast<size_t>(y * 64 + x)]; };
  const uint32_t colour1 = 0xFF000000u | palette[3] << 16 | palette[4] << 8 | palette[5];
  const uint32_t colour8 = 0xFF000000u | palette[24] << 16 | palette[25] << 8 | palette[26];
  EXPECT_EQ(at(0, 24), colour1);
  EXPECT_EQ(at(7, 31), colour1);
  EXPECT_EQ(at(8, 32), colour8);
  EXPECT_EQ(at(15, 39), colour8);
  EXPECT_EQ(at(8, 24), 0u) << "outside the mask: transparent";
  EXPECT_EQ(at(0, 23), 0u);
  EXPECT_EQ(at(16, 32), 0u);
}

TEST(Icon, ABankTooShortForItsRecordGivesNone) {
  uint8_t palette[48] = {};
  IconPicture icon;
  std::vector<uint8_t> bank = oneSpriteBank();
  bank.pop_back();
  EXPECT_FALSE(decodeShipIcon(bank, palette, icon));
  EXPECT_FALSE(decodeShipIcon({1, 0}, palette, icon));
  bank = oneSpriteBank();
  bank[4] = 200;  // the first record starts past the data
  EXPECT_FALSE(decodeShipIcon(bank, palette, icon));
}

TEST(Icon, TheBuiltInShipDecodesInTheFirstMissionsColours) {
  const BuiltinFile* ships = builtinFileNamed("ships.spr");
  const BuiltinFile* mission = builtinFileNamed("mapl1");
  ASSERT_NE(ships, nullptr);
  ASSERT_NE(mission, nullptr);
  const uint8_t* palette = findMissionPalette(mission->data, mission->size);
  ASSERT_NE(palette, nullptr);
  IconPicture icon;
  ASSERT_TRUE(decodeShipIcon(std::vector<uint8_t>(ships->data, ships->data + ships->size), palette, icon));
  EXPECT_GE(icon.size, 32);
  const size_t opaque = static_cast<size_t>(std::count_if(icon.argb.begin(), icon.argb.end(),
                                                          [](uint32_t p) { return (p >> 24) == 0xFF; }));
  EXPECT_GT(opaque, icon.argb.size() / 8);
  EXPECT_LT(opaque, icon.argb.size());
}

}  // namespace

// --- Manners: what a run opens and prints ------------------------------------------------------

namespace {

// The sound device through SDL's disk driver: a run that opens the device writes this file.
std::map<std::string, std::string> soundToFile(const std::string& dir, std::map<std::string, std::string> more) {
  more["SDL_AUDIODRIVER"] = "disk";
  more["SDL_DISKAUDIOFILE"] = dir + "/sound.raw";
  more.emplace("TCGAME_CONFIG", "none");  // unless the test names one
  return more;
}

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(Manners, ARefusedCommandLineOpensNothingAndPrintsOnlyTheGamesLines) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  // No display: a window it tried to open would end the run with a message and exit code 1.
  // A settings file missing from its place is written only by a run that gets under way.
  const std::string settings = dir + "/config/tcgame.toml";
  std::filesystem::create_directories(dir + "/config");
  const ProgramResult r = runProgram(TCGAME_BINARY, {"x"}, soundToFile(dir, {{"TCGAME_CONFIG", settings}}), dir);
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_EQ(r.out,
            "Invalid parameter\n\nSupported: v - VGA / MCGA 16 / 256 colors\n           e - EGA 16 colors\n");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(std::filesystem::exists(dir + "/sound.raw")) << "the sound device was opened";
  EXPECT_FALSE(std::filesystem::exists(settings)) << "the settings file was written";
  // The same run with a command line it takes opens the device (an unseen window, as asked).
  const ProgramResult played = runProgram(
      TCGAME_BINARY, {},
      soundToFile(dir, {{"SDL_VIDEODRIVER", "offscreen"}, {"TCGAME_STOP_AT", "100"}, {"TCGAME_CONFIG", settings}}),
      dir);
  EXPECT_EQ(played.exitCode, 0) << played.err;
  EXPECT_EQ(played.out, "WAIT A MONENT ...\n");
  EXPECT_TRUE(std::filesystem::exists(dir + "/sound.raw")) << played.err;
  EXPECT_TRUE(std::filesystem::exists(settings)) << played.err;
}

TEST(Manners, WithNoDisplayTheRunStopsWithOneLineNamingTheHeadlessRun) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  const ProgramResult r = runProgram(TCGAME_BINARY, {}, soundToFile(dir, {{"TCGAME_STOP_AT", "100"}}), dir);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(lineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("TCGAME_VIDEO=none"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "WAIT A MONENT ...\n") << "standard output holds only the game's lines";
  EXPECT_FALSE(std::filesystem::exists(dir + "/sound.raw"));
  // A display named that is not there: SDL ends on its invisible driver, which is not taken.
  const ProgramResult absent =
      runProgram(TCGAME_BINARY, {}, soundToFile(dir, {{"WAYLAND_DISPLAY", "absent"}, {"TCGAME_STOP_AT", "100"}}), dir);
  EXPECT_EQ(absent.exitCode, 1);
  EXPECT_NE(absent.err.find("TCGAME_VIDEO=none"), std::string::npos) << absent.err;
}

// An X display that does not answer: one line naming it, nothing of SDL's or the system
// libraries' own before it, and no settings file left behind by the run that could not start.
TEST(Manners, ADisplayThatDoesNotAnswerIsNamedAndNothingIsWritten) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  const std::string settings = dir + "/config/tcgame/tcgame.toml";
  const ProgramResult r = runProgram(
      TCGAME_BINARY, {},
      soundToFile(dir, {{"DISPLAY", ":4711"}, {"XDG_CONFIG_HOME", dir + "/config"}, {"TCGAME_CONFIG", ""},
                        {"TCGAME_STOP_AT", "100"}}),
      dir);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(lineCount(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("the X display \":4711\" (DISPLAY)"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.rfind("tcgame: ", 0), 0u) << r.err;
  EXPECT_FALSE(std::filesystem::exists(settings)) << "a run that could not start wrote the settings file";
}

}  // namespace
