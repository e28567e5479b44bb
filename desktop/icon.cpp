// SPDX-License-Identifier: GPL-2.0-or-later
// The ship icon, decoded from the built-in sprite bank at run time.
#include "desktop/icon.h"

#include <algorithm>
#include <cstring>


namespace {

// Upper limit for the enlarged longer side, unless the sprite is already bigger, when the factor
// stays 1.
constexpr int kIconTarget = 64;

// Low byte first; the caller must make sure that at + 1 lies inside b.
uint16_t word(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

// The 48 bytes after the "CMAP" tag and its 4-byte length.
const uint8_t* findMissionPalette(const uint8_t* file, size_t size) {
  // The bound is a sum because size - 56 would wrap round for a shorter file.
  for (size_t i = 0; i + 8 + 48 <= size; ++i)
    if (std::memcmp(file + i, "CMAP", 4) == 0) return file + i + 8;
  return nullptr;
}

bool decodeShipIcon(const std::vector<uint8_t>& bank, const uint8_t* palette, IconPicture& icon) {
  // Six bytes cover the three words read below, at 0, 2 and 4.
  if (bank.size() < 6) return false;
  // The data follows the 4-byte header and one 2-byte offset per sprite: with 3 sprites it starts
  // at 10.
  const size_t count = word(bank, 0), dataSize = word(bank, 2), data = 4 + 2 * count;
  if (count == 0 || data + dataSize > bank.size()) return false;
  const size_t record = data + word(bank, 4);
  if (record + 2 > data + dataSize) return false;
  const int height = bank[record], width = bank[record + 1];
  const size_t plane = static_cast<size_t>(height) * static_cast<size_t>(width);
  // Two size bytes, then five bit planes: the mask and four of colour.
  if (plane == 0 || record + 2 + 5 * plane > data + dataSize) return false;
  const int pixelsWide = 8 * width;
  const int factor = std::max(1, kIconTarget / std::max(pixelsWide, height));
  // Every check is behind us, so a false return leaves icon untouched. A 32x20 sprite gets factor
  // 2, size 64 and top 12.
  icon.size = std::max(pixelsWide, height) * factor;
  icon.argb.assign(static_cast<size_t>(icon.size) * static_cast<size_t>(icon.size), 0);
  const int left = (icon.size - pixelsWide * factor) / 2, top = (icon.size - height * factor) / 2;
  const uint8_t* planes = bank.data() + record + 2;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < pixelsWide; ++c) {
      const size_t byte = static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c / 8);
      // Bit 7 is the leftmost pixel of its byte.
      auto bit = [&](int p) { return (planes[static_cast<size_t>(p) * plane + byte] >> (7 - c % 8)) & 1; };
      if (bit(0) == 0) continue;
      // Plane 1 gives the lowest bit: planes 1 and 3 set make colour 5, at palette byte 15.
      const int colour = bit(1) | bit(2) << 1 | bit(3) << 2 | bit(4) << 3;
      const uint8_t* rgb = palette + 3 * colour;
      const uint32_t argb = 0xFF000000u | static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
      for (int y = 0; y < factor; ++y) {
        uint32_t* row = icon.argb.data() + static_cast<size_t>(top + r * factor + y) * static_cast<size_t>(icon.size);
        std::fill_n(row + left + c * factor, factor, argb);
      }
    }
  }
  return true;
}
