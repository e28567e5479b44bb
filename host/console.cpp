// Console lines on standard output (flushed at once, so they interleave with a pipe's reader)
// and messages on standard error.
#include "host/console.h"

#include <cstdio>

namespace {
bool outputFailed;  // an output of the run could not be written whole: the run ends with code 1
}  // namespace

void hostConsoleLine(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void hostErrorLine(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fputc('\n', stderr);
}

void hostReportOutputFailure(const std::string& line) {
  hostErrorLine(line);
  outputFailed = true;
}

bool hostOutputFailed() { return outputFailed; }
void hostClearOutputFailure() { outputFailed = false; }
