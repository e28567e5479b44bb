// Title sequence and demo: the title picture on both paths, the wait for a key, the fades, the
// backdrop on both pages, "cfg", and the demo game replayed from "demo".
#pragma once

void titleSequence();
void runDemo();
