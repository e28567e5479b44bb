// SPDX-License-Identifier: GPL-2.0-or-later
// The player's settings file: its place, its default text, reading it, and the precedence of the
// environment over it.
#include "host/config.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <toml++/toml.h>

#include "host/files.h"

namespace {

constexpr const char* kFolderName = "tcgame";
constexpr const char* kFileName = "tcgame.toml";
constexpr uint64_t kLargestFile = 1 << 20;  // far more than any settings file; a bigger one is a mistake
constexpr int kMostSkippedLines = 20;    // syntax errors before the whole file is given up
constexpr size_t kCommentColumn = 36;
constexpr size_t kShownProblems = 20;     // messages for the first problems of a file; the rest are counted

// What is wrong with a value, and on which line (0: the value's own line).
struct Problem {
  uint32_t line = 0;
  std::string what;
};

// One setting of the file: its place and comment, how its value is read (nothing is changed
// when it cannot be used) and how it is written.
struct Setting {
  std::string section;
  std::string key;
  std::string comment;
  std::function<Problem(const toml::node&)> read;
  std::function<std::string()> show;
};

// A TOML basic string ("..."): quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A value as the player wrote it, for messages.
std::string describe(const toml::node& node) {
  if (const auto* s = node.as_string()) return quoted(s->get());
  if (const auto* i = node.as_integer()) return std::to_string(i->get());
  if (const auto* b = node.as_boolean()) return b->get() ? "true" : "false";
  if (const auto* f = node.as_floating_point()) return std::to_string(f->get());
  if (node.is_array()) return "a list";
  if (node.is_table()) return "a section";
  return "a date or time";
}

std::string listOf(const std::vector<std::string>& words) {
  std::string text = "[";
  for (size_t i = 0; i < words.size(); ++i) text += (i ? ", " : "") + quoted(words[i]);
  return text + "]";
}

Setting number(const char* section, const char* key, int& field, int min, int max, std::string comment) {
  const std::string range = "from " + std::to_string(min) + " to " + std::to_string(max);
  return {section, key, std::move(comment),
          [&field, min, max, range](const toml::node& node) -> Problem {
            const std::optional<int64_t> v = node.value_exact<int64_t>();
            if (!v) return {0, "must be a whole number " + range + ", not " + describe(node)};
            if (*v < min || *v > max) return {0, "must be " + range + ", not " + std::to_string(*v)};
            field = static_cast<int>(*v);
            return {};
          },
          [&field] { return std::to_string(field); }};
}

Setting flag(const char* section, const char* key, bool& field, std::string comment) {
  return {section, key, std::move(comment),
          [&field](const toml::node& node) -> Problem {
            if (!node.is_boolean()) return {0, "must be true or false, not " + describe(node)};
            field = node.as_boolean()->get();
            return {};
          },
          [&field] { return std::string(field ? "true" : "false"); }};
}

Setting word(const char* section, const char* key, std::string& field, std::vector<std::string> words,
             std::string comment) {
  return {section, key, std::move(comment),
          [&field, words](const toml::node& node) -> Problem {
            const std::optional<std::string> v = node.value_exact<std::string>();
            if (v && std::find(words.begin(), words.end(), *v) != words.end()) {
              field = *v;
              return {};
            }
            std::string choices;
            for (size_t i = 0; i < words.size(); ++i)
              choices += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + quoted(words[i]);
            return {0, "must be " + choices + ", not " + describe(node)};
          },
          [&field] { return quoted(field); }};
}

// The audio device: "default" is SDL's default device, kept as an empty name.
Setting device(const char* section, const char* key, std::string& field, std::string comment) {
  return {section, key, std::move(comment),
          [&field](const toml::node& node) -> Problem {
            const std::optional<std::string> v = node.value_exact<std::string>();
            if (!v || v->empty()) return {0, "must be \"default\" or the name of an audio device, not " + describe(node)};
            field = *v == "default" ? "" : *v;
            return {};
          },
          [&field] { return quoted(field.empty() ? "default" : field); }};
}

// A list of names, each turned into an item by parse, which says what is wrong with a name it
// cannot take ("" when it takes it).
template <typename Item>
Setting nameList(const char* section, const char* key, std::vector<Item>& field, std::string comment,
                 std::function<std::string(const std::string&, Item&)> parse, std::function<std::string(const Item&)> name) {
  return {section, key, std::move(comment),
          [&field, parse](const toml::node& node) -> Problem {
            const toml::array* list = node.as_array();
            if (list == nullptr) return {0, "must be a list of names in brackets, not " + describe(node)};
            std::vector<Item> items;
            for (const toml::node& entry : *list) {
              const std::optional<std::string> text = entry.value_exact<std::string>();
              Item item{};
              const std::string wrong = text ? parse(*text, item) : "must hold names in quotes, not " + describe(entry);
              if (!wrong.empty()) return {entry.source().begin.line, wrong};
              if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
            }
            field = std::move(items);
            return {};
          },
          [&field, name] {
            std::vector<std::string> names;
            for (const Item& item : field) names.push_back(name(item));
            return listOf(names);
          }};
}

std::string parseKey(const std::string& text, DesktopKey& key) {
  if (!keyFromName(text, key)) return "has " + quoted(text) + ", which is not a key name SDL knows";
  if (key == kScreenshotKey) return "has \"F12\", which takes screenshots and cannot be bound";
  return "";
}

std::string parsePadInput(const std::string& text, PadInput& input) {
  if (padInputFromName(text, input)) return "";
  return "has " + quoted(text) + ", which is no controller button or axis (a, b, start, dpup, ... or +leftx, -lefty, ...)";
}

const char* const kGameKeyComments[kBoundKeys] = {
    "steer up (the map scrolls on)",
    "steer down (the map scrolls back)",
    "steer left; lowers the sound setting in the pause panel",
    "steer right; raises the sound setting in the pause panel",
    "fire; closes the pause panel",
    "pause; starts a game at the title, leaves the results",
    "quit the game; resumes from the pause",
    "save the moment of play to the selected slot",
    "load the selected slot",
    "hold to run time backwards",
    "select the quick slot for save and load",
    "select slot 1", "select slot 2", "select slot 3", "select slot 4", "select slot 5",
    "select slot 6", "select slot 7", "select slot 8", "select slot 9",
};

// Every setting of the file, in the file's order, read into and shown from s and b.
std::vector<Setting> settingsOf(HostSettings& s, Bindings& b) {
  std::vector<Setting> all = {
      number("window", "scale", s.scale, 1, 16, "window size at start: times the 320x200 picture, 1 to 16"),
      flag("window", "fullscreen", s.fullscreen, "start in full screen (Alt+Enter switches while playing)"),
      word("window", "filter", s.filter, {"sharp", "nearest", "smooth"},
           "enlarging: \"sharp\" (crisp, even pixels), \"nearest\" or \"smooth\""),
      word("window", "aspect", s.aspect, {"4:3", "square"}, "\"4:3\" as on the monitors of the time, or \"square\" pixels"),
      flag("window", "vsync", s.vsync, "show each picture at the display's refresh (no tearing)"),
      number("sound", "volume", s.volume, 0, 100, "the speaker's loudness, 0 (silent) to 100; the game's sound setting stays"),
      device("sound", "device", s.audioDevice, "\"default\", or the name of an audio device as SDL lists it"),
      number("sound", "latency_ms", s.latencyMs, 5, 250, "the sound's delay to aim for, 5 to 250 ms; raise it if it crackles"),
  };
  for (int k = 0; k < kBoundKeys; ++k)
    all.push_back(nameList<DesktopKey>("keys", kGameKeyNames[k], b.keys[k], kGameKeyComments[k], parseKey, nameOfKey));
  all.push_back(number("controller", "dead_zone", b.deadZone, 5, 95,
                       "how far (percent) a stick or trigger goes to press; lets go at half"));
  for (int k = 0; k < kBoundKeys; ++k)
    all.push_back(nameList<PadInput>("controller", kGameKeyNames[k], b.pad[k], kGameKeyComments[k], parsePadInput,
                                     nameOfPadInput));
  return all;
}

// What the file says about each section, above its settings.
const char* sectionComment(const std::string& section) {
  if (section == "keys") return "# Each game key: a list of keyboard keys by their SDL names (\"Left Ctrl\", \"X\", \"Keypad 8\", ...).";
  if (section == "controller")
    return "# Buttons by SDL's names (a, b, x, y, back, start, leftshoulder, dpup, ...); sticks and triggers as\n"
           "# +axis or -axis (leftx, lefty, rightx, righty, lefttrigger, righttrigger; -lefty: left stick up).";
  return nullptr;
}

// Problems with the line they are on, put in line order at the end (a TOML table keeps its keys
// sorted by name, not in the file's order).
class Problems {
 public:
  explicit Problems(std::string file) : file_(std::move(file)) {}
  void add(uint32_t line, std::string what) { lines_.push_back({line, std::move(what)}); }
  // What becomes of the whole file; said after the problems, however many there were.
  void conclude(uint32_t line, std::string what) { verdict_ = {line, std::move(what)}; }
  // The first kShownProblems, then how many more, as for a key script: a file of thousands of
  // mistakes is not copied to the terminal line by line.
  void moveTo(std::vector<std::string>& notes) {
    std::stable_sort(lines_.begin(), lines_.end(), [](const Problem& a, const Problem& b) { return a.line < b.line; });
    for (size_t i = 0; i < lines_.size() && i < kShownProblems; ++i) notes.push_back(shown(lines_[i]));
    if (lines_.size() > kShownProblems)
      notes.push_back(shown({lines_[kShownProblems].line, "and " + std::to_string(lines_.size() - kShownProblems) +
                                                              " more problem(s) from this line on"}));
    if (!verdict_.what.empty()) notes.push_back(shown(verdict_));
    lines_.clear();
    verdict_ = {};
  }

 private:
  std::string shown(const Problem& p) const { return file_ + ":" + std::to_string(p.line) + ": " + p.what; }
  std::string file_;
  std::vector<Problem> lines_;
  Problem verdict_;
};

// Empties line number `line` (from 1) of text, keeping the line count; false when it has
// nothing left to empty.
bool emptyLine(std::string& text, uint32_t line) {
  size_t start = 0;
  for (uint32_t n = 1; n < line; ++n) {
    start = text.find('\n', start);
    if (start == std::string::npos) return false;
    ++start;
  }
  const size_t end = std::min(text.find('\n', start), text.size());
  if (line == 0 || text.find_first_not_of(" \t\r", start) >= end) return false;
  text.erase(start, end - start);
  return true;
}

// The file's table. A line with a syntax error is reported and left out, and the rest read
// again, so that one slip costs only its own setting.
toml::table parseSkippingBadLines(std::string text, const std::string& file, Problems& problems) {
  for (int skipped = 0;; ++skipped) {
    try {
      return toml::parse(text, file);
    } catch (const toml::parse_error& e) {
      const uint32_t line = e.source().begin.line;
      const std::string what = "syntax error: " + std::string(e.description());
      if (skipped == kMostSkippedLines || !emptyLine(text, line)) {
        problems.conclude(line, what + "; the file is not used, every setting keeps its default");
        return toml::table{};
      }
      problems.add(line, what + "; the line is skipped");
    }
  }
}

Setting* find(std::vector<Setting>& all, const std::string& section, const std::string& key) {
  for (Setting& s : all)
    if (s.section == section && s.key == key) return &s;
  return nullptr;
}

bool knownSection(const std::vector<Setting>& all, const std::string& section) {
  return std::any_of(all.begin(), all.end(), [&](const Setting& s) { return s.section == section; });
}

void readSection(const std::string& section, const toml::table& table, std::vector<Setting>& all, Problems& problems) {
  for (auto&& [key, node] : table) {
    const std::string name = section + "." + std::string(key.str());
    Setting* setting = find(all, section, std::string(key.str()));
    if (setting == nullptr) {
      problems.add(key.source().begin.line, "unknown setting " + name + "; it is left out");
      continue;
    }
    const Problem p = setting->read(node);
    if (!p.what.empty())
      problems.add(p.line != 0 ? p.line : node.source().begin.line, name + " " + p.what + "; it stays " + setting->show());
  }
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A path that is, or can only be, a folder: one there, or one ending in "/".
bool namesFolder(const std::string& path) {
  struct stat st;
  return path.back() == '/' || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

// The settings file this run found missing; it is written with the defaults once the game is
// really under way (writeMissingSettingsFile), so a refused command line leaves no file behind.
std::string missingSettingsFile;

// Reads the file onto settings and bindings; a missing file leaves the defaults.
void readConfigFile(const std::string& path, HostSettings& settings, Bindings& bindings, std::vector<std::string>& notes) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!hostReadRegularFile(path, kLargestFile, "a settings file", bytes, why)) {
    if (!exists(path)) {
      missingSettingsFile = path;
      return;
    }
    notes.push_back("tcgame: cannot read the settings file " + path + " (" + why + "); running on the default settings");
    return;
  }
  applyConfigText(std::string(bytes.begin(), bytes.end()), path, settings, bindings, notes);
}

}  // namespace

std::string configFilePath(EnvironmentLookup lookup, const HostSettings& fromEnvironment, std::vector<std::string>& notes) {
  if (fromEnvironment.configFile == "none") return "";
  if (!fromEnvironment.configFile.empty()) return fromEnvironment.configFile;
  if (fromEnvironment.headless) return "";  // tests and key scripts run on the defaults
  // The XDG rule: a relative XDG_CONFIG_HOME is ignored.
  const char* xdg = lookup("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/" + kFolderName + "/" + kFileName;
  const std::string home = hostHomeDirectory();
  if (home.empty()) {
    notes.push_back("tcgame: no home folder to keep the settings file in; running on the default settings");
    return "";
  }
  return home + "/.config/" + kFolderName + "/" + kFileName;
}

std::string defaultConfigText() {
  HostSettings settings;
  Bindings bindings = defaultBindings();
  std::string text =
      "# tcgame's settings, written with the defaults on the first run. Edit them freely: the game never\n"
      "# writes over this file (delete it to get the defaults back). A TCGAME_* variable of the environment\n"
      "# (TCGAME_SCALE, TCGAME_FULLSCREEN, ...) wins over this file for one run.\n";
  std::string section;
  for (const Setting& s : settingsOf(settings, bindings)) {
    if (s.section != section) {
      section = s.section;
      text += "\n[" + section + "]\n";
      if (const char* comment = sectionComment(section)) text += std::string(comment) + "\n";
    }
    std::string line = s.key + " = " + s.show();
    line.resize(std::max(line.size() + 1, kCommentColumn), ' ');
    text += line + "# " + s.comment + "\n";
  }
  return text;
}

void applyConfigText(const std::string& text, const std::string& file, HostSettings& settings, Bindings& bindings,
                     std::vector<std::string>& notes) {
  Problems problems(file);
  const toml::table root = parseSkippingBadLines(text, file, problems);
  std::vector<Setting> all = settingsOf(settings, bindings);
  for (auto&& [name, node] : root) {
    const std::string section(name.str());
    const uint32_t line = name.source().begin.line;
    if (!knownSection(all, section)) {
      problems.add(line, "unknown section [" + section + "] (there are [window], [sound], [keys] and [controller]); it is left out");
    } else if (!node.is_table()) {
      problems.add(line, section + " must be a section, [" + section + "], not " + describe(node) + "; it is left out");
    } else {
      readSection(section, *node.as_table(), all, problems);
    }
  }
  problems.moveTo(notes);
}

void writeMissingSettingsFile(std::vector<std::string>& notes) {
  if (missingSettingsFile.empty()) return;
  const std::string path = std::exchange(missingSettingsFile, std::string());
  const std::string text = defaultConfigText();
  std::string why;
  if (hostWriteNewFile(path, std::vector<uint8_t>(text.begin(), text.end()), why))
    notes.push_back("tcgame: wrote the default settings to " + path + " (edit it to change keys, window and sound)");
  else if (!exists(path))  // another run may have written it first: that one is kept
    notes.push_back("tcgame: cannot write the settings file " + path + " (" + why + "); running on the default settings");
}

bool loadSettings(EnvironmentLookup lookup, HostSettings& settings, Bindings& bindings, std::vector<std::string>& errors,
                  std::vector<std::string>& notes) {
  missingSettingsFile.clear();
  bindings = defaultBindings();
  if (!readHostSettings(lookup, settings, errors)) return false;
  const std::string path = configFilePath(lookup, settings, notes);
  if (path.empty()) return true;
  if (path == settings.configFile && namesFolder(path)) {
    errors.push_back("TCGAME_CONFIG must name a settings file, not the folder \"" + path + "\"");
    return false;
  }
  HostSettings fromFile;
  readConfigFile(path, fromFile, bindings, notes);
  return readHostSettingsOver(lookup, fromFile, settings, errors);
}
