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

void printErrorLine(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fputc('\n', stderr);
}

void reportOutputFailure(const std::string& line) {
  printErrorLine(line);
  outputFailed = true;
}

bool anyOutputFailed() { return outputFailed; }
void clearOutputFailure() { outputFailed = false; }
