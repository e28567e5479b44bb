// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's build for this run.
#include "machine/machine_config.h"

MachineConfig machineConfig;
