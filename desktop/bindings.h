// SPDX-License-Identifier: GPL-2.0-or-later
// Key and controller bindings: which desktop keys, controller buttons and stick directions stand
// for each of the game's seven keys, and the translation of their events into that game key's
// scan codes (make and break, after E0h where the game key's own key has it), so the keyboard
// handler sees only the codes it knows. A desktop key bound to nothing passes on as its own set 1
// code, unless that code would act as one of the seven keys: those act only through a binding.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A desktop key as SDL names it (an SDL_Keycode), and its physical position (an SDL_Scancode);
// kept as plain integers so that the host process, which holds the bindings, needs no SDL.
using DesktopKey = int32_t;
// F12, which the window keeps for screenshots: no game key may be bound to it.
extern const DesktopKey kScreenshotKey;
using KeyPosition = int;

enum GameKey { kGameUp, kGameDown, kGameLeft, kGameRight, kGameFire, kGamePause, kGameQuit, kGameKeys };
// The host's keys, bound like the game's but sending nothing to the game: save and load a state,
// rewind while held, select the quick slot or slot 1..9 (host/save_states.h acts on them).
enum HostAction { kHostSave, kHostLoad, kHostRewind, kHostQuickSlot, kHostSlot1, kHostActions = kHostSlot1 + 9 };
constexpr int kBoundKeys = static_cast<int>(kGameKeys) + static_cast<int>(kHostActions);
// The index of a host action among the bound keys (after the game's seven).
constexpr int boundKeyOf(HostAction action) { return static_cast<int>(kGameKeys) + static_cast<int>(action); }
// "up", "down", "left", "right", "fire", "pause", "quit", then "save_state", "load_state",
// "rewind", "quick_slot", "slot_1" ... "slot_9": the names the settings file uses.
extern const char* const kGameKeyNames[kBoundKeys];
// Controllers are told apart by a slot number, 0 to kMaxBoundPads - 1.
constexpr int kMaxBoundPads = 8;

// A controller input: a button, or an axis pushed one way (triggers only go the + way).
struct PadInput {
  bool axis = false;
  int index = 0;      // an SDL_GameControllerButton, or an SDL_GameControllerAxis
  int direction = 1;  // axes: +1 or -1
  bool operator==(const PadInput&) const = default;
};

struct Bindings {
  std::vector<DesktopKey> keys[kBoundKeys];  // several desktop keys may share a game key
  std::vector<PadInput> pad[kBoundKeys];
  int deadZone = 50;  // percent of an axis's travel that presses its key; it lets go at half that
  bool operator==(const Bindings&) const = default;
};

// The arrow keys (and the keypad's), Space, Return (and the keypad's), Escape; d-pad and left
// stick, A, Start, Back. The host's: F5, F9, Backspace (and the left shoulder), 0, 1 .. 9.
Bindings defaultBindings();
// Where the host's keys go: the first press of a host action and its last release.
void bindingsSetHostActionHandler(void (*handler)(HostAction action, bool down));

// SDL's key names ("Left Ctrl", "X", "Keypad 8"), in any case; false for a name SDL does not know.
bool keyFromName(const std::string& name, DesktopKey& key);
std::string nameOfKey(DesktopKey key);
// SDL's button names ("a", "start", "dpup"), and "+axis" / "-axis" for the axes ("-lefty",
// "+righttrigger"; a trigger without a sign is its + way).
bool padInputFromName(const std::string& name, PadInput& input);
std::string nameOfPadInput(const PadInput& input);

// The bindings in use from now on; forgets every held key and controller input.
void bindingsUse(const Bindings& bindings);

// The translations; each sends its scan codes to the keyboard controller. `key` is what the key
// means in the desktop's layout (it picks the binding), `position` the physical key (it names the
// key while held, and gives the code of a key bound to nothing). A press of a held key is the
// typematic repeat: it sends the make code again.
void bindingsKey(DesktopKey key, KeyPosition position, bool down);
void bindingsPadButton(int pad, int button, bool down);
void bindingsPadAxis(int pad, int axis, int value);
// A controller went away: what it held lets go.
void bindingsPadGone(int pad);
// The window lost the keyboard: every held key and controller input lets go, so none stays stuck.
void bindingsReleaseAll();
// Tells the game again what is held now, each game key's make or break code (after a save state
// loaded, whose keys were those of its own moment).
void bindingsResendHeld();
// Forgets what is held without sending anything (the window closes).
void bindingsForgetHeld();
