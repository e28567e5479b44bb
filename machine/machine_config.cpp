// The machine's build for this run.
#include "machine/machine_config.h"

MachineConfig machineConfig;
