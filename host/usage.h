// SPDX-License-Identifier: GPL-2.0-or-later
// The program's answers to --help (-h) and --version, which come before the game's own command
// line: the game takes at most one letter, and any other argument is the game's to refuse.
#pragma once

// True when argv is exactly one of --help, -h or --version: the answer is then on standard output
// and exitCode says how writing it went (0, or 1 when standard output could not take it).
bool hostAnswersInformationRequest(int argc, char** argv, int& exitCode);
