// Placeholder until this area lands: names defined, no behaviour yet.
#include "flow/title.h"

void titleSequence() {}
void runDemo() {}
