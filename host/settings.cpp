// SPDX-License-Identifier: GPL-2.0-or-later
// The host settings from the environment.
#include "host/settings.h"

#include <cstdint>
#include <initializer_list>

// Turns environment variables into a HostSettings value. readHostSettings starts from the defaults
// and readHostSettingsOver from a given base; both read through Reader, which records a message
// for a value it cannot use and returns a fallback. Reading goes on after an error, so one pass
// reports the errors of all variables. The result goes to the caller's object; nothing here copies
// it into hostSettings.
HostSettings hostSettings;

namespace {

bool parseUnsigned(const std::string& text, uint64_t max, uint64_t& value) {
  // Eighteen digits fit in 64 bits, so the sum below cannot overflow before it is compared with
  // max. Empty text is refused here too.
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= max;
}

class Reader {
 public:
  Reader(EnvironmentLookup lookup, std::vector<std::string>& errors) : lookup_(lookup), errors_(errors) {}

  // The value of a variable, or empty when it is unset.
  std::string get(const char* name) const {
    const char* v = lookup_(name);
    return v == nullptr ? std::string() : std::string(v);
  }

  // A variable with a fixed set of words; returns the index of the word or fallback when unset.
  int choice(const char* name, std::initializer_list<const char*> words, int fallback) {
    // Matching is exact, including case. The list grows as words are passed over, so it is
    // complete by the time no word has matched and the message needs it.
    const std::string v = get(name);
    if (v.empty()) return fallback;
    int i = 0;
    std::string list;
    for (const char* w : words) {
      if (v == w) return i;
      list += (i ? ", " : "") + std::string(w);
      ++i;
    }
    fail(name, v, "one of " + list);
    return fallback;
  }

  uint64_t number(const char* name, uint64_t min, uint64_t max, uint64_t fallback) {
    const std::string v = get(name);
    if (v.empty()) return fallback;
    uint64_t value;
    // parseUnsigned checks the upper limit and this line the lower; value is only read once
    // parsing has succeeded.
    if (!parseUnsigned(v, max, value) || value < min) {
      fail(name, v, "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
      return fallback;
    }
    return value;
  }

  void fail(const char* name, const std::string& value, const std::string& expected) {
    errors_.push_back(std::string(name) + "=\"" + value + "\" cannot be used: expected " + expected);
  }

 private:
  EnvironmentLookup lookup_;
  std::vector<std::string>& errors_;
};

}  // namespace

bool parseRetraceList(const std::string& text, std::vector<uint64_t>& retraces) {
  retraces.clear();
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // Spaces around an item are dropped, so "5, 70" gives 5 and 70. An empty item, as after a
    // trailing comma, makes the whole list invalid; the items read before it stay in retraces.
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    while (!item.empty() && item.back() == ' ') item.pop_back();
    uint64_t value;
    if (!parseUnsigned(item, UINT64_C(1) << 50, value)) return false;
    retraces.push_back(value);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

bool readHostSettings(EnvironmentLookup lookup, HostSettings& settings, std::vector<std::string>& errors) {
  return readHostSettingsOver(lookup, HostSettings{}, settings, errors);
}

bool readHostSettingsOver(EnvironmentLookup lookup, const HostSettings& base, HostSettings& settings,
                          std::vector<std::string>& errors) {
  errors.clear();
  Reader r(lookup, errors);
  settings = base;
  // Read before the clock, whose default depends on it: virtual without a window, real with one.
  settings.headless = r.choice("TCGAME_VIDEO", {"window", "none"}, 0) == 1;
  settings.virtualClock = r.choice("TCGAME_CLOCK", {"real", "virtual"}, settings.headless ? 1 : 0) == 1;
  settings.hz = static_cast<uint32_t>(r.number("TCGAME_HZ", 1, 1000, 70));
  settings.egaAdapter = r.choice("TCGAME_ADAPTER", {"vga", "ega"}, 0) == 1;
  const std::string audio = r.get("TCGAME_AUDIO");
  if (!audio.empty()) {
    // rfind from position 0 is a prefix test, and the length check demands a name after "wav:". A
    // refused value leaves base's audio in place.
    if (audio == "device" || audio == "none" || (audio.rfind("wav:", 0) == 0 && audio.size() > 4)) settings.audio = audio;
    else r.fail("TCGAME_AUDIO", audio, "device, none or wav:FILE");
  }
  settings.keysFile = r.get("TCGAME_KEYS");
  settings.traceFile = r.get("TCGAME_TRACE");
  settings.captureDir = r.get("TCGAME_CAPTURE");
  settings.captureAt = r.get("TCGAME_CAPTURE_AT");
  std::vector<uint64_t> list;
  // The list is parsed only to check it; the setting keeps the text.
  if (!settings.captureAt.empty() && !parseRetraceList(settings.captureAt, list))
    r.fail("TCGAME_CAPTURE_AT", settings.captureAt, "a comma list of retrace numbers");
  const std::string stop = r.get("TCGAME_STOP_AT");
  // Set only when the variable has a value, because number returns an unsigned fallback and could
  // not give back the -1 that means no stop.
  if (!stop.empty()) settings.stopAt = static_cast<int64_t>(r.number("TCGAME_STOP_AT", 0, UINT64_C(1) << 50, 0));
  settings.recordFile = r.get("TCGAME_RECORD");
  settings.stateFile = r.get("TCGAME_STATE");
  settings.builtinData = r.choice("TCGAME_BUILTIN", {"on", "off"}, 0) == 0;
  settings.scale = static_cast<int>(r.number("TCGAME_SCALE", 1, 16, static_cast<uint64_t>(base.scale)));
  settings.fullscreen = r.choice("TCGAME_FULLSCREEN", {"0", "1"}, base.fullscreen) == 1;
  static const char* const kFilters[] = {"sharp", "nearest", "smooth"};
  // choice works with indexes, so base's word is turned into its place in kFilters; an unknown
  // word counts as sharp. Both word lists must keep the same order.
  const int filter = base.filter == "smooth" ? 2 : base.filter == "nearest" ? 1 : 0;
  settings.filter = kFilters[r.choice("TCGAME_FILTER", {"sharp", "nearest", "smooth"}, filter)];
  settings.aspect = r.choice("TCGAME_ASPECT", {"4:3", "square"}, base.aspect == "square") == 0 ? "4:3" : "square";
  // Here "1" is word 0, so the fallback is inverted: a base with vsync on gives index 0, which
  // compares equal and stays on.
  settings.vsync = r.choice("TCGAME_VSYNC", {"1", "0"}, !base.vsync) == 0;
  settings.configFile = r.get("TCGAME_CONFIG");
  return errors.empty();
}
