// SPDX-License-Identifier: GPL-2.0-or-later
// The in-process machine for tests.
#include "tests/support/machine_fixture.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "host/host.h"
#include "machine/bios.h"
#include "machine/vga.h"

void resetMachineForTest(bool ega) {
  hostSettings = HostSettings{};
  hostSettings.headless = true;
  hostSettings.virtualClock = true;
  hostSettings.builtinData = false;
  hostSettings.egaAdapter = ega;
  hostResetMachine();
  biosSetVideoMode(0x0D);
}

uint8_t planarPixel(uint16_t lineStart, int x) {
  const uint16_t offset = static_cast<uint16_t>(lineStart + x / 8);
  const int bit = 7 - x % 8;
  uint8_t colour = 0;
  for (int p = 0; p < 4; ++p) colour |= static_cast<uint8_t>(((vga.planes[p][offset] >> bit) & 1) << p);
  return colour;
}

void setPlanarPixel(uint16_t lineStart, int x, uint8_t colour) {
  const uint16_t offset = static_cast<uint16_t>(lineStart + x / 8);
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  for (int p = 0; p < 4; ++p) {
    if ((colour >> p) & 1) vga.planes[p][offset] |= bit;
    else vga.planes[p][offset] &= static_cast<uint8_t>(~bit);
  }
}

MachineTempDir::MachineTempDir() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/tcgame-host-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) throw std::runtime_error("getcwd failed");
  previous_ = cwd;
  if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

MachineTempDir::~MachineTempDir() {
  if (chdir(previous_.c_str()) != 0) std::perror("chdir back");
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  for (const auto& e : std::filesystem::recursive_directory_iterator(path_, ignored))
    if (e.is_directory(ignored))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
  std::filesystem::remove_all(path_, ignored);
}

void MachineTempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string machineReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
