// Placeholder until this area lands: names defined, no behaviour yet.
#include "flow/interludes.h"

const char* const missionWords[11] = {"", "ONE", "TWO", "THREE", "FOUR", "FIVE",
                                      "SIX", "SEVEN", "EIGHT", "NINE", "TEN"};
void missionIntro(uint8_t) {}
void gameOverScreen() {}
void missionCompleteScreen() {}
void finalScreen() {}
