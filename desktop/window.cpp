// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL2 window, its presentation of the shown picture and its input.
#include "desktop/window.h"

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "desktop/bindings.h"
#include "desktop/png_file.h"
#include "desktop/present.h"
#include "desktop/window_manager.h"
#include "machine/clock.h"
#include "machine/console.h"
#include "machine/keyboard_controller.h"
#include "machine/machine_events.h"
#include "machine/picture_front_end.h"

namespace {

constexpr int kWidth = kPictureWidth, kHeight = kPictureHeight;

// Two ways to the screen, chosen at open: with a GPU, SDL's accelerated renderer (the picture as a
// texture, scaled by the GPU, vsync where the driver offers it); without one (a software
// rasteriser or none), the CPU scaler writes straight into the window's own surface, which is the
// cheapest path there. Either way a thread of its own presents, so that waiting for the monitor
// never holds up the game's clock: the game's thread offers every shown picture, the presenter
// shows the newest one at its own pace.
struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;  // the GPU path only; used by the presenter once it runs
  PresentFilter filter = PresentFilter::kSharp;
  PresentAspect aspect = PresentAspect::kFourThree;
  PresentMailbox mailbox;
  std::thread presenter;
  std::mutex sdl;                       // SDL's window state: the event pump against the presenter
  std::atomic<bool> redrawAll{true};    // the window's size or contents were lost: bars too
  SDL_Rect windowed{};                  // where full screen placed by hand puts the window back
  bool placedByHand = false;
  bool swallowedEnter[SDL_NUM_SCANCODES] = {};
};

Window* win = nullptr;

// --- Game controllers ------------------------------------------------------------------------

// Open controllers by slot; desktop/bindings.* turns their buttons and sticks into keys.
struct Pad {
  SDL_JoystickID id = -1;
  SDL_GameController* controller = nullptr;
};
Pad pads[kMaxBoundPads];

int padSlotOf(SDL_JoystickID id) {
  for (int i = 0; i < kMaxBoundPads; ++i)
    if (pads[i].controller != nullptr && pads[i].id == id) return i;
  return -1;
}

void openPad(int deviceIndex) {
  for (int i = 0; i < kMaxBoundPads; ++i) {
    Pad& p = pads[i];
    if (p.controller != nullptr) continue;
    p.controller = SDL_GameControllerOpen(deviceIndex);
    if (p.controller == nullptr) return;
    p.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p.controller));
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
  bindingsPadGone(slot);
  SDL_GameControllerClose(pads[slot].controller);
  pads[slot] = Pad{};
}

// --- Presentation ----------------------------------------------------------------------------

void takeScreenshot() {
  char name[32];
  for (int n = 1; n <= 9999; ++n) {
    std::snprintf(name, sizeof name, "tcgame-%04d.png", n);
    struct stat st;
    if (lstat(name, &st) == 0) continue;  // any entry, a dangling link too: nothing is written over
    std::string error;
    if (writePngFile(name, win->mailbox.lastOffered(), kWidth, kHeight, error))
      printErrorLine(std::string("tcgame: screenshot ") + name);
    else
      printErrorLine(std::string("tcgame: cannot write the screenshot ") + name + ": " + error);
    return;
  }
  printErrorLine("tcgame: no free screenshot name (tcgame-0001.png to tcgame-9999.png all exist)");
}

// The cursor shows over the window, except in full screen, where nothing points at anything.
void showCursorForMode() {
  const bool full = (SDL_GetWindowFlags(win->window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
}

// Full screen fills the display. A window manager sizes the window on SDL's request; without
// one nobody would, and SDL would draw for the whole display into a window of the old size. The
// window is then placed over the display first (so SDL's size is the window's real size) and put
// back where it was on the way out.
void enterFullscreen() {
  win->placedByHand = desktopLacksWindowManager(win->window);
  if (win->placedByHand) {
    SDL_GetWindowPosition(win->window, &win->windowed.x, &win->windowed.y);
    SDL_GetWindowSize(win->window, &win->windowed.w, &win->windowed.h);
    SDL_Rect display;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(win->window), 0), &display) == 0) {
      SDL_SetWindowPosition(win->window, display.x, display.y);
      SDL_SetWindowSize(win->window, display.w, display.h);
    }
  }
  SDL_SetWindowFullscreen(win->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void leaveFullscreen() {
  SDL_SetWindowFullscreen(win->window, 0);
  if (!win->placedByHand) return;
  SDL_SetWindowSize(win->window, win->windowed.w, win->windowed.h);
  SDL_SetWindowPosition(win->window, win->windowed.x, win->windowed.y);
  win->placedByHand = false;
}

void toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(win->window) & SDL_WINDOW_FULLSCREEN) != 0;
  {
    std::lock_guard<std::mutex> lock(win->sdl);
    if (full) leaveFullscreen();
    else enterFullscreen();
  }
  win->redrawAll = true;
  win->mailbox.repaint();
  showCursorForMode();
}

// The next event, taken while the presenter keeps off SDL's window state.
bool pollEvent(SDL_Event& e) {
  std::lock_guard<std::mutex> lock(win->sdl);
  return SDL_PollEvent(&e) != 0;
}

void windowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST: bindingsReleaseAll(); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: showCursorForMode(); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      win->redrawAll = true;
      win->mailbox.repaint();
      break;
    default: break;
  }
}

// True when SDL's accelerated renderer really runs on a GPU and not on a software rasteriser
// (Mesa's llvmpipe and softpipe, for instance), under which the window surface is cheaper.
bool onGpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return true;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
  if (name == nullptr) return false;
  const std::string text(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
    if (text.find(soft) != std::string::npos) return false;
  return true;
}

// The CPU path: the scaled picture written into the window's surface; only the picture's
// rectangle is drawn and sent again while the bars stay as they are.
void presentToSurface() {
  std::vector<uint32_t> picture;
  std::vector<uint32_t> staging;
  PresentScaler scaler;
  while (win->mailbox.take(picture)) {
    const bool all = win->redrawAll.exchange(false);
    std::unique_lock<std::mutex> lock(win->sdl);
    SDL_Surface* surface = SDL_GetWindowSurface(win->window);
    if (surface == nullptr) continue;
    lock.unlock();
    scaler.setLayout(surface->w, surface->h, win->filter, win->aspect);
    const uint32_t format = surface->format->format;
    const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    uint32_t* out;
    ptrdiff_t pitch;
    if (direct) {
      if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
      out = static_cast<uint32_t*>(surface->pixels);
      pitch = surface->pitch / 4;
    } else {
      staging.resize(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
      out = staging.data();
      pitch = surface->w;
    }
    if (all || !direct) scaler.drawBars(out, pitch);
    scaler.drawPicture(picture.data(), out, pitch);
    if (direct) {
      if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
      SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_RGB888, staging.data(), surface->w * 4,
                        format, surface->pixels, surface->pitch);
    }
    const PresentRect& r = scaler.picture();
    const SDL_Rect rect{r.x, r.y, r.w, r.h};
    lock.lock();
    if (all) SDL_UpdateWindowSurface(win->window);
    else SDL_UpdateWindowSurfaceRects(win->window, &rect, 1);
  }
}

// The GPU path. sharp: the picture enlarged by a whole factor with nearest (an exact copy of
// each pixel), then filtered down to its place, which blends only at the pixel edges.
void presentWithRenderer() {
  SDL_Renderer* renderer = win->renderer;
  SDL_Texture* picture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  SDL_SetTextureScaleMode(picture, win->filter == PresentFilter::kSmooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_Texture* enlarged = nullptr;
  int enlargedFactor = 0;
  std::vector<uint32_t> frame;
  while (picture != nullptr && win->mailbox.take(frame)) {
    std::unique_lock<std::mutex> lock(win->sdl);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const PresentRect r = presentPictureRect(w, h, win->filter, win->aspect);
    const SDL_Rect place{r.x, r.y, r.w, r.h};
    SDL_UpdateTexture(picture, nullptr, frame.data(), kWidth * 4);
    SDL_Texture* source = picture;
    if (win->filter == PresentFilter::kSharp) {
      const int factor = std::clamp((r.h + kHeight - 1) / kHeight, 1, 8);
      if (factor != enlargedFactor) {
        if (enlarged != nullptr) SDL_DestroyTexture(enlarged);
        enlarged = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, kWidth * factor,
                                     kHeight * factor);
        if (enlarged != nullptr) SDL_SetTextureScaleMode(enlarged, SDL_ScaleModeLinear);
        enlargedFactor = factor;
      }
      if (enlarged != nullptr && SDL_SetRenderTarget(renderer, enlarged) == 0) {
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        source = enlarged;
      }
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, source, nullptr, &place);
    SDL_RenderFlush(renderer);
    lock.unlock();
    SDL_RenderPresent(renderer);  // with vsync this waits for the monitor: only this thread waits
  }
  if (enlarged != nullptr) SDL_DestroyTexture(enlarged);
  if (picture != nullptr) SDL_DestroyTexture(picture);
  SDL_DestroyRenderer(renderer);
  win->renderer = nullptr;
}

// SDL's drivers that show nothing on any screen.
bool invisibleDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// With no display SDL falls back on a driver that shows nothing; a window nobody sees is only
// what the user wants when SDL_VIDEODRIVER asks for that driver by name.
bool invisibleUnasked() {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return invisibleDriver() && (asked == nullptr || SDL_strcasecmp(asked, SDL_GetCurrentVideoDriver()) != 0);
}

// Whether SDL's accelerated renderer runs on a GPU here, asked of a child process before this one
// starts SDL's video: loading the GL driver only to find a software rasteriser would leave this
// process with its threads and tens of megabytes for the whole run. No answer within a few
// seconds counts as no.
bool gpuPresent() {
  int answer[2];
  if (pipe(answer) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    close(answer[0]);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);  // the GL driver's own notes
    char yes = '0';
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && !invisibleDriver()) {
      SDL_Window* window = SDL_CreateWindow("", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
      SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
      if (renderer != nullptr && onGpu(renderer)) yes = '1';
    }
    _exit(write(answer[1], &yes, 1) == 1 ? 0 : 1);
  }
  close(answer[1]);
  char yes = '0';
  if (child > 0) {
    pollfd wait{answer[0], POLLIN, 0};
    if (poll(&wait, 1, 5000) != 1 || read(answer[0], &yes, 1) != 1) {
      yes = '0';
      kill(child, SIGKILL);
    }
    waitpid(child, nullptr, 0);
  }
  close(answer[0]);
  return yes == '1';
}

// The renderer for the GPU path, or nullptr when the window surface is the better way.
SDL_Renderer* gpuRenderer(bool vsync) {
  SDL_Renderer* renderer =
      SDL_CreateRenderer(win->window, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  if (renderer == nullptr) return nullptr;
  if (!onGpu(renderer)) {
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  if (SDL_GL_GetCurrentContext() != nullptr) SDL_GL_MakeCurrent(win->window, nullptr);  // for the presenter
  return renderer;
}

void setIcon(const IconPicture& icon) {
  if (icon.size == 0) return;
  // SDL copies the pixels; it only reads them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon.argb.data()), icon.size, icon.size, 32, icon.size * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(win->window, surface);
  SDL_FreeSurface(surface);
}

// The window's size at the start: the picture at `scale` times its width, with its filter's rows.
void initialSize(int scale, int& w, int& h) {
  w = kWidth * scale;
  const PresentRect r = presentPictureRect(w, 1 << 20, win->filter, win->aspect);
  h = r.h;
}

PictureFrontEnd windowFrontEnd(windowPresent, windowPumpEvents);

// A Wayland display named relative to XDG_RUNTIME_DIR cannot be found without it (and the
// Wayland library would say so on standard error first).
bool waylandReachable() {
  const char* name = SDL_getenv("WAYLAND_DISPLAY");
  return name != nullptr && (name[0] == '/' || SDL_getenv("XDG_RUNTIME_DIR") != nullptr);
}

// The displays the environment names, as the message for one that cannot be opened says them.
std::string namedDisplays() {
  std::string names;
  for (const auto& [variable, kind] : {std::pair{"DISPLAY", "the X display"}, std::pair{"WAYLAND_DISPLAY", "the Wayland display"}}) {
    const char* name = SDL_getenv(variable);
    if (name == nullptr) continue;
    names += (names.empty() ? "" : " nor ") + std::string(kind) + " \"" + name + "\" (" + variable + ")";
    if (std::strcmp(variable, "WAYLAND_DISPLAY") == 0 && !waylandReachable()) names += " without XDG_RUNTIME_DIR";
  }
  return names;
}

// SDL tries only the drivers of the displays the environment names (unless SDL_VIDEODRIVER says
// which): left to itself it would go through every driver it knows, with the system libraries'
// own complaints on standard error on the way, and end on one that shows nothing.
bool chooseVideoDriver(std::string& error) {
  if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return true;
  const bool x11 = SDL_getenv("DISPLAY") != nullptr, wayland = waylandReachable();
  if (SDL_getenv("DISPLAY") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr) {
    error = "no display to show it on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
  if (!x11 && !wayland) {
    error = "no display to show it on: cannot open " + namedDisplays();
    return false;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
  return true;
}

}  // namespace

bool windowOpen(int scale, bool fullscreen, std::string& error, const WindowLook& look) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM are the host's
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the window surface is the CPU path itself
  if (!chooseVideoDriver(error)) return false;
  const bool gpu = gpuPresent();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    error = SDL_getenv("SDL_VIDEODRIVER") != nullptr ? std::string("no display to show it on (") + SDL_GetError() + ")"
                                                     : "no display to show it on: cannot open " + namedDisplays();
    return false;
  }
  if (invisibleUnasked()) {
    error = "no display to show it on (SDL_VIDEODRIVER=offscreen runs a window that nobody sees)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    return false;
  }
  win = new Window;
  win->filter = presentFilterNamed(look.filter);
  win->aspect = presentAspectNamed(look.aspect);
  int w, h;
  initialSize(scale, w, h);
  // A window that starts in full screen is shown once it is there, never at its windowed size.
  win->window = SDL_CreateWindow("tcgame", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen ? SDL_WINDOW_HIDDEN : 0));
  if (win->window == nullptr) {
    error = SDL_GetError();
    windowClose();
    return false;
  }
  if (fullscreen) {
    enterFullscreen();
    SDL_ShowWindow(win->window);
  }
  setIcon(look.icon);
  SDL_SetWindowMinimumSize(win->window, kWidth, win->aspect == PresentAspect::kSquare ? kHeight : kHeight * 6 / 5);
  win->renderer = gpu ? gpuRenderer(look.vsync) : nullptr;
  if (win->renderer == nullptr) {
    if (SDL_GetWindowSurface(win->window) == nullptr) {
      error = SDL_GetError();
      windowClose();
      return false;
    }
    // Where SDL has no surface of the display's own (Wayland), it keeps the surface in a GL
    // texture of its own making; its context goes to the presenter's thread with the surface.
    if (SDL_GL_GetCurrentContext() != nullptr) SDL_GL_MakeCurrent(win->window, nullptr);
  }
  showCursorForMode();
  win->mailbox.repaint();  // black until the first picture
  // SDL keeps state of its own (its error message) for each thread that calls it, and frees it
  // itself only for threads it made.
  win->presenter = std::thread([present = win->renderer != nullptr ? presentWithRenderer : presentToSurface] {
    present();
    SDL_TLSCleanup();
  });
  machineSubscribe(&windowFrontEnd);
  return true;
}

bool windowIsOpen() { return win != nullptr; }

void windowPresent(const uint32_t* rgb) {
  if (win != nullptr) win->mailbox.offer(rgb);
}

void windowPumpEvents() {
  if (win == nullptr) return;
  SDL_Event e;
  while (pollEvent(e)) {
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
        bindingsKey(e.key.keysym.sym, s, down);
        break;
      }
      case SDL_WINDOWEVENT: windowEvent(e.window); break;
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
  machineUnsubscribe(&windowFrontEnd);
  for (Pad& p : pads) {
    if (p.controller != nullptr) SDL_GameControllerClose(p.controller);
    p = Pad{};
  }
  bindingsForgetHeld();
  win->mailbox.close();
  if (win->presenter.joinable()) win->presenter.join();
  if (win->renderer != nullptr) SDL_DestroyRenderer(win->renderer);
  if (win->window != nullptr) SDL_DestroyWindow(win->window);
  delete win;
  win = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}
