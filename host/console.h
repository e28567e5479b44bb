// Lines of text for the user: the game's console lines on standard output, the host's notes and
// error messages on standard error. Any part of the program may write them.
#pragma once
#include <string>

void hostConsoleLine(const std::string& text);
void hostErrorLine(const std::string& text);
