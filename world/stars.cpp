// Placeholder until this area lands: names defined, no behaviour yet.
#include "world/stars.h"

int16_t starX[kStars + 1];
uint8_t starY[kStars + 1];
void drawStars() {}
