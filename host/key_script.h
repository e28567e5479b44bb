// SPDX-License-Identifier: GPL-2.0-or-later
// Key scripts (TCGAME_KEYS): lines "RETRACE ACTION" with ACTION +key or -key, key one of
// esc enter space left right up down, grey-left grey-right grey-up grey-down grey-enter (sent
// with the E0h prefix) or 0xNN (any scan code; the break sets bit 7), or one of the host's keys:
// f5 (save), f9 (load), backspace (rewind while held), 0..9 (select the quick slot or slot N);
// '#' starts a comment.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_keys.h"

// One scan-code byte for the keyboard controller at the start of a retrace, or a press or
// release of one of the host's keys (hostKey not kNone; no scan code then).
struct KeyEvent {
  uint64_t retrace;
  uint8_t scanCode;
  HostKey hostKey = HostKey::kNone;
  bool down = false;
};

// Parses a whole script. The events come out ordered by retrace, in file order within one
// retrace. Returns false when a line cannot be read; errors then holds one message per such
// line, naming its line number, for the first 20, and one line counting the rest.
bool parseKeyScript(const std::string& text, std::vector<KeyEvent>& events, std::vector<std::string>& errors);
