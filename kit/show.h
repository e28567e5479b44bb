// SPDX-License-Identifier: GPL-2.0-or-later
// `tcdata show`: renders a data file to a PNG a person can look at (sprite banks as numbered
// sheets, the font, pictures with their palette, the title picture, a whole mission map with its
// targets, guns and hangars marked), or prints cfg, demo and best as text.
#pragma once
#include <ostream>
#include <string>

#include "kit/formats.h"
#include "kit/png_io.h"

namespace tcdata {

// The 16 colours used to show sprites and the font where no mission palette is at hand.
std::array<Rgb, 16> defaultColours();

RgbImage renderSpriteBank(const SpriteBank& bank, const std::array<Rgb, 16>& colours);
RgbImage renderFont(const Font& font);
RgbImage renderPicture(const Picture& picture);
RgbImage renderTitle(const std::vector<uint8_t>& pixels, const std::array<Rgb, 256>& palette);
RgbImage renderTitlePalette(const std::array<Rgb, 256>& palette);
// A block as a map cell of its own shows it: 32 x 32 colour indices (a wider block is cut off).
std::vector<uint8_t> blockCell(const Sprite& block);
// Draws the map with blocks (or grey cells where blocks is null) and marks what the cells do.
RgbImage renderMission(const Mission& mission, const SpriteBank* blocks);
void describeMission(const Mission& mission, std::ostream& out);

// Text for the small files; the demo text is the demo.txt source format.
void describeConfig(const Config& cfg, std::ostream& out);
void describeDemo(const Bytes& demo, std::ostream& out);
void describeBest(const std::array<uint16_t, 10>& best, std::ostream& out);

// Tiny built-in 3 x 5 font for numbers and marks: digits, A..Z, ':' '-' '+' ',' and '.'.
void drawTinyText(RgbImage& image, int x, int y, const std::string& text, Rgb colour, bool backing = true);

// The desktop icon: sprite `index` (the ship, pointing up, is 0 in ships.spr) cropped to its drawn
// pixels, scaled by the largest whole factor that fits and centred in a size x size square. Colours
// 0..15 are the sprite's; palette entry 16 is the transparent ground.
IndexedImage renderIcon(const SpriteBank& bank, int index, const std::array<Rgb, 16>& colours, int size);

// `tcdata icon`: writes the ship of the sprite bank SHIPS (in the colours of the mapl1 beside it) as a
// size x size PNG icon; returns the exit code, errors on err.
int writeIcon(const std::string& ships, int size, const std::string& outPng, std::ostream& err);

// The file `name` (any case) in the directory of path, or "" when there is none.
std::string besideFile(const std::string& path, const std::string& name);

// Shows FILE: writes the PNG to outPng (or prints text); returns the exit code, errors on err.
// colours, when given, replace the palette a sprite bank, a picture or a mission is drawn in (the
// EGA path's colours, for `tcdata show --ega`).
int showFile(const std::string& file, const std::string& outPng, std::ostream& out, std::ostream& err,
             const std::array<Rgb, 16>* colours = nullptr);

}  // namespace tcdata
