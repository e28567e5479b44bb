// SPDX-License-Identifier: GPL-2.0-or-later
// System services over what the host installed (dos/services.h): whole-file reads into memory,
// atomic replacement on close, console lines, the command line, waits and exit.
#include "dos/system.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dos/services.h"
#include "machine/clock.h"
#include "machine/console.h"

namespace {

bool readNothing(const std::string&, std::vector<uint8_t>&, uint64_t*) { return false; }
bool writeNothing(const std::string&, const std::vector<uint8_t>&) { return false; }
int noArguments() { return 0; }
std::string noArgument(int) { return ""; }
void exitAtOnce(int code) { std::exit(code); }
bool noTrace() { return false; }
void dropLine(const std::string&) {}
void dropKeyBits(uint8_t) {}

SystemServices installed = {readNothing, writeNothing, noArguments, noArgument,
                            exitAtOnce,  noTrace,      dropLine,    dropKeyBits};
void (*orderlyEnd)() = nullptr;

}  // namespace

void installSystemServices(const SystemServices& services) { installed = services; }
const SystemServices& systemServices() { return installed; }

GameFile openForReading(const std::string& name) {
  GameFile file;
  file.name = name;
  uint64_t size = 0;
  file.open = installed.readDataFile(name, file.bytes, &size);
  file.size = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
  return file;
}

uint32_t fileSize(const GameFile& file) { return file.writing ? static_cast<uint32_t>(file.bytes.size()) : file.size; }

// Reads from the bytes the host supplied: the file up to the most its loader uses.
uint32_t readFile(GameFile& file, void* buffer, uint32_t n) {
  const uint32_t size = static_cast<uint32_t>(file.bytes.size());
  const uint32_t count = file.position >= size ? 0 : std::min(n, size - file.position);
  if (count > 0) std::memcpy(buffer, file.bytes.data() + file.position, count);
  file.position += count;
  return count;
}

void seekFile(GameFile& file, uint32_t position) { file.position = position; }

// A file that failed to open holds no bytes, so its end is reached at once.
bool endOfFile(const GameFile& file) { return file.position >= file.bytes.size(); }

GameFile createFile(const std::string& name) {
  GameFile file;
  file.name = name;
  file.open = true;
  file.writing = true;
  return file;
}

void writeFile(GameFile& file, const void* buffer, uint32_t n) {
  if (!file.writing) return;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  file.bytes.insert(file.bytes.end(), bytes, bytes + n);
}

bool closeFile(GameFile& file) {
  bool stored = true;
  if (file.writing && file.open) stored = installed.writeDataFile(file.name, file.bytes);
  file.open = false;
  file.writing = false;
  return stored;
}

void consoleLine(const std::string& text) { printConsoleLine(text); }
int argumentCount() { return installed.argumentCount(); }
std::string argument(int index) { return installed.argument(index); }
void waitMilliseconds(uint32_t ms) { machineWaitMs(ms); }
void idle() { machineYield(); }
[[noreturn]] void exitProgram(int code) {
  installed.exit(code);
  std::exit(code);  // an exit service always ends the process; this only keeps the promise
}

void setOrderlyEnd(void (*end)()) { orderlyEnd = end; }
void runOrderlyEnd() {
  if (orderlyEnd != nullptr) orderlyEnd();
}

bool traceEnabled() { return installed.traceEnabled(); }
void writeTraceLine(const std::string& line) { installed.traceLine(line); }
void recordKeyBits(uint8_t keys) { installed.recordKeyBits(keys); }
