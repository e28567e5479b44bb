// SPDX-License-Identifier: GPL-2.0-or-later
// A small, complete data set for the screens' tests, made by code: the start-up files, the title
// pictures of both paths, the backdrop, the final picture, ten mission files and "cfg".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The backdrop's pattern: a colour for every pixel, so its lines can be recognised on the pages.
uint8_t backdropColour(int x, int line);
// The mission palette's colours use the components 0, 21, 42 and 63 only, which every 6-to-8-bit
// conversion maps alike (0, 85, 170, 255); colour k has these components.
void fixtureColour(int k, uint8_t rgb6[3]);

// A 320x200 16-colour chunked picture (packed BODY), pixel colours from colourAt, with a 16-colour CMAP.
std::vector<uint8_t> fixturePicture(uint8_t (*colourAt)(int x, int line));
// A mission file: every cell empty (no block), with hit points hp in the listed cells, and the
// fixture palette.
std::vector<uint8_t> fixtureMission(const std::vector<int>& targetCells = {}, int8_t hp = 1);
// The 256-colour title picture and its palette.
std::vector<uint8_t> fixtureTitlePak();
std::vector<uint8_t> fixtureTitleDac();

// Writes the whole set into dir: "cfg" holds first mission, last mission and credits.
void writeScreensDataSet(const std::string& dir, uint8_t firstMission = 1, uint8_t lastMission = 10,
                         uint8_t credits = 3);
