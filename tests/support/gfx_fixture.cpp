// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for the graphics tests.
#include "tests/support/gfx_fixture.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "gfx/display.h"
#include "gfx/pictures.h"
#include "host/host.h"
#include "machine/bios.h"
#include "tests/support/program_run.h"

// Puts the emulated video card into a known state, builds sprite data in memory and models drawing
// one pixel at a time, so that results can be compared byte by byte. Live video memory and the
// Planes copies share one layout: four planes of 65536 bytes, 40 bytes a line, leftmost pixel in
// the highest bit. A pixel therefore has the same offset in both, and a snapshot can be drawn on
// by the model and then compared with another. The reset sets the host options first, then the
// video mode, then the page state and buffers.
void resetGfxMachine() {
  hostSettings.headless = true;
  hostSettings.virtualClock = true;
  hostSettings.builtinData = false;
  biosSetVideoMode(0x0D);
  drawPage = 0;
  egaMode = false;
  allocatePictureBuffer();
  allocateFileBuffer();
}

uint8_t pixelAt(uint16_t base, int x, int line) {
  const uint16_t offset = static_cast<uint16_t>(base + 40 * line + x / 8);
  const int bit = 7 - x % 8;
  uint8_t colour = 0;
  for (int p = 0; p < 4; ++p) colour |= static_cast<uint8_t>(((vga.planes[p][offset] >> bit) & 1) << p);
  return colour;
}

// Writes the planes directly, so the card's mask and mode registers play no part. Bits missing
// from the colour are cleared, which makes the old pixel irrelevant.
void setPixelAt(uint16_t base, int x, int line, uint8_t colour) {
  const uint16_t offset = static_cast<uint16_t>(base + 40 * line + x / 8);
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  for (int p = 0; p < 4; ++p) {
    if ((colour >> p) & 1) {
      vga.planes[p][offset] |= bit;
    } else {
      vga.planes[p][offset] &= static_cast<uint8_t>(~bit);
    }
  }
}

void fillPlanesWithPattern(uint32_t seed) {
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 65536; ++i) {
      // Unsigned arithmetic wraps, so a seed always gives the same pattern. Bits 16 to 23 are
      // taken because the low bits of such a generator repeat after short periods.
      seed = seed * 1103515245u + 12345u;
      vga.planes[p][i] = static_cast<uint8_t>(seed >> 16);
    }
}

Planes snapshotPlanes() {
  Planes planes(4 * 65536);
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 65536; ++i) planes[p * 65536 + i] = vga.planes[p][i];
  return planes;
}

// Both copies must be equally long, as only the first one's size bounds the loop. Plane and offset
// describe the first difference only: index 65546 is plane 1, offset 10.
PlaneDifference comparePlanes(const Planes& a, const Planes& b) {
  PlaneDifference d;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    if (d.count++ == 0) {
      d.plane = static_cast<int>(i / 65536);
      d.offset = static_cast<int>(i % 65536);
    }
  }
  return d;
}

std::vector<uint8_t> makeSpriteRecord(uint8_t height, uint8_t width, const PixelRule& rule) {
  const size_t plane = static_cast<size_t>(height) * width;
  // Two size bytes, one mask plane and four colour planes. Width counts bytes of 8 pixels, so
  // height 16 and width 2 give planes of 32 bytes and a record of 162.
  std::vector<uint8_t> record(2 + 5 * plane, 0);
  record[0] = height;
  record[1] = width;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < 8 * width; ++c) {
      const SpritePixel px = rule(c, r);
      const size_t byte = static_cast<size_t>(r) * width + c / 8;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (c % 8));
      if (px.mask) record[2 + byte] |= bit;
      for (int p = 0; p < 4; ++p)
        if ((px.colour >> p) & 1) record[2 + (p + 1) * plane + byte] |= bit;
    }
  return record;
}

std::vector<uint8_t> makeSpriteBankFile(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> data;
  std::vector<uint16_t> offsets;
  for (const auto& r : records) {
    // Taken before the record is appended, so it is the record's start relative to the data area,
    // not to the file. Records of 162 and 82 bytes get offsets 0 and 162. Offsets and total size
    // are 16-bit, so the data must stay below 65536 bytes.
    offsets.push_back(static_cast<uint16_t>(data.size()));
    data.insert(data.end(), r.begin(), r.end());
  }
  std::vector<uint8_t> file;
  auto put16 = [&](uint32_t v) {
    file.push_back(static_cast<uint8_t>(v & 0xFF));
    file.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  put16(static_cast<uint32_t>(records.size()));
  put16(static_cast<uint32_t>(data.size()));
  for (uint16_t o : offsets) put16(o);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

uint8_t planesPixel(const Planes& planes, uint16_t base, int x, int line) {
  const uint16_t offset = static_cast<uint16_t>(base + 40 * line + x / 8);
  const int bit = 7 - x % 8;
  uint8_t colour = 0;
  for (int p = 0; p < 4; ++p) colour |= static_cast<uint8_t>(((planes[p * 65536 + offset] >> bit) & 1) << p);
  return colour;
}

namespace {

void setPlanesPixel(Planes& planes, uint16_t base, int x, int line, uint8_t colour) {
  const uint16_t offset = static_cast<uint16_t>(base + 40 * line + x / 8);
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  for (int p = 0; p < 4; ++p) {
    uint8_t& b = planes[p * 65536 + offset];
    b = ((colour >> p) & 1) ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit);
  }
}

}  // namespace

void referenceDraw(Planes& planes, uint16_t page, const std::vector<uint8_t>& record, int x, int y,
                   bool silhouette, uint8_t fill) {
  const int h = record[0], w = record[1];
  const size_t plane = static_cast<size_t>(h) * w;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < 8 * w; ++c) {
      const int px = x + c, line = y + r;
      // Clips each pixel separately to 320 by 150, so a sprite may hang over any edge or lie
      // wholly outside.
      if (px < 0 || px > 319 || line < 0 || line > 149) continue;
      const size_t byte = static_cast<size_t>(r) * w + c / 8;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (c % 8));
      const bool mask = record[2 + byte] & bit;
      uint8_t colour = 0;
      for (int p = 0; p < 4; ++p)
        if (record[2 + (p + 1) * plane + byte] & bit) colour |= static_cast<uint8_t>(1 << p);
      const uint8_t old = planesPixel(planes, page, px, line);
      uint8_t now = old;
      if (silhouette) {
        if (mask) now = fill;
      } else {
        // A set mask bit replaces the pixel; a clear one merges the colour in, so colour 2 over 5
        // gives 7 and colour 0 changes nothing. A silhouette looks at the mask alone.
        now = mask ? colour : static_cast<uint8_t>(old | colour);
      }
      setPlanesPixel(planes, page, px, line, now);
    }
}

bool registersAtRest(std::string* why) {
  std::string problems;
  auto check = [&](const char* name, int value, int want) {
    if (value != want) problems += std::string(name) + "=" + std::to_string(value) + " ";
  };
  check("mapMask", vga.mapMask & 0x0F, 0x0F);
  // Only the low four bits select planes, so the upper ones are ignored here.
  check("enableSetReset", vga.enableSetReset, 0x00);
  check("functionSelect", vga.functionSelect, 0x00);
  check("gcMode", vga.gcMode, 0x00);
  check("colourDontCare", vga.colourDontCare, 0x0F);
  check("bitMask", vga.bitMask, 0xFF);
  // The caller may pass null. Otherwise the text is overwritten even on success, when it becomes
  // empty.
  if (why) *why = problems;
  return problems.empty();
}

bool haveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string dirs = path;
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    // Cuts out one entry of PATH; the last has no colon after it and runs to the end. Empty
    // entries are skipped, so the current directory is not searched through them.
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}
