// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's state: its units in a fixed order, after the configuration it must match.
#include "machine/machine_state.h"

#include "machine/machine_config.h"

void machineVisitState(StateStream& stream) {
  stream.expect(static_cast<uint8_t>(machineConfig.egaAdapter ? 1 : 0));
  stream.expect(static_cast<uint32_t>(machineConfig.retracesPerSecond));
  vgaVisitState(stream);
  pitVisitState(stream);
  interruptsVisitState(stream);
  keyboardControllerVisitState(stream);
  biosVisitState(stream);
  clockVisitState(stream);
}
