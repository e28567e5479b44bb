// SPDX-License-Identifier: GPL-2.0-or-later
// The machine every fuzz target runs on: one private working directory per process (in /dev/shm
// when the system has it, since every input is written there as a file) holding the
// data set built into the program (so the game reads files by name as it always does, with the
// built-in set switched off and only that directory seen), the machine headless on the virtual
// clock, and helpers to put an input where the game will read it and to reset the game per input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Once per process: makes and enters the working directory, writes the built-in data set's
// files into it and switches the built-in set off. Later calls do nothing.
void fuzzStartMachine();
// The machine as at power-on: headless, virtual time 0, no key script, BIOS vectors.
void fuzzResetMachine(bool ega = false);
// The machine reset, then the program's own start-up (tables, handlers, sprite banks, font,
// "best", stars) and the start settings from "cfg", with the one random generator at its start.
void fuzzResetGame(bool ega = false);
// The parse harnesses' machine: fuzzResetGame on the first call only (start-up once per
// process); later calls only put the random generator back at its start.
void fuzzStartGameOnce();
// The play harnesses' start: the game as `prepare` left a fresh one (fuzzResetGame, then for
// instance a mission loaded and its mission screen played), kept as a snapshot of the run's
// state once per process and key; every later call with that key loads the snapshot (a few
// microseconds) instead of starting up and playing the screens again. The best times (which a
// run keeps through a load) are put back as that start-up read them.
void fuzzStartFromSnapshot(int key, void (*prepare)(int key), bool ega = false);
// The snapshot of that key (fuzzStartFromSnapshot must have made it).
const std::vector<uint8_t>& fuzzSnapshot(int key);
// Writes an input as the named file of the working directory (replacing it).
void fuzzWriteFile(const std::string& name, const uint8_t* data, size_t size);
// Puts the built-in data set's file of that name back into the working directory.
void fuzzRestoreFile(const std::string& name);
// True when tag occurs within the part of the input the game reads into its file buffer.
bool fuzzFileHolds(const uint8_t* data, size_t size, const char* tag);
// The make of scanCode delivered retraces from now and its break hold retraces later (with the
// game's keyboard handler installed, keyBits holds the key in between).
void fuzzPressKeyIn(uint64_t retraces, uint8_t scanCode, uint64_t hold = 1);
// A small deterministic stream of numbers seeded from the input, for keys and positions.
class FuzzStream {
 public:
  FuzzStream(const uint8_t* data, size_t size);
  uint32_t next();

 private:
  uint32_t state_;
};
// True for about one input in n, chosen by the input's bytes (so an input always alike): the
// loader harnesses also draw or show what they loaded for those, and the other inputs cost the
// load alone.
bool fuzzOneIn(const uint8_t* data, size_t size, uint32_t n);
// Ends the process as a fault when a property of the game's state does not hold.
void fuzzCheck(bool holds, const char* what);
