// SPDX-License-Identifier: GPL-2.0-or-later
// The pause screen: a panel that grows out of the middle of the play area, shows the times, the
// credits and the sound setting (changed with Left and Right), and shrinks away on Space, Enter or
// Esc. drawPanelBox draws a framed box straight into display memory through set/reset.
#pragma once
#include <cstdint>

void pauseScreen();
// The pause screen from the top of a frame of its open panel on (where a state taken in it resumes).
void resumePauseScreen();
// Byte columns column..column + width and lines top..bottom of the page at drawPage: filled with
// fillColour, framed by a one-pixel border of edgeColour. No clipping; width at least 1.
void drawPanelBox(uint8_t column, int16_t top, uint8_t width, int16_t bottom, uint8_t edgeColour,
                  uint8_t fillColour);
