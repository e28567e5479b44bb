// SPDX-License-Identifier: GPL-2.0-or-later
// The browser build's window: the page's canvas and input (web/tcgame-page.js) behind the same
// interface as the SDL window. The page keeps the keys and game controllers as set 1 scan codes
// (the window's mapping) until the run takes them at the next retrace.
#include <emscripten.h>

#include <cstring>

#include "desktop/window.h"
#include "machine/clock.h"
#include "machine/keyboard_controller.h"
#include "machine/machine_events.h"
#include "machine/picture_front_end.h"

namespace {

constexpr int kPixels = 320 * 200;

// The picture as the canvas takes it: bytes R, G, B, A.
uint32_t canvasPixels[kPixels];
uint32_t shownPicture[kPixels];
bool pageOpen = false;
bool anyShown = false;

EM_JS(int, webPageOpen, (const char* filter, const char* aspect, double retrace), {
  return Module.tcgamePage && Module.tcgamePage.open(UTF8ToString(filter), UTF8ToString(aspect), retrace) ? 1 : 0;
});
EM_JS(void, webPagePresent, (const uint32_t* rgba, double retrace, int changed), {
  Module.tcgamePage.present(changed ? HEAPU8.subarray(rgba, rgba + 320 * 200 * 4) : null, retrace);
});
EM_JS(int, webPageTakeInput, (uint8_t* out, int capacity), {
  return Module.tcgamePage.takeInput(HEAPU8.subarray(out, out + capacity));
});
EM_JS(void, webPageClose, (), { Module.tcgamePage.close(); });

void toCanvasPixels(const uint32_t* rgb) {
  for (int i = 0; i < kPixels; ++i) {
    const uint32_t p = rgb[i];
    canvasPixels[i] = 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
  }
}

PictureFrontEnd pageFrontEnd(windowPresent, windowPumpEvents);

}  // namespace

// The run opens its window when its graphics start; the page notes when. The page scales the
// canvas (TCGAME_FILTER, TCGAME_ASPECT); the browser paces its own painting, so vsync and the
// window's icon have no part here.
bool windowOpen(int, bool, std::string& error, const WindowLook& look) {
  pageOpen = webPageOpen(look.filter.c_str(), look.aspect.c_str(), static_cast<double>(retraceCount())) != 0;
  if (!pageOpen) {
    error = "the page has no canvas for the game";
    return false;
  }
  anyShown = false;
  machineSubscribe(&pageFrontEnd);
  return true;
}

bool windowIsOpen() { return pageOpen; }

// An unchanged picture is not drawn again; the page still learns which retrace is showing.
void windowPresent(const uint32_t* rgb) {
  if (!pageOpen) return;
  const bool changed = !anyShown || std::memcmp(rgb, shownPicture, sizeof shownPicture) != 0;
  if (changed) {
    std::memcpy(shownPicture, rgb, sizeof shownPicture);
    toCanvasPixels(rgb);
    anyShown = true;
  }
  webPagePresent(canvasPixels, static_cast<double>(retraceCount()), changed ? 1 : 0);
}

void windowPumpEvents() {
  if (!pageOpen) return;
  uint8_t bytes[256];
  for (;;) {
    const int n = webPageTakeInput(bytes, sizeof bytes);
    for (int i = 0; i < n; ++i) keyboardControllerPush(bytes[i]);
    if (n < static_cast<int>(sizeof bytes)) break;
  }
}

void windowClose() {
  if (!pageOpen) return;
  machineUnsubscribe(&pageFrontEnd);
  pageOpen = false;
  webPageClose();
}

// The page is closing or has new data files: the run ends as when the window closes ("best"
// written, exit code 0).
extern "C" EMSCRIPTEN_KEEPALIVE void tcgame_request_end() { machineRequestShutdown(); }
