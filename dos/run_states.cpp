// SPDX-License-Identifier: GPL-2.0-or-later
// The run-state service, with a default that never takes or loads a state.
#include "dos/run_states.h"

namespace {

const std::vector<uint8_t>* goOn(const RunMoment&) { return nullptr; }
void noNote(const RunMoment&) {}

RunStateServices installed = {goOn, goOn, noNote};

}  // namespace

void installRunStateServices(const RunStateServices& services) { installed = services; }
const RunStateServices& runStateServices() { return installed; }
