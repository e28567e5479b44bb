// Host process (first cut: settings, console, trace).
#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

HostSettings hostSettings;

namespace {
int argCount;
char** args;
std::ofstream trace;
void (*shutdownHandler)();
}  // namespace

bool hostStart(int argc, char** argv) {
  argCount = argc - 1;
  args = argv;
  if (const char* v = std::getenv("TCGAME_VIDEO")) hostSettings.headless = std::string(v) == "none";
  if (const char* v = std::getenv("TCGAME_TRACE")) {
    hostSettings.traceFile = v;
    trace.open(v);
  }
  if (const char* v = std::getenv("TCGAME_ADAPTER")) hostSettings.egaAdapter = std::string(v) == "ega";
  return true;
}

[[noreturn]] void hostExit(int code) {
  trace.close();
  std::fflush(stdout);
  std::exit(code);
}

void hostSetShutdownHandler(void (*handler)()) { shutdownHandler = handler; }
int hostArgumentCount() { return argCount; }
std::string hostArgument(int index) { return index >= 1 && index <= argCount ? args[index] : ""; }
void hostConsoleLine(const std::string& text) { std::cout << text << '\n'; }
void hostErrorLine(const std::string& text) { std::cerr << text << '\n'; }
bool hostTraceEnabled() { return trace.is_open(); }
void hostTraceLine(const std::string& line) { trace << line << '\n'; }
void hostRecordKeyBits(uint8_t) {}
