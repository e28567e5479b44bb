// SPDX-License-Identifier: GPL-2.0-or-later
// The window manager test through Xlib, on the display SDL opened.
#include "desktop/window_manager.h"

#include <SDL_syswm.h>

namespace {

bool windowMissing = false;

// A stale check window (its window manager has ended) is a BadWindow error, not a fatal one.
int noteMissingWindow(Display*, XErrorEvent*) {
  windowMissing = true;
  return 0;
}

// The window that the property names on `on`, or None.
::Window checkWindowOn(Display* display, ::Window on, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  ::Window named = None;
  if (XGetWindowProperty(display, on, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    named = *reinterpret_cast<::Window*>(data);
  if (data != nullptr) XFree(data);
  return named;
}

}  // namespace

bool desktopLacksWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;  // no window manager has run on this server
  // The running window manager names a window of its own on the root, which names itself too.
  const ::Window named = checkWindowOn(display, DefaultRootWindow(display), check);
  if (named == None) return true;
  XSync(display, False);
  windowMissing = false;
  XErrorHandler previous = XSetErrorHandler(noteMissingWindow);
  const ::Window confirmed = checkWindowOn(display, named, check);
  XSync(display, False);
  XSetErrorHandler(previous);
  return windowMissing || confirmed != named;
}
