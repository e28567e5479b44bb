// Helpers for the screens' tests: a planar page to draw on, pixel access to display memory, a
// temporary current directory with small data files, and counts of shown pages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Mode 0Dh set, drawPage 0, the built-in data set off (files come only from the current directory).
void resetScreensMachine();

// The colour of pixel (x, line) of the page at display offset base, read straight from the planes.
uint8_t pixelAt(uint16_t base, int x, int line);
// Fills lines first..last of the page at base with one colour, straight into the planes.
void fillLines(uint16_t base, int first, int last, uint8_t colour);

// Runs a test in a fresh temporary directory and goes back to the old one afterwards.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::string path_;
  std::string previous_;
};
