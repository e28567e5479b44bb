// SPDX-License-Identifier: GPL-2.0-or-later
// The run's state as one value: every global of the game, listed once in gameGlobals(), and the
// machine core's state (machine/machine_state.h), plus where in the game the moment is. A state
// is taken and put back only at a moment of play (the top of a frame of the mission loop or of
// the pause screen's steady panel); loading one unwinds with RunStateLoaded to the main body,
// which enters that loop again at the top of the saved frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/state_stream.h"

// Where a state was taken: the loop the main body enters again.
enum class ResumePoint : uint8_t { kNone, kPlayFrame, kPauseFrame };

// How a global of the game takes part in the state.
enum class Keep : uint8_t {
  kState,     // in the state: what it holds decides what the game does next
  kRun,       // kept through a load: the run's own bookkeeping and the player's records
  kStartUp,   // set at start-up from the data files and the command line; the same at every moment
  kScratch,   // written before every read, within one step
  kConstant,  // never written (a table of texts whose pointers need relocation)
  kView,      // another name for part of a global listed here
};

struct GameGlobal {
  const char* name;  // as the linker lists it
  Keep keep;
  void* address;                     // kState: the bytes, copied as they lie (integers only)
  size_t size;
  void (*visit)(StateStream& stream);  // kState globals that are not plain integers
  // kState bytes whose every writer counts its writes here: a state taken over the last one
  // copies them only when the count moved since (nullptr: copied at every take).
  uint32_t* writes;
};

const std::vector<GameGlobal>& gameGlobals();

// The whole state now, and whether a state would load (layout and ranges; nothing changes).
void takeRunState(std::vector<uint8_t>& state);
// The state now written over the one this buffer got from the last call (one buffer only: the
// one the rewind history takes every frame from): only what changed since is copied.
void takeRunStateOver(std::vector<uint8_t>& state);
// The same for a harness that drives the game's steps itself: taken as at the moment `where`.
void takeRunStateAt(ResumePoint where, std::vector<uint8_t>& state);
bool checkRunState(const std::vector<uint8_t>& state);
// Loads a state that checkRunState accepted; returns where to resume (kNone if it did not load).
ResumePoint loadRunState(const std::vector<uint8_t>& state);

// Thrown by a moment that loaded a state; the main body catches it and resumes at `at`.
struct RunStateLoaded {
  ResumePoint at;
};

// A moment of play: asks the host whether to go on, and loads what it hands back (throwing
// RunStateLoaded).
void runStateMoment(ResumePoint where);
// After start-up: the state the run starts from, loaded, or kNone.
ResumePoint runStateAtStart();

// Set when a state was loaded or time rewound in the mission being played (cleared when a mission
// starts): such a mission records no best time.
extern bool missionTimeTouched;
