// Placeholder until this area lands: names defined, no behaviour yet.
#include "flow/pause.h"

void pauseScreen() {}
void drawPanelBox(uint8_t, int16_t, uint8_t, int16_t, uint8_t, uint8_t) {}
