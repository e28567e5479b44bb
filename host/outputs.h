// SPDX-License-Identifier: GPL-2.0-or-later
// The run's outputs (trace, key record, captures, WAV file) never overwrite its inputs or each
// other: an output that is the same file as "best", a data file of the run, the settings file,
// the key script or another output (device and inode through symbolic links; for a file not
// made yet, the place it would be made) is refused before anything is written.
#pragma once
#include <string>
#include <vector>

// A file of the run and what it is, for messages: "best", "the data file ./mapl1", "TCGAME_TRACE".
struct RunFile {
  std::string what;
  std::string path;
};

// Remembers the inputs of this run to protect: the data files of the current directory, "best"
// where it lives, and the files given (settings file, key script; empty paths are left out).
void protectRunInputs(const std::vector<RunFile>& more);
// Checks the outputs named (empty paths are left out) against the inputs and each other, and
// remembers them; false with one line on stderr ("VARIABLE: ... is the same file as ...") when
// one clashes.
bool claimRunOutputs(const std::vector<RunFile>& outputs);
// What the file at path already is among the inputs and outputs ("" when none): for an output
// made during the run, such as a capture.
std::string runFileAt(const std::string& path);
