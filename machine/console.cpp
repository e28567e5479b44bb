// SPDX-License-Identifier: GPL-2.0-or-later
// Console lines on standard output (flushed at once, so they interleave with a pipe's reader)
// and messages on standard error.
#include "machine/console.h"

#include <cstdio>

namespace {
bool outputFailed;  // an output of the run could not be written whole: the run ends with code 1
}  // namespace

void printConsoleLine(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// A message shows every byte it holds: a NUL or another control byte (from a file name or a
// line of a file) is written as \xNN rather than ending the line early or moving the cursor.
void printErrorLine(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) std::fprintf(stderr, "\\x%02X", byte);
    else std::fputc(c, stderr);
  }
  std::fputc('\n', stderr);
}

void reportOutputFailure(const std::string& line) {
  printErrorLine(line);
  outputFailed = true;
}

bool anyOutputFailed() { return outputFailed; }
void clearOutputFailure() { outputFailed = false; }
