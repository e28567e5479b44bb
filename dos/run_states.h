// SPDX-License-Identifier: GPL-2.0-or-later
// Save states, rewind and resume as a system service: the game offers its moments, the host
// process decides what to do with them (keep a state, write it to a file, hand back one to go
// to). The host installs the service at start; until then every moment goes on untouched.
#pragma once
#include <cstdint>
#include <vector>

// A moment of play at which the run's state can be taken and put back: the top of a frame of the
// mission loop or of the pause screen.
struct RunMoment {
  uint8_t mission;
  uint16_t frame;  // frameCount
  // The whole state of the run now (the game's globals and the machine's).
  void (*take)(std::vector<uint8_t>& state);
  // The same written over the state this one buffer got from the last such call: only what
  // changed since is copied (for a state taken at every frame).
  void (*takeOver)(std::vector<uint8_t>& state);
  // Whether a state would load: its layout is this program's and every field is in range.
  bool (*check)(const std::vector<uint8_t>& state);
};

// How the host tells the game what it wants at a moment.
struct RunStateServices {
  // At every moment: nullptr to go on, or a state to go to (checked by the host with
  // moment.check), which the game then loads, unwinding to its main body.
  const std::vector<uint8_t>* (*atMoment)(const RunMoment& moment);
  // Once after start-up: a state the run starts from (resuming a run), or nullptr.
  const std::vector<uint8_t>* (*atStart)(const RunMoment& moment);
  // The state the host handed back has been loaded: the run is now at this moment.
  void (*arrived)(const RunMoment& moment);
};

void installRunStateServices(const RunStateServices& services);
const RunStateServices& runStateServices();
