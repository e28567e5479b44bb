// Placeholder until this area lands: names defined, no behaviour yet.
#include "gfx/palette.h"

uint8_t targetPalette[48];
uint8_t currentPalette[48];
uint16_t fadeStepCounter;
void setEgaPaletteRegister(uint8_t, uint8_t) {}
void setDacColour(uint8_t, uint8_t, uint8_t, uint8_t) {}
void loadPalette(const std::string&) {}
void loadTitlePalette() {}
void blackPalette() {}
void fadeIn() {}
void fadeOut() {}
void fadeOutStep(uint16_t) {}
