// SPDX-License-Identifier: GPL-2.0-or-later
// The host process around the machine: settings from the environment (TCGAME_*, the values in
// host/settings.h), the start of the machine and its front-ends, console lines (machine/console.h),
// the command line, shutdown, and the run's side channels (trace, key recording). Nothing here is
// part of the game's own logic. The layers are described at the top of machine/clock.h.
#pragma once
#include <cstdint>
#include <string>

#include "host/settings.h"
#include "machine/console.h"


// Reads the environment into hostSettings and starts the machine (window, audio, scripts).
// Returns false after printing a clear message when a setting or key script cannot be used.
bool hostStart(int argc, char** argv);
// Ends the process with the exit code, closing window, audio, WAV, trace and record cleanly; an
// exit code 0 becomes 1 when an output of the run (trace, record, capture, WAV) was not written.
[[noreturn]] void hostExit(int code);
// What the host calls when the run must end from outside (window closed, SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, TCGAME_STOP_AT): the game's orderly shutdown (handlers removed, text mode, "best"
// written, exit 0; 129 after SIGHUP and 131 after SIGQUIT, their usual codes).
void hostSetShutdownHandler(void (*handler)());

// The command line exactly as typed, without the program name.
int hostArgumentCount();
std::string hostArgument(int index);  // 1-based

// Side channels of headless runs; each does nothing when its setting is empty.
bool hostTraceEnabled();
void hostTraceLine(const std::string& line);
void hostRecordKeyBits(uint8_t keys);

// Host side: the game's system services (dos/services.h) reach this host's files, command line,
// exit and side channels from now on; hostResetMachine does it too.
void hostInstallSystemServices();
// Host side: the machine as at power-on (text mode, BIOS vectors, interrupts enabled, time 0,
// no key script, capture, trace or record); hostStart begins with it, and tests use it.
void hostResetMachine();
