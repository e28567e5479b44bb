// SPDX-License-Identifier: GPL-2.0-or-later
// Key scripts: the input as a TCGAME_KEYS script, read by parseKeyScript, then its events
// delivered retrace by retrace through the keyboard controller, either to the game's keyboard
// handler (keyBits) or to the BIOS's (the typeahead buffer, emptied as the demo's loop does).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "host/key_script.h"
#include "host/session.h"
#include "io/keyboard.h"
#include "machine/bios.h"
#include "machine/clock.h"

namespace {

constexpr uint64_t kRetraces = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartMachine();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<KeyEvent> events;
  std::vector<std::string> errors;
  const bool read = parseKeyScript(text, events, errors);
  fuzzCheck(read == errors.empty(), "a script reads when no line has an error");
  fuzzCheck(std::is_sorted(events.begin(), events.end(),
                           [](const KeyEvent& a, const KeyEvent& b) { return a.retrace < b.retrace; }),
            "events come out ordered by retrace");
  if (!read) return 0;
  fuzzResetMachine();
  const bool gameHandler = size % 2 == 0;
  if (gameHandler) installKeyboard();
  keyBits = 0;
  const uint64_t last = events.empty() ? 0 : std::min(events.back().retrace + 2, kRetraces);
  sessionSetKeyScript(std::move(events));
  for (uint64_t r = 1; r <= last; ++r) {
    machineAdvanceTo(retraceTime(r));
    while (!gameHandler && biosKeyWaiting()) biosReadKey();
    fuzzCheck(keyBits < 0x80, "keyBits holds the seven watched keys");
  }
  if (gameHandler) removeKeyboard();
  return 0;
}
