// SPDX-License-Identifier: GPL-2.0-or-later
// Display memory, modes and pages: drawPage and the 320x150 play window every clipped routine
// draws into, scrollOffset, the display path, and the six operations on modes, pages and areas.
// Display offsets: page 0 at 0, page 1 at 8000, off-screen area 16000..63999 (map at 20000).
#pragma once
#include <cstdint>

constexpr uint16_t kPageBytes = 8000;
constexpr uint16_t kLineBytes = 40;
constexpr int16_t kPlayWindowLines = 150;
constexpr uint16_t kPlayWindowBytes = 6000;
constexpr uint16_t kOffscreenOffset = 16000;

extern uint16_t drawPage;
extern uint16_t scrollOffset;
extern bool egaMode;

void setVideoMode(uint8_t mode);
void showPage(uint16_t offset);
void copyPlayWindow(uint16_t source);
void clearPlayArea(uint16_t offset);
void clearMapArea();
void waitRetrace();

// Graphics controller and sequencer register writes (index/data pairs), used by every blitter.
void setGraphicsRegister(uint8_t index, uint8_t value);
void setMapMask(uint8_t planes);
