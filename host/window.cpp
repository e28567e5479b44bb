// The SDL2 window, its presentation of the shown picture and its input.
#include "host/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "host/clock.h"
#include "host/console.h"
#include "host/keyboard_controller.h"
#include "host/machine_events.h"
#include "host/png_file.h"
#include "host/vga.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr int kAspectWidth = 4, kAspectHeight = 3;

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;    // 320x200, streamed every retrace
  SDL_Texture* upscaled = nullptr;   // an integer multiple of it, filtered to the final size
  int upscaledFactor = 0;
  uint32_t shown[kWidth * kHeight] = {};
  bool swallowedEnter[SDL_NUM_SCANCODES] = {};
  bool held[256][2] = {};            // set 1 codes held on the keyboard, [code][extended]
};

Window* win = nullptr;

// --- Keys -------------------------------------------------------------------------------------

struct ScanCode {
  uint8_t code;
  bool extended;
};

// The set 1 make code of an SDL key position; code 0 when the key has none we send.
ScanCode scanCodeOf(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
    static constexpr uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                             0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                             0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    return {kLetters[s - SDL_SCANCODE_A], false};
  }
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return {static_cast<uint8_t>(0x02 + (s - SDL_SCANCODE_1)), false};
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return {static_cast<uint8_t>(0x3B + (s - SDL_SCANCODE_F1)), false};
  switch (s) {
    case SDL_SCANCODE_ESCAPE: return {0x01, false};
    case SDL_SCANCODE_RETURN: return {0x1C, false};
    case SDL_SCANCODE_SPACE: return {0x39, false};
    case SDL_SCANCODE_BACKSPACE: return {0x0E, false};
    case SDL_SCANCODE_TAB: return {0x0F, false};
    case SDL_SCANCODE_MINUS: return {0x0C, false};
    case SDL_SCANCODE_EQUALS: return {0x0D, false};
    case SDL_SCANCODE_LEFTBRACKET: return {0x1A, false};
    case SDL_SCANCODE_RIGHTBRACKET: return {0x1B, false};
    case SDL_SCANCODE_BACKSLASH: return {0x2B, false};
    case SDL_SCANCODE_SEMICOLON: return {0x27, false};
    case SDL_SCANCODE_APOSTROPHE: return {0x28, false};
    case SDL_SCANCODE_GRAVE: return {0x29, false};
    case SDL_SCANCODE_COMMA: return {0x33, false};
    case SDL_SCANCODE_PERIOD: return {0x34, false};
    case SDL_SCANCODE_SLASH: return {0x35, false};
    case SDL_SCANCODE_NONUSBACKSLASH: return {0x56, false};
    case SDL_SCANCODE_CAPSLOCK: return {0x3A, false};
    case SDL_SCANCODE_F11: return {0x57, false};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {0x45, false};
    case SDL_SCANCODE_SCROLLLOCK: return {0x46, false};
    case SDL_SCANCODE_LCTRL: return {0x1D, false};
    case SDL_SCANCODE_LSHIFT: return {0x2A, false};
    case SDL_SCANCODE_LALT: return {0x38, false};
    case SDL_SCANCODE_RSHIFT: return {0x36, false};
    case SDL_SCANCODE_RCTRL: return {0x1D, true};
    case SDL_SCANCODE_RALT: return {0x38, true};
    case SDL_SCANCODE_LGUI: return {0x5B, true};
    case SDL_SCANCODE_RGUI: return {0x5C, true};
    case SDL_SCANCODE_APPLICATION: return {0x5D, true};
    // The grey keys: the same codes as their keypad twins, after E0h.
    case SDL_SCANCODE_UP: return {0x48, true};
    case SDL_SCANCODE_DOWN: return {0x50, true};
    case SDL_SCANCODE_LEFT: return {0x4B, true};
    case SDL_SCANCODE_RIGHT: return {0x4D, true};
    case SDL_SCANCODE_INSERT: return {0x52, true};
    case SDL_SCANCODE_DELETE: return {0x53, true};
    case SDL_SCANCODE_HOME: return {0x47, true};
    case SDL_SCANCODE_END: return {0x4F, true};
    case SDL_SCANCODE_PAGEUP: return {0x49, true};
    case SDL_SCANCODE_PAGEDOWN: return {0x51, true};
    case SDL_SCANCODE_KP_ENTER: return {0x1C, true};
    case SDL_SCANCODE_KP_DIVIDE: return {0x35, true};
    case SDL_SCANCODE_KP_MULTIPLY: return {0x37, false};
    case SDL_SCANCODE_KP_MINUS: return {0x4A, false};
    case SDL_SCANCODE_KP_PLUS: return {0x4E, false};
    case SDL_SCANCODE_KP_7: return {0x47, false};
    case SDL_SCANCODE_KP_8: return {0x48, false};
    case SDL_SCANCODE_KP_9: return {0x49, false};
    case SDL_SCANCODE_KP_4: return {0x4B, false};
    case SDL_SCANCODE_KP_5: return {0x4C, false};
    case SDL_SCANCODE_KP_6: return {0x4D, false};
    case SDL_SCANCODE_KP_1: return {0x4F, false};
    case SDL_SCANCODE_KP_2: return {0x50, false};
    case SDL_SCANCODE_KP_3: return {0x51, false};
    case SDL_SCANCODE_KP_0: return {0x52, false};
    case SDL_SCANCODE_KP_PERIOD: return {0x53, false};
    default: return {0, false};
  }
}

void sendKey(ScanCode k, bool pressed) {
  if (k.extended) keyboardControllerPush(0xE0);
  keyboardControllerPush(pressed ? k.code : static_cast<uint8_t>(k.code | 0x80));
  win->held[k.code][k.extended] = pressed;
}

// When the window loses the keyboard, every key it held is let go, so none stays stuck.
void releaseHeldKeys() {
  for (int code = 0; code < 256; ++code)
    for (int e = 0; e < 2; ++e)
      if (win->held[code][e]) sendKey({static_cast<uint8_t>(code), e == 1}, false);
}

// --- Game controllers ------------------------------------------------------------------------

// The seven keys a controller can press, and the sources (d-pad, stick, button) holding each.
enum PadKey { kPadUp, kPadDown, kPadLeft, kPadRight, kPadSpace, kPadEnter, kPadEsc, kPadKeys };
constexpr ScanCode kPadCodes[kPadKeys] = {{0x48, false}, {0x50, false}, {0x4B, false}, {0x4D, false},
                                          {0x39, false}, {0x1C, false}, {0x01, false}};
constexpr int kMaxPads = 8;
struct Pad {
  SDL_JoystickID id = -1;
  SDL_GameController* controller = nullptr;
  uint8_t sources[kPadKeys] = {};  // bit 0 button or d-pad, bit 1 stick
};
Pad pads[kMaxPads];
int padHolds[kPadKeys];  // how many controllers hold each key

constexpr int16_t kStickPress = 16000, kStickRelease = 8000;

void setPadSource(Pad& pad, PadKey key, uint8_t source, bool on) {
  const bool wasHeld = pad.sources[key] != 0;
  pad.sources[key] = on ? (pad.sources[key] | source) : (pad.sources[key] & ~source);
  const bool isHeld = pad.sources[key] != 0;
  if (wasHeld == isHeld) return;
  const int before = padHolds[key];
  padHolds[key] += isHeld ? 1 : -1;
  if ((before == 0) != (padHolds[key] == 0)) {
    keyboardControllerPush(isHeld ? kPadCodes[key].code : static_cast<uint8_t>(kPadCodes[key].code | 0x80));
  }
}

Pad* padOf(SDL_JoystickID id) {
  for (Pad& p : pads)
    if (p.controller != nullptr && p.id == id) return &p;
  return nullptr;
}

void openPad(int deviceIndex) {
  for (Pad& p : pads) {
    if (p.controller != nullptr) continue;
    p.controller = SDL_GameControllerOpen(deviceIndex);
    if (p.controller == nullptr) return;
    p.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p.controller));
    if (padOf(p.id) != &p) {  // already open under another slot
      SDL_GameControllerClose(p.controller);
      p.controller = nullptr;
    }
    return;
  }
}

void closePad(SDL_JoystickID id) {
  Pad* p = padOf(id);
  if (p == nullptr) return;
  for (int k = 0; k < kPadKeys; ++k) setPadSource(*p, static_cast<PadKey>(k), 0xFF, false);
  SDL_GameControllerClose(p->controller);
  *p = Pad{};
}

void padButton(const SDL_ControllerButtonEvent& e) {
  Pad* p = padOf(e.which);
  if (p == nullptr) return;
  const bool down = e.state == SDL_PRESSED;
  switch (e.button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: setPadSource(*p, kPadUp, 1, down); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: setPadSource(*p, kPadDown, 1, down); break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: setPadSource(*p, kPadLeft, 1, down); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: setPadSource(*p, kPadRight, 1, down); break;
    case SDL_CONTROLLER_BUTTON_A: setPadSource(*p, kPadSpace, 1, down); break;
    case SDL_CONTROLLER_BUTTON_START: setPadSource(*p, kPadEnter, 1, down); break;
    case SDL_CONTROLLER_BUTTON_BACK: setPadSource(*p, kPadEsc, 1, down); break;
    default: break;
  }
}

// The left stick, with a dead zone and some hysteresis so that it does not chatter.
void padAxis(const SDL_ControllerAxisEvent& e) {
  Pad* p = padOf(e.which);
  if (p == nullptr) return;
  PadKey negative, positive;
  if (e.axis == SDL_CONTROLLER_AXIS_LEFTX) {
    negative = kPadLeft;
    positive = kPadRight;
  } else if (e.axis == SDL_CONTROLLER_AXIS_LEFTY) {
    negative = kPadUp;
    positive = kPadDown;
  } else {
    return;
  }
  auto update = [p](PadKey key, int amount) {
    const bool held = (p->sources[key] & 2) != 0;
    if (!held && amount > kStickPress) setPadSource(*p, key, 2, true);
    else if (held && amount < kStickRelease) setPadSource(*p, key, 2, false);
  };
  update(negative, -static_cast<int>(e.value));
  update(positive, e.value);
}

// --- Presentation ----------------------------------------------------------------------------

void takeScreenshot() {
  char name[32];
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
  const bool full = (SDL_GetWindowFlags(win->window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(win->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The largest 4:3 rectangle in the output, centred: the rest is the black letterbox.
SDL_Rect pictureRect() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(win->renderer, &w, &h);
  SDL_Rect r;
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
  const int factor = std::clamp((r.h + kHeight - 1) / kHeight, 1, 8);
  if (factor != win->upscaledFactor) {
    if (win->upscaled != nullptr) SDL_DestroyTexture(win->upscaled);
    win->upscaled = SDL_CreateTexture(win->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      kWidth * factor, kHeight * factor);
    if (win->upscaled != nullptr) SDL_SetTextureScaleMode(win->upscaled, SDL_ScaleModeLinear);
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
  const int w = kWidth * scale, h = kWidth * scale * kAspectHeight / kAspectWidth;
  win->window = SDL_CreateWindow("tcgame", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                     (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (win->window != nullptr) win->renderer = SDL_CreateRenderer(win->window, -1, SDL_RENDERER_ACCELERATED);
  if (win->window != nullptr && win->renderer == nullptr) win->renderer = SDL_CreateRenderer(win->window, -1, 0);
  if (win->renderer != nullptr)
    win->picture = SDL_CreateTexture(win->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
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
  SDL_SetRenderTarget(win->renderer, nullptr);
  SDL_Texture* big = upscaledFor(r);
  if (big != nullptr && SDL_SetRenderTarget(win->renderer, big) == 0) {
    SDL_RenderCopy(win->renderer, win->picture, nullptr, nullptr);
    SDL_SetRenderTarget(win->renderer, nullptr);
  } else {
    big = win->picture;
  }
  SDL_SetRenderDrawColor(win->renderer, 0, 0, 0, 255);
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
          win->swallowedEnter[s] = true;
          break;
        }
        if (enter && !down && win->swallowedEnter[s]) {
          win->swallowedEnter[s] = false;
          break;
        }
        if (s == SDL_SCANCODE_F12) {
          if (down && !e.key.repeat) takeScreenshot();
          break;
        }
        const ScanCode k = scanCodeOf(s);
        if (k.code != 0) sendKey(k, down);  // a held key repeats its make code, as typematic does
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseHeldKeys();
        break;
      case SDL_CONTROLLERDEVICEADDED: openPad(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: closePad(e.cdevice.which); break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: padButton(e.cbutton); break;
      case SDL_CONTROLLERAXISMOTION: padAxis(e.caxis); break;
      default: break;
    }
  }
}

void windowClose() {
  if (win == nullptr) return;
  machineUnsubscribe(&windowFrontEnd);
  for (Pad& p : pads) {
    if (p.controller != nullptr) SDL_GameControllerClose(p.controller);
    p = Pad{};
  }
  std::fill(std::begin(padHolds), std::end(padHolds), 0);
  if (win->upscaled != nullptr) SDL_DestroyTexture(win->upscaled);
  if (win->picture != nullptr) SDL_DestroyTexture(win->picture);
  if (win->renderer != nullptr) SDL_DestroyRenderer(win->renderer);
  if (win->window != nullptr) SDL_DestroyWindow(win->window);
  delete win;
  win = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}
