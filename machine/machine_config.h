// SPDX-License-Identifier: GPL-2.0-or-later
// How the machine is built for a run: what the host process sets from its settings before it
// powers the machine on. The machine core reads it; nothing in the core writes it.
#pragma once
#include <cstdint>

struct MachineConfig {
  uint32_t retracesPerSecond = 70;  // the display's refresh rate (TCGAME_HZ)
  bool egaAdapter = false;          // an EGA instead of a VGA (TCGAME_ADAPTER=ega)
};

extern MachineConfig machineConfig;
