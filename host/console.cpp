// Console lines on standard output (flushed at once, so they interleave with a pipe's reader)
// and messages on standard error.
#include "host/console.h"

#include <cstdio>

void hostConsoleLine(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void hostErrorLine(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fputc('\n', stderr);
}
