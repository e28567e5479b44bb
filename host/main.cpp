// SPDX-License-Identifier: GPL-2.0-or-later
// tcgame: starts the machine, then the game's main body, which ends only through its shutdowns.
#include "dos/system.h"
#include "flow/main_loop.h"
#include "flow/startup.h"
#include "host/host.h"
#include "host/usage.h"

namespace {

// The window closed, a signal or TCGAME_STOP_AT: end as Esc at the final screen does.
void shutDownFromHost() {
  shutDownMachine();
  exitProgram(0);
}

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  if (hostAnswersInformationRequest(argc, argv, exitCode)) return exitCode;
  if (!hostStart(argc, argv)) return 1;
  hostSetShutdownHandler(shutDownFromHost);
  mainProgram();
}
