// SPDX-License-Identifier: GPL-2.0-or-later
// Settings files: the input as tcgame.toml, read by applyConfigText over the defaults. Whatever it
// holds, every setting stays within its range, every message names the file and a line, each key
// and controller input it binds presses its game key's bit of keyBits through the game's own
// handler and lets go of it, and (for one input in 8) the default text read over the result gives
// back every default.
#include <SDL.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/bindings.h"
#include "fuzz/fuzz_machine.h"
#include "host/config.h"
#include "io/keyboard.h"
#include "machine/interrupts.h"

namespace {

// The bit of keyBits each game key owns.
constexpr uint8_t kGameKeyBits[kGameKeys] = {0x01, 0x02, 0x08, 0x04, 0x10, 0x20, 0x40};

bool inRange(const HostSettings& s, const Bindings& b) {
  return s.scale >= 1 && s.scale <= 16 && (s.filter == "sharp" || s.filter == "nearest" || s.filter == "smooth") &&
         (s.aspect == "4:3" || s.aspect == "square") && s.volume >= 0 && s.volume <= 100 && s.latencyMs >= 5 &&
         s.latencyMs <= 250 && b.deadZone >= 5 && b.deadZone <= 95;
}

bool sameFileSettings(const HostSettings& a, const HostSettings& b) {
  return a.scale == b.scale && a.fullscreen == b.fullscreen && a.filter == b.filter && a.aspect == b.aspect &&
         a.vsync == b.vsync && a.volume == b.volume && a.audioDevice == b.audioDevice && a.latencyMs == b.latencyMs;
}

// Every desktop key bound to game key k, each on a key position of its own, held down together:
// the handler sees k's bit set; all let go: keyBits is 0 again.
void pressEveryKeyOf(const Bindings& b, int k) {
  int position = 1;
  for (int pass = 0; pass < 2; ++pass) {
    const bool down = pass == 0;
    position = 1;
    for (DesktopKey key : b.keys[k]) {
      if (position >= SDL_NUM_SCANCODES) break;
      bindingsKey(key, position++, down);
      machineInterruptPoint();
      if (down) fuzzCheck((keyBits & kGameKeyBits[k]) != 0, "a bound key presses its game key");
    }
  }
  fuzzCheck(keyBits == 0, "letting go of every bound key lets go of every game key");
}

void pressEveryPadInputOf(const Bindings& b, int k) {
  for (const PadInput& input : b.pad[k]) {
    if (input.axis) bindingsPadAxis(0, input.index, input.direction * 32767);
    else bindingsPadButton(0, input.index, true);
    machineInterruptPoint();
    fuzzCheck((keyBits & kGameKeyBits[k]) != 0, "a bound controller input presses its game key");
  }
  bindingsPadGone(0);
  machineInterruptPoint();
  fuzzCheck(keyBits == 0, "a controller that goes away lets go of every game key");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartMachine();
  HostSettings settings;
  Bindings bindings = defaultBindings();
  std::vector<std::string> notes;
  applyConfigText(std::string(reinterpret_cast<const char*>(data), size), "f.toml", settings, bindings, notes);
  fuzzCheck(inRange(settings, bindings), "every setting stays within its range");
  for (const std::string& note : notes)
    fuzzCheck(note.rfind("f.toml:", 0) == 0 && note.size() > 7 && std::isdigit(static_cast<unsigned char>(note[7])),
              "every message names the file and a line");

  fuzzResetMachine();
  installKeyboard();
  keyBits = 0;
  bindingsUse(bindings);
  for (int k = 0; k < kGameKeys; ++k) {
    pressEveryKeyOf(bindings, k);
    pressEveryPadInputOf(bindings, k);
  }
  removeKeyboard();
  bindingsUse(defaultBindings());

  if (!fuzzOneIn(data, size, 8)) return 0;
  static const std::string defaults = defaultConfigText();
  std::vector<std::string> none;
  applyConfigText(defaults, "d.toml", settings, bindings, none);
  fuzzCheck(none.empty() && sameFileSettings(settings, HostSettings{}) && bindings == defaultBindings(),
            "the default text sets every setting to its default");
  return 0;
}
