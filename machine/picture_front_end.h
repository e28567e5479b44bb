// SPDX-License-Identifier: GPL-2.0-or-later
// The front-end that puts the machine's picture on a screen, for the desktop window and for the
// web page alike: at every retrace the shown page is scanned out and handed to present; when the
// machine asks for input, pump runs.
#pragma once
#include <cstdint>

#include "machine/machine_events.h"

class PictureFrontEnd : public MachineFrontEnd {
 public:
  PictureFrontEnd(void (*present)(const uint32_t* rgb), void (*pump)()) : present_(present), pump_(pump) {}
  void retraceStarted(uint64_t number) override;
  void pumpInput() override { pump_(); }

 private:
  void (*present_)(const uint32_t* rgb);
  void (*pump_)();
  uint32_t scanOut_[320 * 200];
};
