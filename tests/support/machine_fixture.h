// SPDX-License-Identifier: GPL-2.0-or-later
// A machine for in-process tests: headless, virtual time at 0, no side files, BIOS vectors,
// interrupts enabled and mode 0Dh, plus small helpers to look at display memory.
#pragma once
#include <cstdint>
#include <string>

// Headless virtual machine at time 0 with the BIOS defaults, built-in data off and nothing
// recorded, traced, captured or scripted; mode 0Dh set; ega picks the EGA adapter.
void resetMachineForTest(bool ega = false);

// The colour (0..15) of pixel x of a mode 0Dh line starting at display offset lineStart.
uint8_t planarPixel(uint16_t lineStart, int x);
// Sets pixel x of a mode 0Dh line to colour directly in the planes.
void setPlanarPixel(uint16_t lineStart, int x, uint8_t colour);

// A temporary directory that is the current directory while the object lives.
class MachineTempDir {
 public:
  MachineTempDir();
  ~MachineTempDir();
  MachineTempDir(const MachineTempDir&) = delete;
  MachineTempDir& operator=(const MachineTempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file (name relative to the directory).
  void write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
  std::string previous_;
};

// Reads a whole file ("" when it cannot be read).
std::string machineReadFile(const std::string& path);
