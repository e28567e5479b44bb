// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL2 window: a resizable 4:3 picture with letterboxing (desktop/present.h scales it), shown by
// a thread of its own so that the monitor never holds up the game; full screen on Alt+Enter, F12
// screenshots, keys and game controllers turned into scan codes for the keyboard controller.
// Only this file of the program talks to SDL's video and input.
#pragma once
#include <cstdint>
#include <string>

#include "desktop/icon.h"

// How the picture is shown (TCGAME_FILTER, TCGAME_ASPECT, TCGAME_VSYNC) and the window's icon.
struct WindowLook {
  std::string filter = "sharp";  // sharp, nearest, smooth
  std::string aspect = "4:3";    // 4:3, square
  bool vsync = true;
  IconPicture icon;              // none when empty
};

// Opens the window (TCGAME_SCALE, TCGAME_FULLSCREEN); false with a message when it cannot.
bool windowOpen(int scale, bool fullscreen, std::string& error, const WindowLook& look = {});
bool windowIsOpen();
// Shows a 320x200 picture of 0x00RRGGBB pixels (once a retrace).
void windowPresent(const uint32_t* rgb);
// Takes the window's events: keys and controllers to scan codes, F12, Alt+Enter, closing.
void windowPumpEvents();
void windowClose();
