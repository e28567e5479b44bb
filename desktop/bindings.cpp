// SPDX-License-Identifier: GPL-2.0-or-later
// Key and controller bindings and their translation into the game's scan codes.
#include "desktop/bindings.h"

#include <SDL.h>

#include <cstdint>

#include "machine/keyboard_controller.h"

const char* const kGameKeyNames[kBoundKeys] = {"up",         "down",       "left",       "right",  "fire",
                                               "pause",      "quit",       "save_state", "load_state",
                                               "rewind",     "quick_slot", "slot_1",     "slot_2", "slot_3",
                                               "slot_4",     "slot_5",     "slot_6",     "slot_7", "slot_8",
                                               "slot_9"};

namespace {

struct ScanCode {
  uint8_t code;
  bool extended;  // sent after E0h
};

// What each game key sends: the codes of its own key (the grey arrows, Space, Enter, Esc).
constexpr ScanCode kGameCodes[kGameKeys] = {{0x48, true}, {0x50, true}, {0x4B, true}, {0x4D, true},
                                            {0x39, false}, {0x1C, false}, {0x01, false}};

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

// True when the handler would take the code for one of the seven keys (it looks at the code
// alone, whatever E0h came before).
bool actsAsGameKey(uint8_t code) {
  for (const ScanCode& g : kGameCodes)
    if (g.code == code) return true;
  return false;
}

void send(ScanCode k, bool make) {
  if (k.extended) keyboardControllerPush(0xE0);
  keyboardControllerPush(make ? k.code : static_cast<uint8_t>(k.code | 0x80));
}

// Bit k of a key set: game key k, or host action k - kGameKeys.
using KeySet = uint32_t;
static_assert(kBoundKeys <= 32);

struct HeldKey {
  bool held = false;
  KeySet gameKeys = 0;       // bit k: holds game key k (taken at the press)
  ScanCode own = {0, false};  // a key bound to nothing: the code it sent
};

struct PadState {
  uint32_t buttons = 0;                  // bit b: button b is down
  int8_t axes[SDL_CONTROLLER_AXIS_MAX] = {};  // the way each axis is pushed past the dead zone
  KeySet gameKeys = 0;                   // bit k: this controller holds game key k
};

Bindings active = defaultBindings();
HeldKey heldKeys[SDL_NUM_SCANCODES];
PadState pads[kMaxBoundPads];
int holders[kBoundKeys];  // how many keys and controllers hold each game key
void (*hostActionHandler)(HostAction action, bool down) = nullptr;

KeySet gameKeysOf(SDL_Keycode key) {
  KeySet bits = 0;
  for (int k = 0; k < kBoundKeys; ++k)
    for (SDL_Keycode bound : active.keys[k])
      if (bound == key) bits |= 1u << k;
  return bits;
}

// One more or one fewer holder of game key k: the make code goes out when the first takes
// hold, the break code when the last lets go.
// A host action goes to the host instead.
void hold(int k, bool on) {
  holders[k] += on ? 1 : -1;
  const bool changed = (on && holders[k] == 1) || (!on && holders[k] == 0);
  if (!changed) return;
  if (k < kGameKeys) send(kGameCodes[k], on);
  else if (hostActionHandler != nullptr) hostActionHandler(static_cast<HostAction>(k - static_cast<int>(kGameKeys)), on);
}

bool padInputActive(const PadState& pad, const PadInput& input) {
  if (input.axis) return pad.axes[input.index] == input.direction;
  return (pad.buttons >> input.index) & 1u;
}

// After a change of a controller's inputs: each game key it now holds or no longer holds.
void updatePad(PadState& pad) {
  for (int k = 0; k < kBoundKeys; ++k) {
    bool on = false;
    for (const PadInput& input : active.pad[k]) on = on || padInputActive(pad, input);
    const bool was = (pad.gameKeys >> k) & 1u;
    if (on == was) continue;
    pad.gameKeys ^= KeySet{1} << k;
    hold(k, on);
  }
}

PadState* padAt(int pad) { return pad >= 0 && pad < kMaxBoundPads ? &pads[pad] : nullptr; }

void releaseKey(HeldKey& h) {
  if (!h.held) return;
  for (int k = 0; k < kBoundKeys; ++k)
    if ((h.gameKeys >> k) & 1u) hold(k, false);
  if (h.own.code != 0) send(h.own, false);
  h = HeldKey{};
}

}  // namespace

const DesktopKey kScreenshotKey = SDLK_F12;

Bindings defaultBindings() {
  Bindings b;
  b.keys[kGameUp] = {SDLK_UP, SDLK_KP_8};
  b.keys[kGameDown] = {SDLK_DOWN, SDLK_KP_2};
  b.keys[kGameLeft] = {SDLK_LEFT, SDLK_KP_4};
  b.keys[kGameRight] = {SDLK_RIGHT, SDLK_KP_6};
  b.keys[kGameFire] = {SDLK_SPACE};
  b.keys[kGamePause] = {SDLK_RETURN, SDLK_KP_ENTER};
  b.keys[kGameQuit] = {SDLK_ESCAPE};
  auto button = [](SDL_GameControllerButton index) { return PadInput{false, index, 1}; };
  auto axis = [](SDL_GameControllerAxis index, int direction) { return PadInput{true, index, direction}; };
  b.pad[kGameUp] = {button(SDL_CONTROLLER_BUTTON_DPAD_UP), axis(SDL_CONTROLLER_AXIS_LEFTY, -1)};
  b.pad[kGameDown] = {button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), axis(SDL_CONTROLLER_AXIS_LEFTY, 1)};
  b.pad[kGameLeft] = {button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), axis(SDL_CONTROLLER_AXIS_LEFTX, -1)};
  b.pad[kGameRight] = {button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), axis(SDL_CONTROLLER_AXIS_LEFTX, 1)};
  b.pad[kGameFire] = {button(SDL_CONTROLLER_BUTTON_A)};
  b.pad[kGamePause] = {button(SDL_CONTROLLER_BUTTON_START)};
  b.pad[kGameQuit] = {button(SDL_CONTROLLER_BUTTON_BACK)};
  b.keys[boundKeyOf(kHostSave)] = {SDLK_F5};
  b.keys[boundKeyOf(kHostLoad)] = {SDLK_F9};
  b.keys[boundKeyOf(kHostRewind)] = {SDLK_BACKSPACE};
  b.pad[boundKeyOf(kHostRewind)] = {button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER)};
  b.keys[boundKeyOf(kHostQuickSlot)] = {SDLK_0};
  for (int n = 0; n < 9; ++n) b.keys[boundKeyOf(kHostSlot1) + n] = {SDLK_1 + n};
  return b;
}

bool keyFromName(const std::string& name, DesktopKey& key) {
  key = SDL_GetKeyFromName(name.c_str());
  return key != SDLK_UNKNOWN;
}

std::string nameOfKey(DesktopKey key) { return SDL_GetKeyName(key); }

bool padInputFromName(const std::string& name, PadInput& input) {
  const bool signedName = !name.empty() && (name[0] == '+' || name[0] == '-');
  if (!signedName) {
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    if (button != SDL_CONTROLLER_BUTTON_INVALID) {
      input = {false, button, 1};
      return true;
    }
  }
  const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str() + (signedName ? 1 : 0));
  if (axis == SDL_CONTROLLER_AXIS_INVALID) return false;
  const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  if (!signedName && !trigger) return false;  // a stick needs its way
  const int direction = signedName && name[0] == '-' ? -1 : 1;
  if (trigger && direction < 0) return false;  // a trigger rests at its low end
  input = {true, axis, direction};
  return true;
}

std::string nameOfPadInput(const PadInput& input) {
  if (!input.axis) return SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(input.index));
  const char* axis = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(input.index));
  std::string name = input.direction < 0 ? "-" : "+";
  name += axis;
  return name;
}

void bindingsUse(const Bindings& bindings) {
  bindingsForgetHeld();
  active = bindings;
}

void bindingsKey(DesktopKey key, KeyPosition keyPosition, bool down) {
  const SDL_Scancode position = static_cast<SDL_Scancode>(keyPosition);
  if (position < 0 || position >= SDL_NUM_SCANCODES) return;
  HeldKey& h = heldKeys[position];
  if (!down) {
    releaseKey(h);
    return;
  }
  if (!h.held) {
    h.held = true;
    h.gameKeys = gameKeysOf(key);
    const ScanCode own = scanCodeOf(position);
    if (h.gameKeys == 0 && own.code != 0 && !actsAsGameKey(own.code)) h.own = own;
    for (int k = 0; k < kGameKeys; ++k)
      if ((h.gameKeys >> k) & 1u) ++holders[k];
    for (int k = kGameKeys; k < kBoundKeys; ++k)
      if ((h.gameKeys >> k) & 1u) hold(k, true);
  }
  // Every press, first or repeated, sends the make code, as the keyboard's typematic does.
  for (int k = 0; k < kGameKeys; ++k)
    if ((h.gameKeys >> k) & 1u) send(kGameCodes[k], true);
  if (h.own.code != 0) send(h.own, true);
}

void bindingsPadButton(int pad, int button, bool down) {
  PadState* p = padAt(pad);
  if (p == nullptr || button < 0 || button >= 32) return;
  p->buttons = down ? (p->buttons | (1u << button)) : (p->buttons & ~(1u << button));
  updatePad(*p);
}

// Past the dead zone an axis presses its key; it lets go only below half of it, so a stick
// held near the edge does not chatter.
void bindingsPadAxis(int pad, int axis, int value) {
  PadState* p = padAt(pad);
  if (p == nullptr || axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return;
  const int press = 32767 * active.deadZone / 100, release = press / 2;
  int8_t& way = p->axes[axis];
  if ((way > 0 && value < release) || (way < 0 && value > -release)) way = 0;
  if (way == 0 && value > press) way = 1;
  if (way == 0 && value < -press) way = -1;
  updatePad(*p);
}

void bindingsPadGone(int pad) {
  PadState* p = padAt(pad);
  if (p == nullptr) return;
  *p = PadState{.buttons = 0, .axes = {}, .gameKeys = p->gameKeys};
  updatePad(*p);
}

void bindingsReleaseAll() {
  for (HeldKey& h : heldKeys) releaseKey(h);
  for (int pad = 0; pad < kMaxBoundPads; ++pad) bindingsPadGone(pad);
}

void bindingsResendHeld() {
  for (int k = 0; k < kGameKeys; ++k) send(kGameCodes[k], holders[k] > 0);
}

void bindingsSetHostActionHandler(void (*handler)(HostAction action, bool down)) { hostActionHandler = handler; }

void bindingsForgetHeld() {
  for (HeldKey& h : heldKeys) h = HeldKey{};
  for (PadState& p : pads) p = PadState{};
  for (int& n : holders) n = 0;
}
