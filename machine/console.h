// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's console: lines of text for the user. The game's own console lines go to
// standard output, notes and error messages to standard error. Any layer may write them, and an
// output of the run (trace, record, capture, WAV) that fails reports it here.
#pragma once
#include <string>

void printConsoleLine(const std::string& text);
void printErrorLine(const std::string& text);  // control bytes (NUL, ESC, ...) shown as \xNN
// An output of the run could not be written: prints the line, and the run ends with exit code 1
// (hostExit asks anyOutputFailed; a machine reset clears it).
void reportOutputFailure(const std::string& line);
bool anyOutputFailed();
void clearOutputFailure();
