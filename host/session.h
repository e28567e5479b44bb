// SPDX-License-Identifier: GPL-2.0-or-later
// The headless side channels of a run, a front-end of the machine that watches its retraces:
// key-script events delivered to the keyboard controller at their retrace, captures of the shown
// picture (TCGAME_CAPTURE), and the stop at TCGAME_STOP_AT (which asks the run to end).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/key_script.h"

// Configuration, set by hostStart (and by tests).
void sessionSetKeyScript(std::vector<KeyEvent> events);
// Retraces at which a capture is written (empty list with captures on: every retrace). The first
// picture that cannot be written (a full disk, a name where no regular file stands, one of the
// run's own files) ends the capture with one line, and the run with exit code 1.
void sessionSetCapture(const std::string& dir, std::vector<uint64_t> retraces);
// Where the script's host keys go (host/save_states.h).
void sessionSetHostKeyHandler(void (*handler)(HostKey key, bool down));
// A run resumed from a state goes on with the script's events from that retrace on.
void sessionSkipKeysBefore(uint64_t retrace);
// Whether the script presses that host key (a script that rewinds needs the rewind history).
bool sessionScriptUses(HostKey key);
// No script, no captures, and the side channels listening to the machine again.
void sessionReset();

// Writes the picture the display shows now as a 320x200 PNG; false when it cannot be written.
bool sessionWriteShownPicture(const std::string& path);
