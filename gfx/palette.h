// SPDX-License-Identifier: GPL-2.0-or-later
// Palettes and fades: EGA palette registers, DAC colours, the mission and title palettes from
// "CMAP" chunks, the black palette and the fades in and out on the VGA path.
#pragma once
#include <cstdint>
#include <string>

extern uint8_t targetPalette[48];
extern uint8_t currentPalette[48];
extern uint16_t fadeStepCounter;

void setEgaPaletteRegister(uint8_t reg, uint8_t value);
void setDacColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void loadPalette(const std::string& fileName);
void loadTitlePalette();
void blackPalette();
void fadeIn();
void fadeOut();
void fadeOutStep(uint16_t length);
