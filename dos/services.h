// SPDX-License-Identifier: GPL-2.0-or-later
// What the operating system under the game provides: the host process installs it at start
// (hostResetMachine), so that the game's system calls (dos/system.h) reach files, the command
// line and the run's side channels without the game calling up into the host. Until it is
// installed, files read as absent, nothing is written, the command line is empty and an exit
// ends the process at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SystemServices {
  // A data file by name (any case), up to the most its loader can use; false when absent.
  bool (*readDataFile)(const std::string& name, std::vector<uint8_t>& contents, uint64_t* sizeOnDisk);
  // Replaces a file the game writes ("best") atomically; false when it was not written.
  bool (*writeDataFile)(const std::string& name, const std::vector<uint8_t>& contents);
  int (*argumentCount)();
  std::string (*argument)(int index);  // 1-based
  // Ends the process with this exit code, closing the run's outputs; never returns.
  void (*exit)(int code);
  // The run's side channels: a trace line per shown page, the keyBits of each mission frame.
  bool (*traceEnabled)();
  void (*traceLine)(const std::string& line);
  void (*recordKeyBits)(uint8_t keys);
};

void installSystemServices(const SystemServices& services);
const SystemServices& systemServices();
