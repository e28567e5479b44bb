// The pause screen and the panel boxes it draws.
#pragma once
#include <cstdint>

void pauseScreen();
void drawPanelBox(uint8_t column, int16_t top, uint8_t width, int16_t bottom, uint8_t edgeColour,
                  uint8_t fillColour);
