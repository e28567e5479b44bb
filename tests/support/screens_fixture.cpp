// Helpers for the screens' tests.
#include "tests/support/screens_fixture.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "gfx/display.h"
#include "host/bios.h"
#include "host/host.h"
#include "host/vga.h"
#include "tests/support/program_run.h"

void resetScreensMachine() {
  hostSettings.headless = true;
  hostSettings.virtualClock = true;
  hostSettings.builtinData = false;
  biosSetVideoMode(0x0D);
  drawPage = 0;
}

uint8_t pixelAt(uint16_t base, int x, int line) {
  const uint16_t offset = static_cast<uint16_t>(base + 40 * line + x / 8);
  const int bit = 7 - x % 8;
  uint8_t colour = 0;
  for (int p = 0; p < 4; ++p) colour |= static_cast<uint8_t>(((vga.planes[p][offset] >> bit) & 1) << p);
  return colour;
}

void fillLines(uint16_t base, int first, int last, uint8_t colour) {
  for (int line = first; line <= last; ++line)
    for (int c = 0; c < 40; ++c)
      for (int p = 0; p < 4; ++p)
        vga.planes[p][static_cast<uint16_t>(base + 40 * line + c)] = ((colour >> p) & 1) ? 0xFF : 0x00;
}

ScopedTempDir::ScopedTempDir() : path_(makeTempDir()) {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) throw std::runtime_error("getcwd failed");
  previous_ = cwd;
  if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

ScopedTempDir::~ScopedTempDir() {
  if (chdir(previous_.c_str()) != 0) std::perror("chdir back");
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScopedTempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  writeBytes(path_ + "/" + name, bytes);
}
