// SPDX-License-Identifier: GPL-2.0-or-later
// Every test program's game code reaches the host's files and side channels, as the program's
// does once it has started, whether or not a test resets the machine first.
#include "host/host.h"

namespace {

struct InstallHostServices {
  InstallHostServices() { hostInstallSystemServices(); }
} installHostServices;

}  // namespace
