// SPDX-License-Identifier: GPL-2.0-or-later
// Save states, rewind and resume for the player (dos/run_states.h is what the game offers):
// F5 saves the selected slot, F9 loads it, 1..9 select a slot and 0 the quick slot; holding
// Backspace runs time backwards frame by frame at one to four times speed, silently. Each slot
// is a file under $XDG_DATA_HOME/tcgame/states/ (host/state_file.h) with a PNG of the moment
// beside it; a run may start from a state file (TCGAME_STATE). Key scripts and the window press
// these keys through saveStatesKey.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_keys.h"


// A host key pressed or released (acted on at the next moment of play).
void saveStatesKey(HostKey key, bool down);
// Installs the run-state service; rewind keeps history when `rewind` (a window, or a key
// script that rewinds). startFile: TCGAME_STATE, the state the run starts from ("" for none).
void saveStatesStart(bool rewind, const std::string& startFile);
// Where the slots' files are, and the file of a slot (0 the quick slot).
std::string saveStatesDirectory();
std::string saveStatePath(int slot);

// The newest moment of play as a save-state file (the browser keeps it when the page is hidden);
// false when the run is not in play (no moment within the last second).
bool saveStatesResumeFile(std::vector<uint8_t>& file);
// Whether a save writes the PNG of its moment beside its file (the browser keeps its own).
void saveStatesSetPictures(bool write);

// The rewind history's use, for the bench: frames held and bytes.
size_t rewindFrames();
size_t rewindBytes();
// The memory the rewind history may use.
constexpr size_t kRewindBudget = 64u << 20;
