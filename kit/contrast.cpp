// SPDX-License-Identifier: GPL-2.0-or-later
// The contrast of shots and enemies against a mission's ground.
#include "kit/contrast.h"

#include <algorithm>
#include <cstdlib>

#include "flow/title.h"
#include "kit/show.h"
#include "world/state.h"

namespace tcdata {

namespace {

constexpr int kShotColour = 7;     // the colour the game fills enemy shots' silhouettes with
constexpr int kOutlineColour = 1;  // the free set's outline colour
constexpr int kMainShare = 10;     // a colour covering this many percent of the map is a main one
constexpr int kCellPixels = 32 * 32;

// The colour most of the covered pixels of the sprites have, black and the outline colour aside
// (a dark rim shows on light ground only; what the eye finds on any ground is the body).
int bodyColour(const SpriteBank& ships, int first, int last) {
  std::array<long, 16> count{};
  for (int i = first; i <= last && i < static_cast<int>(ships.sprites.size()); ++i) {
    const Sprite& s = ships.sprites[i];
    for (size_t p = 0; p < s.mask.size(); ++p)
      if (s.mask[p]) ++count[s.colour[p] & 15];
  }
  count[0] = count[kOutlineColour] = 0;
  return static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
}

}  // namespace

std::array<Rgb, 16> egaColours() {
  std::array<Rgb, 16> out;
  for (int i = 0; i < 16; ++i) {
    // rgbRGB: the capital bit gives two thirds of a component, the small one a third.
    const uint8_t v = egaTitlePalette[i] & 0x3F;
    const auto component = [v](int high, int low) {
      return static_cast<uint8_t>(0xAA * ((v >> high) & 1) + 0x55 * ((v >> low) & 1));
    };
    out[i] = {component(2, 5), component(1, 4), component(0, 3)};
  }
  return out;
}

int luminance(const Rgb& c) { return (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000; }

int leastContrast(const std::vector<int>& drawn, const std::vector<int>& ground, const std::array<Rgb, 16>& colours) {
  int least = 255;
  for (int d : drawn)
    for (int g : ground) least = std::min(least, std::abs(luminance(colours[d]) - luminance(colours[g])));
  return least;
}

MissionColours missionColours(const Mission& mission, const SpriteBank& blocks, const SpriteBank& ships) {
  MissionColours out;
  std::array<long, 16> count{};
  for (int c = 0; c < kCells; ++c) {
    const int t = mission.tile[c];
    if (t >= static_cast<int>(blocks.sprites.size())) {
      count[0] += kCellPixels;  // no block: the cell stays colour 0
      continue;
    }
    // The cell as the map shows it, with what the mask leaves uncovered.
    for (const uint8_t colour : blockCell(blocks.sprites[t])) ++count[colour & 15];
  }
  const long all = static_cast<long>(kCells) * kCellPixels;
  for (int i = 0; i < 16; ++i)
    if (100 * count[i] >= kMainShare * all) out.ground.push_back(i);
  out.drawn.push_back(kShotColour);
  initTemplates();
  std::vector<int> kinds;
  for (const CellRecord& r : mission.records)
    if (std::find(kinds.begin(), kinds.end(), r.row[0]) == kinds.end()) kinds.push_back(r.row[0]);
  for (int k : kinds) {
    if (k >= kTemplateKinds) continue;
    const int body = bodyColour(ships, templates[k].firstFrame, templates[k].lastFrame);
    if (std::find(out.drawn.begin(), out.drawn.end(), body) == out.drawn.end()) out.drawn.push_back(body);
  }
  return out;
}

Contrast missionContrast(int n) {
  Issues issues;
  const std::string name = "mapl" + std::to_string(n);
  const Mission mission = readMission(readFile(name), name, issues);
  const SpriteBank blocks = readSpriteBank(readFile("blocks.spr"), "blocks.spr", issues);
  const SpriteBank ships = readSpriteBank(readFile("ships.spr"), "ships.spr", issues);
  if (issues.hasErrors()) throw Error(issues.text());
  const MissionColours c = missionColours(mission, blocks, ships);
  return {leastContrast(c.drawn, c.ground, mission.palette), leastContrast(c.drawn, c.ground, egaColours())};
}

}  // namespace tcdata
