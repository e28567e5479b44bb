// System services over the host: whole-file reads into memory, atomic replacement on close,
// console lines, the command line, waits and exit.
#include "flow/system.h"

#include <algorithm>
#include <cstring>

#include "host/clock.h"
#include "host/files.h"
#include "host/host.h"

GameFile openForReading(const std::string& name) {
  GameFile file;
  file.name = name;
  uint64_t size = 0;
  file.open = hostReadDataFile(name, file.bytes, &size);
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
  if (file.writing && file.open) stored = hostWriteDataFile(file.name, file.bytes);
  file.open = false;
  file.writing = false;
  return stored;
}

void consoleLine(const std::string& text) { hostConsoleLine(text); }
int argumentCount() { return hostArgumentCount(); }
std::string argument(int index) { return hostArgument(index); }
void waitMilliseconds(uint32_t ms) { machineWaitMs(ms); }
void idle() { machineYield(); }
[[noreturn]] void exitProgram(int code) { hostExit(code); }
