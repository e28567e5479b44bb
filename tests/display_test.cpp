// Display memory operations: the window copy through the latches and its bulk path, page flips,
// clears and the retrace wait.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "gfx/display.h"
#include "host/clock.h"
#include "host/vga.h"
#include "host/vga_bulk.h"
#include "tests/support/machine_fixture.h"

namespace {

void fillPlanesWithNoise(uint32_t seed) {
  std::mt19937 rng(seed);
  for (auto& plane : vga.planes)
    for (auto& byte : plane) byte = static_cast<uint8_t>(rng());
}

struct CopyCase {
  const char* name;
  uint8_t mode;
  uint8_t mapMask;
  uint8_t gcMode;
  uint16_t source, target, count;
};

class BulkCopy : public testing::TestWithParam<CopyCase> {};

// The bulk copy must leave planes and latches exactly as the byte-by-byte accesses do.
TEST_P(BulkCopy, EqualsTheByteByByteAccesses) {
  const CopyCase& c = GetParam();
  resetMachineForTest();
  fillPlanesWithNoise(7);
  vga.mode = c.mode;
  vga.mapMask = c.mapMask;
  vga.gcMode = c.gcMode;
  static VgaState expected;
  expected = vga;
  std::swap(expected, vga);
  for (uint16_t i = 0; i < c.count; ++i) {
    (void)videoRead(static_cast<uint16_t>(c.source + i));
    videoWrite(static_cast<uint16_t>(c.target + i), 0);
  }
  std::swap(expected, vga);
  videoCopyThroughLatches(c.source, c.target, c.count);
  EXPECT_EQ(std::memcmp(vga.planes, expected.planes, sizeof vga.planes), 0);
  EXPECT_EQ(std::memcmp(vga.latch, expected.latch, sizeof vga.latch), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BulkCopy,
    testing::Values(CopyCase{"PlayWindow", 0x0D, 0x0F, 0x01, 57000, 8000, 6000},
                    CopyCase{"SomePlanes", 0x0D, 0x05, 0x01, 20000, 0, 6000},
                    CopyCase{"OverlapForward", 0x0D, 0x0F, 0x01, 100, 140, 6000},
                    CopyCase{"OverlapBackward", 0x0D, 0x0F, 0x01, 140, 100, 6000},
                    CopyCase{"WrapsAt64K", 0x0D, 0x0F, 0x01, 63000, 0, 6000},
                    CopyCase{"WriteModeZero", 0x0D, 0x0F, 0x00, 30000, 2000, 600},
                    CopyCase{"ChainFour", 0x13, 0x0F, 0x01, 30000, 2000, 600}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST(CopyPlayWindow, CopiesTheWindowAndRestoresWriteModeZero) {
  resetMachineForTest();
  fillPlanesWithNoise(11);
  drawPage = 8000;
  setGraphicsRegister(8, 0x0F);  // bit mask and function select do not apply in write mode 1
  setGraphicsRegister(3, 0x18);
  copyPlayWindow(57000);
  for (int p = 0; p < 4; ++p)
    EXPECT_EQ(std::memcmp(&vga.planes[p][8000], &vga.planes[p][57000], kPlayWindowBytes), 0) << p;
  EXPECT_EQ(vga.gcMode, 0x00);
  EXPECT_EQ(vga.mapMask, 0x0F);
  setGraphicsRegister(8, 0xFF);
  setGraphicsRegister(3, 0x00);
  drawPage = 0;
}

TEST(ClearPlayArea, SetsSixThousandBytesToColourZeroAndNothingElse) {
  resetMachineForTest();
  fillPlanesWithNoise(3);
  const uint8_t before = vga.planes[2][8000 + kPlayWindowBytes];
  clearPlayArea(8000);
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < kPlayWindowBytes; ++i) ASSERT_EQ(vga.planes[p][8000 + i], 0) << p << " " << i;
  EXPECT_EQ(vga.planes[2][8000 + kPlayWindowBytes], before);
  EXPECT_EQ(vga.enableSetReset, 0x00);
}

TEST(ShowPage, ChangesOnlyTheStartAddress) {
  resetMachineForTest();
  fillPlanesWithNoise(5);
  static uint8_t planes[4][65536];
  std::memcpy(planes, vga.planes, sizeof planes);
  showPage(8000);
  EXPECT_EQ(vgaStartAddress(), 8000);
  showPage(0);
  EXPECT_EQ(vgaStartAddress(), 0);
  EXPECT_EQ(std::memcmp(planes, vga.planes, sizeof planes), 0);
}

TEST(WaitRetrace, ReturnsAtTheStartOfTheNextRetrace) {
  resetMachineForTest();
  const uint64_t before = retraceCount();
  waitRetrace();
  EXPECT_EQ(retraceCount(), before + 1);
  waitRetrace();
  EXPECT_EQ(retraceCount(), before + 2);
}

}  // namespace
