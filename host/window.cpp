// The SDL2 window, its presentation of the shown picture and its input.
#include "host/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "host/bindings.h"
#include "host/clock.h"
#include "host/console.h"
#include "host/keyboard_controller.h"
#include "host/machine_events.h"
#include "host/png_file.h"
#include "host/vga.h"

namespace {

// Keeps one window, reached through win, which is null whenever no window is open. windowOpen
// builds the SDL objects and subscribes windowFrontEnd to the machine. From then on a retrace
// scans the VGA picture out and hands it to windowPresent, and an input request runs
// windowPumpEvents. Presentation goes from the 320x200 texture through an enlarged one to the
// letterboxed window. Events go to the bindings, except those the host keeps for itself.
// windowClose undoes it all and also cleans up after a failed open.
constexpr int kWidth = 320, kHeight = 200;
constexpr int kAspectWidth = 4, kAspectHeight = 3;

// The null defaults let windowClose take apart a window that was only partly built.
struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;    // 320x200, streamed every retrace
  SDL_Texture* upscaled = nullptr;   // an integer multiple of it, filtered to the final size
  // The factor upscaled was last made for; 0 lies outside the clamped range 1..8, so the first
  // present creates the texture.
  int upscaledFactor = 0;
  // The last presented pixels, kept so that a screenshot holds the plain 320x200 picture, not the
  // scaled window.
  uint32_t shown[kWidth * kHeight] = {};
  // Indexed by scancode, so the main Enter and the keypad Enter are tracked apart.
  bool swallowedEnter[SDL_NUM_SCANCODES] = {};
};

Window* win = nullptr;

// --- Game controllers ------------------------------------------------------------------------

// Open controllers by slot; host/bindings.* turns their buttons and sticks into keys.
struct Pad {
  SDL_JoystickID id = -1;
  SDL_GameController* controller = nullptr;
};
Pad pads[kMaxBoundPads];

// Gives -1 when no open controller has this instance id.
int padSlotOf(SDL_JoystickID id) {
  for (int i = 0; i < kMaxBoundPads; ++i)
    if (pads[i].controller != nullptr && pads[i].id == id) return i;
  return -1;
}

// Takes the first free slot; with all slots in use the device is left unopened.
void openPad(int deviceIndex) {
  for (int i = 0; i < kMaxBoundPads; ++i) {
    Pad& p = pads[i];
    if (p.controller != nullptr) continue;
    p.controller = SDL_GameControllerOpen(deviceIndex);
    if (p.controller == nullptr) return;
    p.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p.controller));
    // The lookup starts at slot 0, so another answer means a lower slot already holds this id; SDL
    // counts opens, and this close gives back only the extra one.
    if (padSlotOf(p.id) != i) {  // already open under another slot
      SDL_GameControllerClose(p.controller);
      p.controller = nullptr;
    }
    return;
  }
}

void closePad(SDL_JoystickID id) {
  const int slot = padSlotOf(id);
  if (slot < 0) return;
  // The bindings are told while the slot still holds its controller; the slot is freed last.
  bindingsPadGone(slot);
  SDL_GameControllerClose(pads[slot].controller);
  pads[slot] = Pad{};
}

// --- Presentation ----------------------------------------------------------------------------

void takeScreenshot() {
  char name[32];
  // Takes the first number without a file, so an existing screenshot is not overwritten and gaps
  // are filled.
  for (int n = 1; n <= 9999; ++n) {
    std::snprintf(name, sizeof name, "tcgame-%04d.png", n);
    if (access(name, F_OK) == 0) continue;
    std::string error;
    if (writePngFile(name, win->shown, kWidth, kHeight, error)) hostConsoleLine(std::string("tcgame: screenshot ") + name);
    else hostErrorLine(std::string("tcgame: cannot write the screenshot ") + name + ": " + error);
    return;
  }
  hostErrorLine("tcgame: no free screenshot name (tcgame-0001.png to tcgame-9999.png all exist)");
}

void toggleFullscreen() {
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this test recognises
  // both kinds.
  const bool full = (SDL_GetWindowFlags(win->window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(win->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The largest 4:3 rectangle in the output, centred: the rest is the black letterbox.
SDL_Rect pictureRect() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(win->renderer, &w, &h);
  SDL_Rect r;
  // Compares w/h with 4/3 by cross-multiplying in 64 bits. For 1920x1080, 5760 > 4320, so the
  // height rules: the picture is 1440x1080 at x = 240.
  if (static_cast<int64_t>(w) * kAspectHeight > static_cast<int64_t>(h) * kAspectWidth) {
    r.h = h;
    r.w = h * kAspectWidth / kAspectHeight;
  } else {
    r.w = w;
    r.h = w * kAspectHeight / kAspectWidth;
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

// The picture is first enlarged by a whole factor with sharp pixels, then filtered to the final
// size, which keeps the pixels crisp and even at any window size.
SDL_Texture* upscaledFor(const SDL_Rect& r) {
  // Rounds the height up to whole multiples of 200: 1080 gives 1279 / 200 = 6, a 1920x1200 texture
  // that is then shrunk slightly.
  const int factor = std::clamp((r.h + kHeight - 1) / kHeight, 1, 8);
  if (factor != win->upscaledFactor) {
    if (win->upscaled != nullptr) SDL_DestroyTexture(win->upscaled);
    win->upscaled = SDL_CreateTexture(win->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      kWidth * factor, kHeight * factor);
    if (win->upscaled != nullptr) SDL_SetTextureScaleMode(win->upscaled, SDL_ScaleModeLinear);
    // Stored even when creation failed, so it is not retried at each retrace, only once the factor
    // changes.
    win->upscaledFactor = factor;
  }
  return win->upscaled;
}

// The window as a front-end of the machine: the shown picture at every retrace, input when the
// machine asks for it.
class WindowFrontEnd : public MachineFrontEnd {
 public:
  void retraceStarted(uint64_t) override {
    vgaScanOut(scanOut);
    windowPresent(scanOut);
  }
  void pumpInput() override { windowPumpEvents(); }

 private:
  uint32_t scanOut[kWidth * kHeight];
};

WindowFrontEnd windowFrontEnd;

}  // namespace

bool windowOpen(int scale, bool fullscreen, std::string& error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM are the host's
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    error = SDL_GetError();
    return false;
  }
  win = new Window;
  // Four-thirds shape, not 320:200: scale 3 gives 960x720.
  const int w = kWidth * scale, h = kWidth * scale * kAspectHeight / kAspectWidth;
  win->window = SDL_CreateWindow("tcgame", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                     (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (win->window != nullptr) win->renderer = SDL_CreateRenderer(win->window, -1, SDL_RENDERER_ACCELERATED);
  // Without an accelerated renderer, takes whichever one SDL offers.
  if (win->window != nullptr && win->renderer == nullptr) win->renderer = SDL_CreateRenderer(win->window, -1, 0);
  if (win->renderer != nullptr)
    win->picture = SDL_CreateTexture(win->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  // A failure in an earlier step leaves picture null too, so this one test covers window, renderer
  // and texture. The message is fetched before windowClose, whose SDL calls could replace it.
  if (win->picture == nullptr) {
    error = SDL_GetError();
    windowClose();
    return false;
  }
  SDL_SetTextureScaleMode(win->picture, SDL_ScaleModeNearest);
  SDL_SetWindowMinimumSize(win->window, kWidth, kHeight * 6 / 5);
  SDL_ShowCursor(SDL_DISABLE);
  machineSubscribe(&windowFrontEnd);
  return true;
}

bool windowIsOpen() { return win != nullptr; }

void windowPresent(const uint32_t* rgb) {
  if (win == nullptr) return;
  std::memcpy(win->shown, rgb, sizeof win->shown);
  SDL_UpdateTexture(win->picture, nullptr, rgb, kWidth * sizeof(uint32_t));
  const SDL_Rect r = pictureRect();
  // Drawing must not be aimed at the enlarged texture while upscaledFor may destroy it.
  SDL_SetRenderTarget(win->renderer, nullptr);
  SDL_Texture* big = upscaledFor(r);
  if (big != nullptr && SDL_SetRenderTarget(win->renderer, big) == 0) {
    SDL_RenderCopy(win->renderer, win->picture, nullptr, nullptr);
    SDL_SetRenderTarget(win->renderer, nullptr);
  } else {
    // Without a usable enlarged texture the small one is stretched directly, with sharp but
    // possibly uneven pixels.
    big = win->picture;
  }
  SDL_SetRenderDrawColor(win->renderer, 0, 0, 0, 255);
  // Clears the whole output, which paints the letterbox bars black.
  SDL_RenderClear(win->renderer);
  SDL_RenderCopy(win->renderer, big, nullptr, &r);
  SDL_RenderPresent(win->renderer);
}

void windowPumpEvents() {
  if (win == nullptr) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        machineRequestShutdown();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        const SDL_Scancode s = e.key.keysym.scancode;
        const bool enter = s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER;
        if (enter && down && (e.key.keysym.mod & KMOD_ALT)) {
          // Alt+Enter is the host's: full screen on or off; the game sees no Enter.
          if (!e.key.repeat) toggleFullscreen();
          // Remembers to drop the release as well: if Alt goes up before Enter, the release
          // carries no Alt modifier and would otherwise reach the game alone.
          win->swallowedEnter[s] = true;
          break;
        }
        if (enter && !down && win->swallowedEnter[s]) {
          win->swallowedEnter[s] = false;
          break;
        }
        // Neither press nor release of F12 is passed to the bindings.
        if (s == SDL_SCANCODE_F12) {
          if (down && !e.key.repeat) takeScreenshot();
          break;
        }
        bindingsKey(e.key.keysym.sym, s, down);
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) bindingsReleaseAll();
        break;
      // SDL puts a device index in which for an added controller, but an instance id for a removed
      // one.
      case SDL_CONTROLLERDEVICEADDED: openPad(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: closePad(e.cdevice.which); break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        bindingsPadButton(padSlotOf(e.cbutton.which), e.cbutton.button, e.cbutton.state == SDL_PRESSED);
        break;
      case SDL_CONTROLLERAXISMOTION: bindingsPadAxis(padSlotOf(e.caxis.which), e.caxis.axis, e.caxis.value); break;
      default: break;
    }
  }
}

void windowClose() {
  if (win == nullptr) return;
  // Unsubscribed first, so the machine no longer calls the front-end while its window is taken
  // apart.
  machineUnsubscribe(&windowFrontEnd);
  for (Pad& p : pads) {
    if (p.controller != nullptr) SDL_GameControllerClose(p.controller);
    p = Pad{};
  }
  bindingsForgetHeld();
  // Textures go before their renderer, because destroying the renderer frees them too.
  if (win->upscaled != nullptr) SDL_DestroyTexture(win->upscaled);
  if (win->picture != nullptr) SDL_DestroyTexture(win->picture);
  if (win->renderer != nullptr) SDL_DestroyRenderer(win->renderer);
  if (win->window != nullptr) SDL_DestroyWindow(win->window);
  delete win;
  win = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}
