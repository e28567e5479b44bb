// The SDL2 window: a resizable 4:3 picture with letterboxing, full screen on Alt+Enter, F12
// screenshots, keys and game controllers turned into scan codes for the keyboard controller.
// Only this file of the program talks to SDL's video and input.
#pragma once
#include <cstdint>
#include <string>

// Opens the window (TCGAME_SCALE, TCGAME_FULLSCREEN); false with a message when it cannot.
bool windowOpen(int scale, bool fullscreen, std::string& error);
bool windowIsOpen();
// Shows a 320x200 picture of 0x00RRGGBB pixels (once a retrace).
void windowPresent(const uint32_t* rgb);
// Takes the window's events: keys and controllers to scan codes, F12, Alt+Enter, closing.
void windowPumpEvents();
void windowClose();
