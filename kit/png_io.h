// SPDX-License-Identifier: GPL-2.0-or-later
// PNG reading and writing for the kit (libpng): indexed images keep their palette indices, grey
// images give their grey values; output is indexed or RGB.
#pragma once
#include <string>
#include <vector>

#include "kit/common.h"

namespace tcdata {

struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;   // width * height values: palette indices, or grey values
  std::vector<Rgb> palette;      // empty for a grey image
  std::vector<uint8_t> alpha;    // tRNS alpha per palette entry (may be shorter than the palette)
  bool grey = false;
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads an indexed (palette) or grey PNG of bit depth 1..8; anything else is an Error naming path.
IndexedImage readIndexedPng(const std::string& path);

// Writes an indexed PNG; alpha entries (optional) become its tRNS chunk.
void writeIndexedPng(const std::string& path, const IndexedImage& image);

struct RgbImage {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  RgbImage(int w, int h, Rgb fill = {}) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  void set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = c;
  }
  Rgb get(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

void writeRgbPng(const std::string& path, const RgbImage& image);
// Reads any PNG as RGB, its transparent pixels laid over background.
RgbImage readRgbPng(const std::string& path, Rgb background);

}  // namespace tcdata
