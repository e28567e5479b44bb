// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for the graphics tests: a planar display to draw on, pixel access straight to the
// planes, sprite records and sprite bank files made from a pixel rule, a reference model of the
// blitters' per-pixel effect, and a temporary current directory for data files.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/vga.h"
#include "tests/support/program_run.h"

// Mode 0Dh, drawPage 0, VGA path, built-in data off, the work buffers allocated.
void resetGfxMachine();

// The colour of pixel (x, line) at display offset base, straight from the planes.
uint8_t pixelAt(uint16_t base, int x, int line);
void setPixelAt(uint16_t base, int x, int line, uint8_t colour);
// Fills every byte of the four planes from a seeded pattern (a busy, known background).
void fillPlanesWithPattern(uint32_t seed);

// A copy of the four planes, for comparing display memory before and after.
using Planes = std::vector<uint8_t>;  // 4 x 65536
Planes snapshotPlanes();
// Number of bytes in which two snapshots differ, and the first such (plane, offset) if any.
struct PlaneDifference {
  int count = 0;
  int plane = -1;
  int offset = -1;
};
PlaneDifference comparePlanes(const Planes& a, const Planes& b);

// One pixel of a sprite: mask bit and 4-bit colour.
struct SpritePixel {
  bool mask;
  uint8_t colour;
};
using PixelRule = std::function<SpritePixel(int column, int row)>;
// The bytes of a Sprite record (height, width, mask, four colour planes) from a pixel rule.
std::vector<uint8_t> makeSpriteRecord(uint8_t height, uint8_t width, const PixelRule& rule);
// A sprite bank file: count, size, offset table, then the records one after another.
std::vector<uint8_t> makeSpriteBankFile(const std::vector<std::vector<uint8_t>>& records);

// The reference: the per-pixel rule applied to a snapshot of the planes, pixel by pixel.
// silhouette false: drawSprite (mask 1: colour; mask 0: OR colour); true: mask 1 takes fill.
void referenceDraw(Planes& planes, uint16_t page, const std::vector<uint8_t>& record, int x, int y,
                   bool silhouette, uint8_t fill);
uint8_t planesPixel(const Planes& planes, uint16_t base, int x, int line);

// The graphics registers in the resting state that every drawing routine leaves.
bool registersAtRest(std::string* why = nullptr);

// True when the program is found on PATH.
bool haveProgram(const std::string& name);
