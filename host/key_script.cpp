// SPDX-License-Identifier: GPL-2.0-or-later
// Parsing of key scripts into timed scan-code bytes.
#include "host/key_script.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

constexpr size_t kShownErrors = 20;      // messages for the first bad lines; the rest are counted
constexpr size_t kShownLineChars = 80;   // of a bad line, so a huge one is not copied whole

struct NamedKey {
  const char* name;
  uint8_t code;
  bool extended;  // sent with the E0h prefix
};

constexpr NamedKey kKeys[] = {
    {"esc", 0x01, false},       {"enter", 0x1C, false},      {"space", 0x39, false},
    {"left", 0x4B, false},      {"right", 0x4D, false},      {"up", 0x48, false},
    {"down", 0x50, false},      {"grey-left", 0x4B, true},   {"grey-right", 0x4D, true},
    {"grey-up", 0x48, true},    {"grey-down", 0x50, true},   {"grey-enter", 0x1C, true},
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool parseRetrace(const std::string& word, uint64_t& value) {
  // The limit of 15 digits, leading zeros included, also keeps the sum below from overflowing 64
  // bits.
  if (word.empty() || word.size() > 15) return false;  // up to 10^15 retraces, far beyond any run
  value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

bool parseHexCode(const std::string& word, uint8_t& code) {
  // One or two digits after 0x, so the value always fits a byte; "0x" alone is refused.
  if (word.size() < 3 || word.size() > 4 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return false;
  unsigned value = 0;
  for (size_t i = 2; i < word.size(); ++i) {
    const int c = std::tolower(static_cast<unsigned char>(word[i]));
    if (!std::isxdigit(c)) return false;
    // For "0x4B": 4, then 4 * 16 + 11 = 75. Letters are already lower case here.
    value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  code = static_cast<uint8_t>(value);
  return true;
}

HostKey hostKeyNamed(const std::string& name) {
  if (name == "f5") return HostKey::kSave;
  if (name == "f9") return HostKey::kLoad;
  if (name == "backspace") return HostKey::kRewind;
  // Relies on kSlot0 to kSlot9 being consecutive: "3" gives kSlot0 + 3.
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return static_cast<HostKey>(static_cast<int>(HostKey::kSlot0) + (name[0] - '0'));
  return HostKey::kNone;
}

// The bytes of one action ("+key" or "-key"), or the host key it presses or releases; false
// when it is not one.
bool parseAction(const std::string& action, std::vector<uint8_t>& bytes, HostKey& host) {
  if (action.size() < 2 || (action[0] != '+' && action[0] != '-')) return false;
  const bool make = action[0] == '+';
  const std::string key = action.substr(1);
  // A host key returns with bytes left empty, so the caller makes one host event and no scan
  // codes.
  host = hostKeyNamed(lower(key));
  if (host != HostKey::kNone) return true;
  uint8_t code;
  if (parseHexCode(key, code)) {
    // Bit 7 marks the release: "-0x1C" sends 9Ch. A code that already has bit 7 set is the same
    // for + and -.
    bytes.push_back(make ? code : static_cast<uint8_t>(code | 0x80));
    return true;
  }
  const std::string name = lower(key);
  for (const NamedKey& k : kKeys) {
    if (name != k.name) continue;
    // The prefix is a byte of its own and is not changed by a release: "-grey-left" sends E0h,
    // CBh.
    if (k.extended) bytes.push_back(0xE0);
    bytes.push_back(make ? k.code : static_cast<uint8_t>(k.code | 0x80));
    return true;
  }
  return false;
}

}  // namespace

bool parseKeyScript(const std::string& text, std::vector<KeyEvent>& events, std::vector<std::string>& errors) {
  events.clear();
  errors.clear();
  std::istringstream in(text);
  std::string line;
  size_t badLines = 0;
  for (int number = 1; std::getline(in, line); ++number) {
    // Without a '#', find gives npos and substr keeps the whole line.
    const std::string content = line.substr(0, line.find('#'));
    std::istringstream words(content);
    std::string retraceWord, action, extra;
    if (!(words >> retraceWord)) continue;  // blank or comment only
    uint64_t retrace = 0;
    std::vector<uint8_t> bytes;
    HostKey host = HostKey::kNone;
    // Exactly two words are accepted; a third makes the line bad. parseAction comes last, so bytes
    // and host are filled only once the rest of the line is good.
    if (!(words >> action) || (words >> extra) || !parseRetrace(retraceWord, retrace) ||
        !parseAction(action, bytes, host)) {
      // Counted before the test, so lines past the limit still reach the total reported at the
      // end.
      if (++badLines > kShownErrors) continue;
      std::string shown = line.substr(0, kShownLineChars);
      // getline leaves the carriage return of a CRLF file on the line; the word parsing skips it
      // as white space, but the message would show it.
      if (!shown.empty() && shown.back() == '\r') shown.pop_back();
      errors.push_back("line " + std::to_string(number) + ": cannot read \"" + shown +
                       "\" (expected RETRACE +key or -key with key esc, enter, space, left, right, up, down, "
                       "grey-left, grey-right, grey-up, grey-down, grey-enter, 0xNN, f5, f9, backspace or 0 to 9)");
      continue;
    }
    if (host != HostKey::kNone) events.push_back({retrace, 0, host, action[0] == '+'});
    // A prefix and its code become two events with the same retrace.
    for (uint8_t b : bytes) events.push_back({retrace, b});
  }
  // 23 bad lines give 20 messages and "and 3 more line(s)".
  if (badLines > kShownErrors)
    errors.push_back("and " + std::to_string(badLines - kShownErrors) + " more line(s) that cannot be read");
  // The sort must be stable: events of one retrace keep their file order, and E0h stays directly
  // before its code.
  std::stable_sort(events.begin(), events.end(),
                   [](const KeyEvent& a, const KeyEvent& b) { return a.retrace < b.retrace; });
  // On false, events still holds what the readable lines gave.
  return errors.empty();
}
