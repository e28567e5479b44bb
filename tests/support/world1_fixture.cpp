// SPDX-License-Identifier: GPL-2.0-or-later
// Test support for the mission map, the player, explosions and the starfield.
#include "tests/support/world1_fixture.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dos/system.h"
#include "flow/startup.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/sprites.h"
#include "host/host.h"
#include "io/effects.h"
#include "io/keyboard.h"
#include "machine/interrupts.h"
#include "machine/vga.h"
#include "world/map.h"
#include "world/stars.h"
#include "world/state.h"

namespace {

// Puts the game into a known state for map, player, explosion and star tests, and reads the
// display back. Each shape here describes one solid sprite; spriteFile packs a list of them into
// the bytes of a sprite file, and installBank points a game bank into those bytes.
// resetWorld1State installs both banks and clears the tables, map and player, so it has to run
// before a test draws or places anything. World1Mission turns its arrays into mission file bytes,
// and the pixel functions work directly on the four display planes.
struct SpriteShape {
  uint8_t height;
  uint8_t width;  // bytes
  uint8_t maskByte;
  uint8_t colour;
};

void putWord(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// A sprite file: count, size, offsets, then records of solid shapes (mask and colour planes alike).
std::vector<uint8_t> spriteFile(const std::vector<SpriteShape>& shapes) {
  std::vector<uint8_t> data;
  std::vector<uint16_t> offsets;
  for (const SpriteShape& s : shapes) {
    // Offsets count from the start of the records, not of the file, and are 16 bits wide. The
    // twelve blocks take 642 bytes each, 7704 in total, well within that.
    offsets.push_back(static_cast<uint16_t>(data.size()));
    data.push_back(s.height);
    data.push_back(s.width);
    const size_t planeBytes = static_cast<size_t>(s.height) * s.width;
    data.insert(data.end(), planeBytes, s.maskByte);
    // Plane p carries bit p of the colour: colour 5 fills planes 0 and 2 with the mask byte and
    // leaves 1 and 3 at 0.
    for (int p = 0; p < 4; ++p) data.insert(data.end(), planeBytes, (s.colour >> p) & 1 ? s.maskByte : 0);
  }
  std::vector<uint8_t> file;
  putWord(file, static_cast<uint16_t>(shapes.size()));
  putWord(file, static_cast<uint16_t>(data.size()));
  for (uint16_t o : offsets) putWord(file, o);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// Points a bank at a sprite file held in memory for the whole test run.
void installBank(SpriteBank& bank, const std::vector<uint8_t>& file) {
  auto word = [&](size_t at) { return static_cast<uint16_t>(file[at] | file[at + 1] << 8); };
  bank.count = word(0);
  bank.size = word(2);
  for (int k = 0; k < bank.count; ++k) bank.offsets[k] = word(4 + 2 * k);
  // Skips the count, the size and the offset table: 4 + 2 * 12 = 28 bytes for the blocks.
  bank.data = const_cast<uint8_t*>(file.data()) + 4 + 2 * bank.count;
}

const std::vector<uint8_t>& blocksFile() {
  // Built at the first call and then kept, so the pointer held by blocksBank stays good across
  // later resets.
  static const std::vector<uint8_t> file = [] {
    std::vector<SpriteShape> shapes;
    for (int k = 0; k < kWorld1Blocks; ++k) shapes.push_back({32, 4, 0xFF, world1BlockColour(k)});
    return spriteFile(shapes);
  }();
  return file;
}

const std::vector<uint8_t>& shipsFile() {
  static const std::vector<uint8_t> file = [] {
    std::vector<SpriteShape> shapes;
    for (int k = 0; k < kWorld1ShipSprites - 1; ++k) shapes.push_back({8, 1, 0xFF, world1SpriteColour(k)});
    // 0xC0 sets the two leftmost pixels of the byte, which over two rows gives the 2 x 2 star.
    shapes.push_back({2, 1, 0xC0, world1SpriteColour(kWorld1ShipSprites - 1)});
    return spriteFile(shapes);
  }();
  return file;
}

template <int N>
void clearTable(ObjectTable<N>& table) {
  std::memset(&table, 0, sizeof table);
}

}  // namespace

// Gives 1 to 15 and never 0, so a drawn block differs from a display cleared to 0. The twelve
// blocks all get different colours.
uint8_t world1BlockColour(int block) { return static_cast<uint8_t>(block % 15 + 1); }
// Colours repeat after 15 sprites: sprites 0, 15 and 30 share colour 1, so a colour alone does not
// identify a sprite.
uint8_t world1SpriteColour(int sprite) { return static_cast<uint8_t>(sprite % 15 + 1); }

void resetWorld1State() {
  hostSettings.builtinData = false;
  setOrderlyEnd(shutDownMachine);  // as start-up sets it
  setInterruptVector(8, nullptr);
  enableInterrupts();
  vgaSetMode(0x0D);
  egaMode = false;
  drawPage = 0;
  // At 40 bytes a line this is 1000 lines into display memory.
  scrollOffset = 40000;
  shadowColour = 7;
  installBank(blocksBank, blocksFile());
  installBank(shipsBank, shipsFile());

  randomSeed = 0;
  initTemplates();
  std::memset(playerShots, 0, sizeof playerShots);
  // Usable slots are numbered from 1. They get these values although they stay inactive; slot 0
  // keeps its zeros.
  for (int i = 1; i <= kPlayerShotSlots; ++i) {
    playerShots[i].x = 10;
    playerShots[i].hitPoints = 1;
    playerShots[i].ticks = 10;
    playerShots[i].frame = 9;
    playerShots[i].width = 10;
    playerShots[i].height = 10;
  }
  std::memset(playerShotActive, 0, sizeof playerShotActive);
  clearTable(enemies);
  clearTable(enemyShots);
  clearTable(bonuses);
  clearTable(explosions);

  std::memset(mapTile, kMapNoTile, sizeof mapTile);
  std::memset(mapShotDirs, 0, sizeof mapShotDirs);
  std::memset(mapTargetHp, 0, sizeof mapTargetHp);
  std::memset(mapSpawnPeriod, 0, sizeof mapSpawnPeriod);
  std::memset(mapShotSpeed, 0, sizeof mapShotSpeed);
  std::memset(mapAimed, 0, sizeof mapAimed);
  std::memset(mapShotKind, 0, sizeof mapShotKind);
  std::memset(mapTargetLink, 0, sizeof mapTargetLink);
  std::memset(cellRow, 0, sizeof cellRow);
  std::memset(cellCooldown, 0, sizeof cellCooldown);

  // Clears the whole object first; the start values below would be lost if this came after them.
  std::memset(&player, 0, sizeof player);
  player.x = 150;
  player.y = 75;
  player.vy = -3;
  player.width = 16;
  player.height = 16;
  frameCount = 20;
  mapY = 0;
  mapTopGap = 0;
  keyBits = 0;
  lastKeys = 0;
  shotFrame = 9;
  fireDelay = 0;
  shotPower = 1;
  superGunTimer = 0;
  invisTimer = 0;
  shipVisible = 1;
  targetsLeft = 0;
  ships = 20;
  msgText.clear();
  msgTimer = 0;
  msgActive = 0;
  soundValue = 0;
  effectsOn = 0;
  for (int i = 1; i <= kStars; ++i) {
    starX[i] = 0;
    starY[i] = 0;
  }
}

// The other arrays keep the zeros of their initialisers.
World1Mission::World1Mission() { tile.fill(kMapNoTile); }

// Seven byte arrays take 2240 bytes, the links 640, the tag and its four zero bytes 8 and the
// palette 48, which makes 2936 before the records. Records follow in the order they were added, 42
// bytes each, with nothing to mark the end.
std::vector<uint8_t> World1Mission::bytes() const {
  std::vector<uint8_t> out;
  for (const auto* a : {&tile, &shotDirs, &targetHp, &spawnPeriod, &shotSpeed, &aimed, &shotKind})
    out.insert(out.end(), a->begin(), a->end());
  for (uint16_t link : targetLink) putWord(out, link);
  // Going through a std::string leaves out the literal's closing zero byte, which would shift
  // everything after the tag.
  for (char ch : std::string("CMAP")) out.push_back(static_cast<uint8_t>(ch));
  for (int k = 0; k < 4; ++k) out.push_back(0);
  out.insert(out.end(), palette.begin(), palette.end());
  for (const auto& [cell, script] : records) {
    putWord(out, cell);
    out.insert(out.end(), script.begin(), script.end());
  }
  return out;
}

uint8_t world1Pixel(uint16_t base, int x, int line) {
  const uint16_t offset = static_cast<uint16_t>(base + 40 * line + x / 8);
  const int bit = 7 - x % 8;
  uint8_t colour = 0;
  for (int p = 0; p < 4; ++p) colour |= static_cast<uint8_t>(((vga.planes[p][offset] >> bit) & 1) << p);
  return colour;
}

// The 32-bit count lets one call cover all 65536 bytes of a plane, and the address wraps past the
// end.
void world1Fill(uint16_t from, uint32_t count, uint8_t colour) {
  for (int p = 0; p < 4; ++p)
    for (uint32_t i = 0; i < count; ++i)
      vga.planes[p][static_cast<uint16_t>(from + i)] = (colour >> p) & 1 ? 0xFF : 0x00;
}

// Nothing is clipped: a column at x 320 reads the first pixel of the next line, so the rectangle
// should stay within the 320-pixel width.
int world1CountColour(uint16_t base, int x, int line, int w, int h, uint8_t colour) {
  int n = 0;
  for (int r = line; r < line + h; ++r)
    for (int c = x; c < x + w; ++c) n += world1Pixel(base, c, r) == colour;
  return n;
}

// Slot 0 is left out, as it is not a usable slot.
int world1ActiveExplosions() {
  int n = 0;
  for (int i = 1; i <= kExplosionSlots; ++i) n += explosionActive[i] != 0;
  return n;
}
