// SPDX-License-Identifier: GPL-2.0-or-later
// System services the game takes from its operating system (what DOS was to it): files opened by name without regard
// to case (read, size, seek, end test, create, write, close), console lines, the command line,
// waits and program exit. No operation reports an error to its caller; a file that cannot be
// opened reads nothing and its end test is true at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GameFile {
  std::string name;
  std::vector<uint8_t> bytes;  // read: at most what the file's loader can use
  uint32_t size = 0;           // read: the size of the whole file
  uint32_t position = 0;
  bool open = false;
  bool writing = false;
};

GameFile openForReading(const std::string& name);
uint32_t fileSize(const GameFile& file);
// Reads up to n bytes into buffer; returns how many were read (callers may ignore it).
uint32_t readFile(GameFile& file, void* buffer, uint32_t n);
void seekFile(GameFile& file, uint32_t position);
bool endOfFile(const GameFile& file);
GameFile createFile(const std::string& name);
void writeFile(GameFile& file, const void* buffer, uint32_t n);
// Closing a file opened for writing stores it (atomically); returns false when that failed.
bool closeFile(GameFile& file);

void consoleLine(const std::string& text);
int argumentCount();
std::string argument(int index);
void waitMilliseconds(uint32_t ms);
// A busy-wait step: lets the machine run (input, time) while a loop waits for keyBits.
void idle();
[[noreturn]] void exitProgram(int code);

// The game's orderly end (handlers removed, text mode, "best" written), which a stop for a data
// file the game cannot do without runs before it exits; set once at start-up.
void setOrderlyEnd(void (*end)());
void runOrderlyEnd();

// The run's side channels (TCGAME_TRACE, TCGAME_RECORD); nothing happens when they are off.
bool traceEnabled();
void writeTraceLine(const std::string& line);
void recordKeyBits(uint8_t keys);
