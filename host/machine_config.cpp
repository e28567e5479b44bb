// The machine's build for this run.
#include "host/machine_config.h"

MachineConfig machineConfig;
