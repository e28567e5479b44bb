// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a window manager looks after the window's screen. Full screen is a request to the
// window manager; on an X server without one (kiosks, some remote sessions) nobody answers it,
// and the window must be placed over the display by its program.
#pragma once
#include <SDL.h>

// True only on X11 when no window manager runs (no live _NET_SUPPORTING_WM_CHECK window on the
// root window); Wayland and every other driver always have their compositor.
bool desktopLacksWindowManager(SDL_Window* window);
