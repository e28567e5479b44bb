// SPDX-License-Identifier: GPL-2.0-or-later
// Display memory operations: the window copy through the latches and its bulk path, page flips,
// clears and the retrace wait.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gfx/display.h"
#include "machine/clock.h"
#include "machine/vga.h"
#include "machine/vga_bulk.h"
#include "tests/support/machine_fixture.h"

namespace {

// A fixed seed gives the same bytes on each run, so a failure can be reproduced. Only plane memory
// is filled; latches and registers keep their values, which is why the tests reset the machine
// first.
void fillPlanesWithNoise(uint32_t seed) {
  std::mt19937 rng(seed);
  for (auto& plane : vga.planes)
    for (auto& byte : plane) byte = static_cast<uint8_t>(rng());
}

// One copy of count bytes. Offsets are 16 bits wide, so source or target plus count may pass 65535
// and go on from 0.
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
  // Static because the card's state includes four 64 KiB planes, too much to put on the stack.
  static VgaState expected;
  expected = vga;
  std::swap(expected, vga);
  // Ascending order matters when the ranges overlap. With source 100 and target 140, step 40 reads
  // offset 140, which step 0 has already overwritten, so the first 40 bytes repeat through the
  // target. A bulk path that behaved like memmove would fail here.
  for (uint16_t i = 0; i < c.count; ++i) {
    (void)videoRead(static_cast<uint16_t>(c.source + i));
    // In write mode 1 the card stores the latches filled by the read and ignores the 0. In write
    // mode 0 the 0 itself is the data, so that case tells a real latch copy from a plain store.
    videoWrite(static_cast<uint16_t>(c.target + i), 0);
  }
  // The byte-by-byte result moves into expected, and vga gets back the prepared state, so the bulk
  // copy starts from the same planes and latches.
  std::swap(expected, vga);
  videoCopyThroughLatches(c.source, c.target, c.count);
  EXPECT_EQ(std::memcmp(vga.planes, expected.planes, sizeof vga.planes), 0);
  EXPECT_EQ(std::memcmp(vga.latch, expected.latch, sizeof vga.latch), 0);
}

// In the WrapsAt64K case the source passes 65535 after 2536 bytes and continues at 0, where the
// copy has already written, so wrapping and overlap are tested together.
INSTANTIATE_TEST_SUITE_P(
    Copies, BulkCopy,
    testing::Values(CopyCase{"PlayWindow", 0x0D, 0x0F, 0x01, 57000, 8000, 6000},
                    CopyCase{"SomePlanes", 0x0D, 0x05, 0x01, 20000, 0, 6000},
                    CopyCase{"OverlapForward", 0x0D, 0x0F, 0x01, 100, 140, 6000},
                    CopyCase{"OverlapBackward", 0x0D, 0x0F, 0x01, 140, 100, 6000},
                    CopyCase{"WrapsAt64K", 0x0D, 0x0F, 0x01, 63000, 0, 6000},
                    CopyCase{"WriteModeZero", 0x0D, 0x0F, 0x00, 30000, 2000, 600},
                    CopyCase{"ChainFour", 0x13, 0x0F, 0x01, 30000, 2000, 600}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// One card setup and one area of memory, used by BulkRuns both as a straight run and as a block of
// rows.
struct RunCase {
  const char* name;
  uint8_t mode;
  uint8_t mapMask, gcMode, functionSelect, setReset, enableSetReset, bitMask;
  // The runs are columns * rows bytes from offset on; the blocks rows of columns bytes, stride apart.
  uint16_t offset, columns, rows, stride;
};

class BulkRuns : public testing::TestWithParam<RunCase> {
 protected:
  // A block's source rows lie further apart than its width, as a sprite's rows do.
  static uint32_t sourceStride(const RunCase& c) { return c.columns + 3u; }

  // Each run or block, done once in bulk and once a byte at a time from the same card, must
  // leave the planes, latches and graphics controller alike.
  template <typename Bulk, typename OneByte>
  void expectSame(const char* run, Bulk bulk, OneByte oneByte, bool block) {
    // A run is recast as a single row of columns * rows bytes, so the loop below serves both
    // shapes. WrapsAt64K becomes 140 bytes from 65500: 36 up to 65535, then 104 from 0. With one
    // row, the stride of 0 has no effect.
    RunCase c = GetParam();
    if (!block) c = {c.name, c.mode, c.mapMask, c.gcMode, c.functionSelect, c.setReset, c.enableSetReset, c.bitMask,
                     c.offset, static_cast<uint16_t>(c.columns * c.rows), 1, 0};
    resetMachineForTest();
    fillPlanesWithNoise(5);
    vga.mode = c.mode;
    // The latches start at 0x5A, 0x82, 0xAA and 0xD2. Plain writes and fills do no read first, so
    // these values reach the result, and differing ones show up a mix-up between planes.
    for (int p = 0; p < 4; ++p) vga.latch[p] = static_cast<uint8_t>(0x5A + 40 * p);
    setMapMask(c.mapMask);
    setGraphicsRegister(5, c.gcMode);
    setGraphicsRegister(3, c.functionSelect);
    setGraphicsRegister(0, c.setReset);
    setGraphicsRegister(1, c.enableSetReset);
    setGraphicsRegister(8, c.bitMask);
    setGraphicsRegister(7, 0x0F);
    static VgaState expected;
    expected = vga;
    std::swap(expected, vga);
    // The sum is formed in 32 bits and then cut to 16, which gives the wrap at 64 KiB. The second
    // argument is the index into the source bytes, whose rows have their own stride.
    for (uint32_t r = 0; r < c.rows; ++r)
      for (uint32_t i = 0; i < c.columns; ++i)
        oneByte(static_cast<uint16_t>(c.offset + r * c.stride + i), r * sourceStride(c) + i);
    std::swap(expected, vga);
    bulk();
    EXPECT_EQ(std::memcmp(vga.planes, expected.planes, sizeof vga.planes), 0) << run;
    EXPECT_EQ(std::memcmp(vga.latch, expected.latch, sizeof vga.latch), 0) << run;
    // The masks run sets register 8 for each byte, so the bulk path must end with the same mask
    // and selected index. In the Empty case the loop does nothing, and the mask must still be
    // 0x12.
    EXPECT_EQ(vga.bitMask, expected.bitMask) << run;
    EXPECT_EQ(vga.gcIndex, expected.gcIndex) << run;
  }
};

TEST_P(BulkRuns, EqualTheByteByByteAccesses) {
  const RunCase& c = GetParam();
  const uint16_t count = static_cast<uint16_t>(c.columns * c.rows);
  const VideoBlock block{c.offset, c.columns, c.rows, c.stride};
  const auto stride = static_cast<uint16_t>(sourceStride(c));
  // Sized for the padded block rows, which also covers a run, since a run reads only columns *
  // rows bytes from the start.
  std::vector<uint8_t> values(stride * c.rows + 1u);
  std::mt19937 rng(9);
  for (auto& v : values) v = static_cast<uint8_t>(rng());
  const uint8_t* bytes = values.data();
  expectSame(
      "write", [&] { videoWriteRun(c.offset, bytes, count); }, [&](uint16_t at, uint32_t k) { videoWrite(at, bytes[k]); },
      false);
  expectSame(
      "fill", [&] { videoFillRun(c.offset, 0xA7, count); }, [&](uint16_t at, uint32_t) { videoWrite(at, 0xA7); }, false);
  // The read before each write loads the latches with what is there now. In BytesComeTwice the
  // rows are 30 bytes wide but 20 apart, so the last 10 bytes of a row are merged again by the
  // next one and must show the first result.
  expectSame(
      "merge", [&] { videoMergeBlock(block, bytes, stride); },
      [&](uint16_t at, uint32_t k) {
        (void)videoRead(at);
        videoWrite(at, bytes[k]);
      },
      true);
  expectSame(
      "masks", [&] { videoMergeBlockThroughMasks(block, bytes, stride, 0x3C); },
      [&](uint16_t at, uint32_t k) {
        // The mask has to be set before the write. In write mode 0, set bits take the new data and
        // clear bits keep the latched pixels.
        setGraphicsRegister(8, bytes[k]);
        (void)videoRead(at);
        videoWrite(at, 0x3C);
      },
      true);
}

// The blitters' settings (set/reset through the mask, OR one plane at a time), the clears, the
// pictures' plain stores, and the other write modes, operations and rotations; runs that wrap at
// 64 KiB, blocks whose rows overlap; the 256-colour mode.
INSTANTIATE_TEST_SUITE_P(
    WriteModes, BulkRuns,
    testing::Values(RunCase{"MaskPass", 0x0D, 0x0F, 0x00, 0x00, 0x00, 0x0F, 0xFF, 20000, 4, 32, 40},
                    RunCase{"ColourPass", 0x0D, 0x04, 0x08, 0x10, 0x00, 0x00, 0xFF, 8000, 3, 16, 40},
                    RunCase{"ClearWithSetReset", 0x0D, 0x0F, 0x00, 0x00, 0x00, 0x0F, 0xFF, 8000, 40, 1200, 40},
                    RunCase{"PlainStoreWraps", 0x0D, 0x05, 0x00, 0x00, 0x0F, 0x02, 0xFF, 65000, 40, 20, 40},
                    RunCase{"LatchCopy", 0x0D, 0x0B, 0x01, 0x18, 0x05, 0x0A, 0x3C, 100, 30, 10, 40},
                    RunCase{"AndRotated", 0x0D, 0x0F, 0x00, 0x0B, 0x09, 0x06, 0x5A, 3000, 30, 10, 41},
                    RunCase{"XorSomePlanes", 0x0D, 0x09, 0x00, 0x1A, 0x0C, 0x03, 0xF0, 3000, 30, 10, 40},
                    RunCase{"WriteModeTwo", 0x0D, 0x0F, 0x02, 0x08, 0x00, 0x00, 0x81, 3000, 30, 10, 40},
                    RunCase{"WriteModeThree", 0x0D, 0x07, 0x03, 0x13, 0x0E, 0x00, 0xC3, 3000, 30, 10, 40},
                    RunCase{"WrapsAt64K", 0x0D, 0x0F, 0x00, 0x10, 0x03, 0x05, 0x7E, 65500, 7, 20, 40},
                    RunCase{"BytesComeTwice", 0x0D, 0x0F, 0x00, 0x18, 0x03, 0x05, 0x7E, 700, 30, 10, 20},
                    RunCase{"ChainFour", 0x13, 0x0F, 0x00, 0x00, 0x00, 0x00, 0xFF, 65500, 10, 10, 40},
                    RunCase{"Empty", 0x0D, 0x0F, 0x00, 0x00, 0x00, 0x0F, 0x12, 500, 0, 5, 40}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST(CopyPlayWindow, CopiesTheWindowAndRestoresWriteModeZero) {
  resetMachineForTest();
  fillPlanesWithNoise(11);
  // The copy's target is this global page, so the test puts it back to 0 at the end.
  drawPage = 8000;
  setGraphicsRegister(8, 0x0F);  // bit mask and function select do not apply in write mode 1
  setGraphicsRegister(3, 0x18);
  copyPlayWindow(57000);
  for (int p = 0; p < 4; ++p)
    EXPECT_EQ(std::memcmp(&vga.planes[p][8000], &vga.planes[p][57000], kPlayWindowBytes), 0) << p;
  EXPECT_EQ(vga.gcMode, 0x00);
  EXPECT_EQ(vga.mapMask, 0x0F);
  // Leaves the mask fully open and the function at plain replace, undoing the settings made above.
  setGraphicsRegister(8, 0xFF);
  setGraphicsRegister(3, 0x00);
  drawPage = 0;
}

TEST(ClearPlayArea, SetsSixThousandBytesToColourZeroAndNothingElse) {
  resetMachineForTest();
  fillPlanesWithNoise(3);
  // The first byte past the area, to catch a clear that runs too far.
  const uint8_t before = vga.planes[2][8000 + kPlayWindowBytes];
  clearPlayArea(8000);
  // ASSERT stops at the first wrong byte instead of reporting thousands.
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
  // 8000 is 0x1F40, so both the high and the low byte of the start address must be set, and both
  // cleared again for page 0.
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
  // Called just after a retrace has begun, this must wait for the following one, not return at
  // once because a retrace is already under way.
  waitRetrace();
  EXPECT_EQ(retraceCount(), before + 2);
}

}  // namespace
