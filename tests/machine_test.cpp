// SPDX-License-Identifier: GPL-2.0-or-later
// The machine core on its own: this program links the machine library and nothing else of the
// project, so the core stands without the game, the front-ends or the host process. It powers
// the PC on, draws through the card's ports and display memory, runs the timer and the keyboard
// controller into their interrupt handlers, and shows a page as the clock runs to its retrace.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/bios.h"
#include "machine/clock.h"
#include "machine/interrupts.h"
#include "machine/keyboard_controller.h"
#include "machine/machine_events.h"
#include "machine/pit.h"
#include "machine/ports.h"
#include "machine/vga.h"

namespace {

int timerTicks;
std::vector<uint8_t> keyboardBytes;

void countTick() { ++timerTicks; }
void takeKeyboardByte() { keyboardBytes.push_back(inPort(0x60)); }

class MachineAlone : public testing::Test {
 protected:
  void SetUp() override {
    machineResetClock();
    pitReset();
    interruptsReset();
    keyboardControllerReset();
    biosReset();
    timerTicks = 0;
    keyboardBytes.clear();
  }
};

TEST_F(MachineAlone, APixelWrittenThroughTheMapMaskShowsInItsDacColour) {
  biosSetVideoMode(0x0D);
  outPortWord(0x3C4, 0x0402);  // map mask: plane 2 only (colour 4)
  videoWrite(0, 0x80);         // the leftmost pixel of the first row
  std::vector<uint32_t> rgb(320 * 200);
  vgaScanOut(rgb.data());
  EXPECT_NE(rgb[0], 0u) << "colour 4 is not black";
  EXPECT_EQ(rgb[1], 0u);
  EXPECT_EQ(rgb[320], 0u);
}

TEST_F(MachineAlone, TheTimerRaisesInterrupt8AtItsRateAsTimeRuns) {
  setInterruptVector(8, countTick);
  machineAdvanceTo(1000000000ull);  // one second at the power-on rate of 18.2 Hz
  EXPECT_GE(timerTicks, 18);
  EXPECT_LE(timerTicks, 19);
}

TEST_F(MachineAlone, KeyboardBytesReachTheHandlerInOrderOnlyWhileInterruptsAreOn) {
  setInterruptVector(9, takeKeyboardByte);
  disableInterrupts();
  for (uint8_t b : {0xE0, 0x48, 0xE0, 0xC8}) keyboardControllerPush(b);
  machineWaitMs(10);
  EXPECT_TRUE(keyboardBytes.empty());
  enableInterrupts();
  machineWaitMs(10);
  EXPECT_EQ(keyboardBytes, (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8}));
}

struct PageWatch : MachineFrontEnd {
  PageWatch() { machineSubscribe(this); }
  ~PageWatch() override { machineUnsubscribe(this); }
  void pageShown(uint16_t start) override { shown.push_back(start); }
  void pageWaitEnded() override { retraceAtWaitEnd = retraceCount(); }
  std::vector<uint16_t> shown;
  uint64_t retraceAtWaitEnd = 0;
};

TEST_F(MachineAlone, AShownPageRunsTheMachineOnToItsRetrace) {
  biosSetVideoMode(0x0D);
  PageWatch watch;
  const uint64_t before = retraceCount();
  disableInterrupts();
  outPortWord(0x3D4, 0x200C);
  outPortWord(0x3D4, 0x000D);
  EXPECT_EQ(retraceCount(), before) << "the wait is owed while interrupts are off";
  enableInterrupts();
  EXPECT_EQ(watch.shown, std::vector<uint16_t>{0x2000});
  EXPECT_EQ(vgaStartAddress(), 0x2000);
  EXPECT_EQ(retraceCount(), before + 1);
  EXPECT_EQ(watch.retraceAtWaitEnd, before + 1);
}

}  // namespace
