// SPDX-License-Identifier: GPL-2.0-or-later
// The player's settings file and the key and controller bindings: first run, reading, bad files,
// precedence of the environment, and desktop keys reaching the game as its own scan codes.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop/bindings.h"
#include "host/config.h"
#include "io/keyboard.h"
#include "machine/interrupts.h"
#include "machine/keyboard_controller.h"
#include "machine/ports.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/program_run.h"

namespace {

// The environment the next load sees. It is a global because fakeLookup is handed over as a plain
// function and can carry no state of its own; replacing the map also ends the life of the strings
// that earlier lookups pointed into.
std::map<std::string, std::string> fakeEnvironment;
// An empty value counts as unset and gives null, just like a name that is absent, so a test cannot
// use an empty string to mean a value that is set but blank.
const char* fakeLookup(const char* name) {
  auto it = fakeEnvironment.find(name);
  return it == fakeEnvironment.end() || it->second.empty() ? nullptr : it->second.c_str();
}

// What one start of the host leaves behind. Errors go with ok being false and a run that must not
// start; notes are told to the player while the run goes on.
struct Loaded {
  bool ok = false;
  HostSettings settings;
  Bindings bindings;
  std::vector<std::string> errors, notes;
};

// Runs both settings steps in the host's order and gathers their messages. Since notes collects
// from both, a check on its size also shows that one problem is not told twice.
Loaded load(std::map<std::string, std::string> environment) {
  fakeEnvironment = std::move(environment);
  Loaded l;
  l.ok = loadSettings(fakeLookup, l.settings, l.bindings, l.errors, l.notes);
  // Takes no path, so what it writes depends on the loadSettings call just before it. It runs
  // after a failed load too, where it must do nothing.
  writeMissingSettingsFile(l.notes);  // as the host does when the game starts its graphics
  return l;
}

// The settings the file holds are the same in both.
void expectSameFileSettings(const HostSettings& s, const HostSettings& expected) {
  // Compared one by one so that a failure names the setting. A setting newly added to the file
  // needs a line here, or its reading goes unchecked.
  EXPECT_EQ(s.scale, expected.scale);
  EXPECT_EQ(s.fullscreen, expected.fullscreen);
  EXPECT_EQ(s.filter, expected.filter);
  EXPECT_EQ(s.aspect, expected.aspect);
  EXPECT_EQ(s.vsync, expected.vsync);
  EXPECT_EQ(s.volume, expected.volume);
  EXPECT_EQ(s.audioDevice, expected.audioDevice);
  EXPECT_EQ(s.latencyMs, expected.latencyMs);
}

// Takes the expected values from a fresh HostSettings and from defaultBindings, so a changed
// default needs no change here.
void expectDefaults(const Loaded& l) {
  expectSameFileSettings(l.settings, HostSettings{});
  EXPECT_TRUE(l.bindings == defaultBindings());
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// --- The file --------------------------------------------------------------------------------

TEST(ConfigFile, FirstRunWritesTheDefaultsASecondReadsThemAndAnEditedFileIsNeverWritten) {
  EnteredTempDir dir;
  const std::string file = dir.path() + "/xdg/tcgame/tcgame.toml";
  const std::map<std::string, std::string> env = {{"XDG_CONFIG_HOME", dir.path() + "/xdg"}};

  // The test makes neither xdg nor xdg/tcgame, so this first run has to create the folders as well
  // as the file. The settings are still the defaults, and the single note is the one about the
  // file written.
  Loaded first = load(env);
  ASSERT_TRUE(first.ok);
  expectDefaults(first);
  ASSERT_EQ(first.notes.size(), 1u);
  EXPECT_NE(first.notes[0].find("wrote the default settings to " + file), std::string::npos) << first.notes[0];
  const std::string written = readText(file);
  EXPECT_EQ(written, defaultConfigText());
  // Every setting line carries its comment.
  for (size_t at = 0, end; at < written.size(); at = end + 1) {
    end = written.find('\n', at);
    const std::string line = written.substr(at, end - at);
    // The spaced equals sign picks out the setting lines; section headings and blank lines pass
    // unchecked.
    if (line.find(" = ") != std::string::npos) {
      EXPECT_NE(line.find(" # "), std::string::npos) << line;
    }
  }

  // The file is there now, so nothing is written and nothing is said. Reading the default text
  // back must also give exactly the built-in defaults, which ties the text to the values in the
  // code.
  Loaded second = load(env);
  EXPECT_TRUE(second.notes.empty()) << joined(second.notes);
  expectDefaults(second);
  EXPECT_EQ(readText(file), written);

  // Names two settings only. The others must keep their defaults, and the lower-case x must be
  // found as a key name just as the upper-case X is in the tests below.
  const std::string edited = "[window]\nscale = 5\n\n[keys]\nfire = [\"x\", \"Left Ctrl\"]\n";
  dir.write("xdg/tcgame/tcgame.toml", edited);
  Loaded third = load(env);
  EXPECT_TRUE(third.notes.empty()) << joined(third.notes);
  EXPECT_EQ(third.settings.scale, 5);
  EXPECT_EQ(third.bindings.keys[kGameFire], (std::vector<SDL_Keycode>{SDLK_x, SDLK_LCTRL}));
  EXPECT_EQ(third.bindings.keys[kGameUp], defaultBindings().keys[kGameUp]);
  // Byte for byte the same: the settings the player left out are not filled in.
  EXPECT_EQ(readText(file), edited);
}

TEST(ConfigFile, EverySettingReadsBackAsWritten) {
  // Each value should differ from its default, for a setting that the reader skipped would
  // otherwise compare equal and go unnoticed.
  HostSettings changed;
  changed.scale = 2;
  changed.fullscreen = true;
  changed.filter = "smooth";
  changed.aspect = "square";
  changed.vsync = false;
  changed.volume = 40;
  // A quote and a backslash, the two characters that need escaping in the file's strings. The text
  // below escapes them once for the file and once more for C++, so \\\" there is \" in the file
  // and a bare quote in the value.
  changed.audioDevice = "USB \"Headset\" \\ Analog";
  changed.latencyMs = 60;
  const std::string text =
      "[window]\nscale = 2\nfullscreen = true\nfilter = \"smooth\"\naspect = \"square\"\nvsync = false\n"
      "[sound]\nvolume = 40\ndevice = \"USB \\\"Headset\\\" \\\\ Analog\"\nlatency_ms = 60\n"
      "[keys]\nup = [\"W\"]\nquit = [\"Q\", \"Escape\"]\n"
      "[controller]\ndead_zone = 30\nfire = [\"b\", \"righttrigger\"]\nleft = [\"-rightx\"]\n";
  HostSettings s;
  Bindings b = defaultBindings();
  std::vector<std::string> notes;
  // The second argument is only the name that messages begin with; the text is passed in and no
  // such file is needed. The settings and bindings go in holding their starting values and are
  // changed in place.
  applyConfigText(text, "t.toml", s, b, notes);
  EXPECT_TRUE(notes.empty()) << joined(notes);
  expectSameFileSettings(s, changed);
  // A list in the file replaces the default keys of that action and does not add to them, hence
  // exactly one key here.
  EXPECT_EQ(b.keys[kGameUp], std::vector<SDL_Keycode>{SDLK_w});
  EXPECT_EQ(b.keys[kGameQuit], (std::vector<SDL_Keycode>{SDLK_q, SDLK_ESCAPE}));
  EXPECT_EQ(b.deadZone, 30);
  // A PadInput is whether it is an axis, which button or axis, and the direction. A trigger needs
  // no sign and counts as +1, while "-rightx" becomes the right stick's horizontal axis with -1.
  EXPECT_EQ(b.pad[kGameFire], (std::vector<PadInput>{{false, SDL_CONTROLLER_BUTTON_B, 1},
                                                      {true, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1}}));
  EXPECT_EQ(b.pad[kGameLeft], (std::vector<PadInput>{{true, SDL_CONTROLLER_AXIS_RIGHTX, -1}}));
}

// One file with a single slip in it, and what must come of it. keptDefault returns true when the
// settings are as they should be after the slip, which for some files includes the good lines
// around it.
struct BadFile {
  const char* name;
  const char* text;
  // Counted from 1, and the line of the slip itself: for the list spread over several lines it is
  // 4, where "Nope" stands, not 2, where the list begins.
  int line;
  const char* says;  // a part of the message
  std::function<bool(const HostSettings&, const Bindings&)> keptDefault;
};

class BadFiles : public testing::TestWithParam<BadFile> {};

// Exactly one note is required, so a slip must not draw a second message: the misspelt section
// [windw] is reported, but not the scale inside it.
TEST_P(BadFiles, GiveOneMessageWithTheLineAndKeepTheDefault) {
  HostSettings s;
  Bindings b = defaultBindings();
  std::vector<std::string> notes;
  applyConfigText(GetParam().text, "my.toml", s, b, notes);
  ASSERT_EQ(notes.size(), 1u) << joined(notes);
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // that the message begins with the file name and line.
  EXPECT_EQ(notes[0].rfind("my.toml:" + std::to_string(GetParam().line) + ": ", 0), 0u) << notes[0];
  EXPECT_NE(notes[0].find(GetParam().says), std::string::npos) << notes[0];
  EXPECT_TRUE(GetParam().keptDefault(s, b)) << notes[0];
}

// At namespace scope so that the lambdas in the table below can use them without capturing
// anything.
const HostSettings kDefaults;
const Bindings kDefaultBindings = defaultBindings();

// The function at the end names each test after its BadFile, so the names must be unique and made
// of letters, digits and underscores, as GoogleTest demands. In the key lists one wrong name
// rejects the whole list: with "X" and "Spcae", fire keeps its default keys and X is not bound
// either.
INSTANTIATE_TEST_SUITE_P(
    Slips, BadFiles,
    testing::Values(
        // The line with the slip is left out; the lines around it still count.
        BadFile{"SyntaxError", "[window]\nvsync = false\nscale = = 5\nfullscreen = true\n", 3, "syntax error",
                [](const HostSettings& s, const Bindings&) { return s.scale == 3 && !s.vsync && s.fullscreen; }},
        BadFile{"UnknownKey", "[window]\nscal = 5\nscale = 4\n", 2, "unknown setting window.scal",
                [](const HostSettings& s, const Bindings&) { return s.scale == 4; }},
        BadFile{"UnknownSection", "[windw]\nscale = 5\n", 1, "unknown section [windw]",
                [](const HostSettings& s, const Bindings&) { return s.scale == kDefaults.scale; }},
        BadFile{"SectionAsValue", "\nwindow = 3\n", 2, "window must be a section",
                [](const HostSettings& s, const Bindings&) { return s.scale == kDefaults.scale; }},
        BadFile{"WrongType", "[window]\n\nfullscreen = \"yes\"\n", 3, "window.fullscreen must be true or false",
                [](const HostSettings& s, const Bindings&) { return !s.fullscreen; }},
        BadFile{"WrongWord", "[window]\nfilter = \"blur\"\n", 2, "window.filter must be \"sharp\", \"nearest\" or \"smooth\"",
                [](const HostSettings& s, const Bindings&) { return s.filter == "sharp"; }},
        BadFile{"OutOfRange", "[sound]\nvolume = 101\n", 2, "sound.volume must be from 0 to 100, not 101; it stays 100",
                [](const HostSettings& s, const Bindings&) { return s.volume == 100; }},
        BadFile{"FractionForWholeNumber", "[window]\nscale = 2.5\n", 2, "window.scale must be a whole number",
                [](const HostSettings& s, const Bindings&) { return s.scale == 3; }},
        BadFile{"UnknownKeyName", "[keys]\nfire = [\"X\", \"Spcae\"]\n", 2, "\"Spcae\", which is not a key name",
                [](const HostSettings&, const Bindings& b) { return b.keys[kGameFire] == kDefaultBindings.keys[kGameFire]; }},
        BadFile{"UnknownKeyNameInALongList", "[keys]\nup = [\n  \"W\",\n  \"Nope\",\n]\n", 4, "\"Nope\"",
                [](const HostSettings&, const Bindings& b) { return b.keys[kGameUp] == kDefaultBindings.keys[kGameUp]; }},
        BadFile{"KeyNotInAList", "[keys]\nfire = \"X\"\n", 2, "keys.fire must be a list",
                [](const HostSettings&, const Bindings& b) { return b.keys[kGameFire] == kDefaultBindings.keys[kGameFire]; }},
        BadFile{"ScreenshotKey", "[keys]\nfire = [\"F12\"]\n", 2, "screenshots",
                [](const HostSettings&, const Bindings& b) { return b.keys[kGameFire] == kDefaultBindings.keys[kGameFire]; }},
        BadFile{"UnknownButton", "[controller]\npause = [\"+a\"]\n", 2, "no controller button or axis",
                [](const HostSettings&, const Bindings& b) { return b.pad[kGamePause] == kDefaultBindings.pad[kGamePause]; }},
        BadFile{"StickWithoutItsWay", "[controller]\nup = [\"lefty\"]\n", 2, "\"lefty\"",
                [](const HostSettings&, const Bindings& b) { return b.pad[kGameUp] == kDefaultBindings.pad[kGameUp]; }},
        BadFile{"DeadZoneOutOfRange", "[controller]\ndead_zone = 100\n", 2, "controller.dead_zone must be from 5 to 95",
                [](const HostSettings&, const Bindings& b) { return b.deadZone == 50; }}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(ConfigFile, ProblemsComeInTheFilesOrder) {
  HostSettings s;
  Bindings b = defaultBindings();
  std::vector<std::string> notes;
  applyConfigText("[window]\nvsync = 1\nscale = 0\naspect = \"wide\"\n", "f", s, b, notes);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].rfind("f:2: window.vsync", 0), 0u) << notes[0];
  EXPECT_EQ(notes[1].rfind("f:3: window.scale", 0), 0u) << notes[1];
  EXPECT_EQ(notes[2].rfind("f:4: window.aspect", 0), 0u) << notes[2];
}

TEST(ConfigFile, AFileOfManySyntaxErrorsIsGivenUpWhole) {
  // The good scale at the top is the point of the test. After one syntax error the other lines
  // still count, but after this many the whole file is dropped, so scale ends at 3 and not at 5.
  std::string text = "[window]\nscale = 5\n";
  for (int i = 0; i < 30; ++i) text += "= =\n";
  HostSettings s;
  Bindings b = defaultBindings();
  std::vector<std::string> notes;
  applyConfigText(text, "f", s, b, notes);
  ASSERT_FALSE(notes.empty());
  EXPECT_LT(notes.size(), 30u) << "not a message for every line";
  EXPECT_NE(notes.back().find("the file is not used, every setting keeps its default"), std::string::npos) << notes.back();
  EXPECT_EQ(s.scale, 3);
}

TEST(ConfigFile, AnUnusableFolderOrFileIsSaidOnceAndTheRunGoesOnWithDefaults) {
  EnteredTempDir dir;
  // A folder nobody can make, not even root.
  Loaded noFolder = load({{"XDG_CONFIG_HOME", "/proc/tcgame-no-such-folder"}});
  EXPECT_TRUE(noFolder.ok);
  // Reading finds no file and writing then fails. The two steps share the notes, and together they
  // may give the player one message only.
  ASSERT_EQ(noFolder.notes.size(), 1u) << joined(noFolder.notes);
  EXPECT_NE(noFolder.notes[0].find("cannot write the settings file /proc/tcgame-no-such-folder/tcgame/tcgame.toml"),
            std::string::npos)
      << noFolder.notes[0];
  EXPECT_NE(noFolder.notes[0].find("running on the default settings"), std::string::npos) << noFolder.notes[0];
  expectDefaults(noFolder);

  // A plain file stands where a folder is needed, so the tcgame folder cannot be made below it.
  dir.write("plain-file", "not a folder");
  Loaded fileForFolder = load({{"XDG_CONFIG_HOME", dir.path() + "/plain-file"}});
  EXPECT_TRUE(fileForFolder.ok);
  ASSERT_EQ(fileForFolder.notes.size(), 1u) << joined(fileForFolder.notes);
  EXPECT_NE(fileForFolder.notes[0].find("running on the default settings"), std::string::npos);
  expectDefaults(fileForFolder);

  // The default file is a folder: said, and the run goes on (the player did not name it).
  std::filesystem::create_directories(dir.path() + "/config/tcgame/tcgame.toml");
  // Here something exists at the path but cannot be read as a file. This is a note and not an
  // error, unlike the folder named through TCGAME_CONFIG in the next test.
  Loaded defaultIsAFolder = load({{"XDG_CONFIG_HOME", dir.path() + "/config"}});
  EXPECT_TRUE(defaultIsAFolder.ok);
  ASSERT_EQ(defaultIsAFolder.notes.size(), 1u) << joined(defaultIsAFolder.notes);
  EXPECT_NE(defaultIsAFolder.notes[0].find("cannot read the settings file"), std::string::npos)
      << defaultIsAFolder.notes[0];
  expectDefaults(defaultIsAFolder);
}

// TCGAME_CONFIG naming a folder (one there, or any name ending in "/") is a setting that cannot
// be used: the run stops with a message before anything is made.
TEST(ConfigFile, ConfigNamingAFolderIsAnError) {
  EnteredTempDir dir;
  // The first name is a folder that exists, although it looks like a file name. The second exists
  // nowhere, and only its final slash marks it as a folder.
  mkdir((dir.path() + "/folder.toml").c_str(), 0755);
  for (const std::string& named : {dir.path() + "/folder.toml", dir.path() + "/new/"}) {
    SCOPED_TRACE(named);
    const Loaded l = load({{"TCGAME_CONFIG", named}});
    EXPECT_FALSE(l.ok);
    ASSERT_EQ(l.errors.size(), 1u) << joined(l.errors);
    EXPECT_NE(l.errors[0].find("TCGAME_CONFIG must name a settings file, not the folder"), std::string::npos)
        << l.errors[0];
    // load has already made this call once. With a fresh list, this one shows that a refused name
    // leaves nothing waiting to be written.
    std::vector<std::string> notes;
    writeMissingSettingsFile(notes);
    EXPECT_TRUE(notes.empty()) << joined(notes);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/new")) << "no folder is made";
}

// A file of many problems gives the first twenty and how many more, as a key script does.
TEST(ConfigFile, ProblemsPastTheTwentiethAreCounted) {
  // One unknown section to a line, numbered from 1, so that a section's number is also its line
  // number.
  std::string text;
  for (int i = 1; i <= 1000; ++i) text += "[unknown" + std::to_string(i) + "]\n";
  HostSettings s;
  Bindings b = defaultBindings();
  std::vector<std::string> notes;
  applyConfigText(text, "f", s, b, notes);
  // Twenty messages and one summary. The summary carries the line of the first problem it stands
  // for, 21, and the number left over, 1000 - 20 = 980.
  ASSERT_EQ(notes.size(), 21u);
  EXPECT_EQ(notes[0].rfind("f:1: unknown section [unknown1]", 0), 0u) << notes[0];
  EXPECT_EQ(notes[19].rfind("f:20: unknown section [unknown20]", 0), 0u) << notes[19];
  EXPECT_EQ(notes[20], "f:21: and 980 more problem(s) from this line on");
}

// --- Precedence ------------------------------------------------------------------------------

TEST(ConfigFile, TheEnvironmentBeatsTheFileAndTheFileBeatsTheDefaults) {
  EnteredTempDir dir;
  // Each level is seen to win once: scale and vsync are in both the file and the environment with
  // different values, filter is in the file alone, and aspect is in neither.
  dir.write("s.toml", "[window]\nscale = 5\nfilter = \"smooth\"\nvsync = false\n");
  Loaded l = load({{"TCGAME_CONFIG", dir.path() + "/s.toml"}, {"TCGAME_SCALE", "7"}, {"TCGAME_VSYNC", "1"}});
  ASSERT_TRUE(l.ok) << joined(l.errors);
  EXPECT_EQ(l.settings.scale, 7);          // the environment
  EXPECT_TRUE(l.settings.vsync);           // the environment
  EXPECT_EQ(l.settings.filter, "smooth");  // the file
  EXPECT_EQ(l.settings.aspect, "4:3");     // the default
  EXPECT_TRUE(l.notes.empty()) << joined(l.notes);
}

TEST(ConfigFile, HeadlessRunsAndConfigNoneReadNoFile) {
  EnteredTempDir dir;
  mkdir((dir.path() + "/xdg").c_str(), 0755);
  mkdir((dir.path() + "/xdg/tcgame").c_str(), 0755);
  dir.write("xdg/tcgame/tcgame.toml", "[window]\nscale = 5\n");
  // Without a window the default file is passed over, so scale stays 3 although the file says 5.
  Loaded headless = load({{"XDG_CONFIG_HOME", dir.path() + "/xdg"}, {"TCGAME_VIDEO", "none"}});
  EXPECT_EQ(headless.settings.scale, 3);
  Loaded none = load({{"XDG_CONFIG_HOME", dir.path() + "/xdg"}, {"TCGAME_CONFIG", "none"}});
  EXPECT_EQ(none.settings.scale, 3);
  // A file named outright is read even without a window; only the default place is skipped.
  Loaded named = load({{"TCGAME_VIDEO", "none"}, {"TCGAME_CONFIG", dir.path() + "/xdg/tcgame/tcgame.toml"}});
  EXPECT_EQ(named.settings.scale, 5);
  struct stat st;
  EXPECT_NE(stat((dir.path() + "/none").c_str(), &st), 0) << "\"none\" is no file name";
  // The counter-check: the same folder with neither setting in the way gives 5, so the 3s above
  // came from not reading the file and not from a file that could not be found.
  Loaded windowed = load({{"XDG_CONFIG_HOME", dir.path() + "/xdg"}});
  EXPECT_EQ(windowed.settings.scale, 5);
}

TEST(ConfigFile, WithoutXdgConfigHomeTheFileIsInDotConfig) {
  // The real home folder, since the fake environment has no HOME and configFilePath still answers
  // with this one. A HOME that is missing or not absolute leaves nothing to compare with.
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') GTEST_SKIP() << "no HOME";
  std::vector<std::string> notes;
  HostSettings s;
  // The XDG rules allow absolute paths only, so a relative one counts as not set. The test asks
  // for the path alone and does not call load, which would write a missing file into the real
  // home.
  fakeEnvironment = {{"XDG_CONFIG_HOME", "relative/ignored"}};
  EXPECT_EQ(configFilePath(fakeLookup, s, notes), std::string(home) + "/.config/tcgame/tcgame.toml");
}

// --- Bindings --------------------------------------------------------------------------------

std::vector<uint8_t> delivered;
// Stands in for the game's keyboard interrupt handler: each interrupt takes one byte from the
// keyboard data port. A code with a prefix, such as E0 48, therefore arrives in two calls.
void recordScanCode() { delivered.push_back(inPort(0x60)); }

// Follows a desktop key or controller event through the bindings and the keyboard controller to
// interrupt 9, where recordScanCode notes the bytes that the game would have read.
class Translation : public testing::Test {
 protected:
  void SetUp() override {
    resetMachineForTest();
    setInterruptVector(9, recordScanCode);
    delivered.clear();
  }
  // The bindings in use outlive a test, so the defaults go back for the tests that count on them
  // without calling bind.
  void TearDown() override {
    bindingsUse(defaultBindings());
    resetMachineForTest();
  }
  // Binds as the settings file says.
  static void bind(const std::string& text) {
    // Starts from the defaults each time, so a second bind does not build on the first.
    HostSettings s;
    Bindings b = defaultBindings();
    std::vector<std::string> notes;
    applyConfigText(text, "f", s, b, notes);
    // A failure here leaves bind only: the calling test goes on, with the bindings it had before.
    ASSERT_TRUE(notes.empty()) << joined(notes);
    bindingsUse(b);
  }
  // Sends one event and returns the bytes that this event alone caused. The key code is what the
  // key means in the desktop's layout, and the position is where it sits on the keyboard.
  static std::vector<uint8_t> key(SDL_Keycode key, SDL_Scancode position, bool down) {
    delivered.clear();
    bindingsKey(key, position, down);
    // The event only queues its bytes; the handler runs here. One call delivers the whole code,
    // both bytes of a prefixed one included.
    machineInterruptPoint();
    return delivered;
  }
};

// A break code is the make code with the top bit set: 39h + 80h = B9h.
const std::vector<uint8_t> kSpaceMake = {0x39}, kSpaceBreak = {0xB9}, kNothing = {};

TEST_F(Translation, FireOnXAndLeftCtrlSendsTheSpaceCodesAndSpaceItselfNoLonger) {
  bind("[keys]\nfire = [\"X\", \"Left Ctrl\"]\n");
  EXPECT_EQ(key(SDLK_x, SDL_SCANCODE_X, true), kSpaceMake);
  EXPECT_EQ(key(SDLK_x, SDL_SCANCODE_X, false), kSpaceBreak);
  EXPECT_EQ(key(SDLK_LCTRL, SDL_SCANCODE_LCTRL, true), kSpaceMake);
  EXPECT_EQ(key(SDLK_LCTRL, SDL_SCANCODE_LCTRL, false), kSpaceBreak);
  // Space is a game key, so once unbound it must stay silent. Passed on as its own code it would
  // send 39h, which is fire, and the player's change would have no effect.
  EXPECT_EQ(key(SDLK_SPACE, SDL_SCANCODE_SPACE, true), kNothing) << "Space is bound to nothing now";
  EXPECT_EQ(key(SDLK_SPACE, SDL_SCANCODE_SPACE, false), kNothing);
  // What the key means in the desktop's layout decides, not where it sits: an X where Q is.
  EXPECT_EQ(key(SDLK_x, SDL_SCANCODE_Q, true), kSpaceMake);
  EXPECT_EQ(key(SDLK_x, SDL_SCANCODE_Q, false), kSpaceBreak);
  // Keys bound to nothing that are not game keys pass on as their own codes.
  EXPECT_EQ(key(SDLK_a, SDL_SCANCODE_A, true), std::vector<uint8_t>{0x1E});
  EXPECT_EQ(key(SDLK_a, SDL_SCANCODE_A, false), std::vector<uint8_t>{0x9E});
}

TEST_F(Translation, SpaceStillFiresWhenItStaysBoundAndSharedKeysBreakOnTheLastRelease) {
  bind("[keys]\nfire = [\"X\", \"Space\"]\n");
  EXPECT_EQ(key(SDLK_SPACE, SDL_SCANCODE_SPACE, true), kSpaceMake);
  // A second key for the same action sends the make code again, as a held key repeating would. The
  // break code waits until no key holds the action: Space goes up first and sends nothing, then X
  // goes up and sends B9h.
  EXPECT_EQ(key(SDLK_x, SDL_SCANCODE_X, true), kSpaceMake);
  EXPECT_EQ(key(SDLK_SPACE, SDL_SCANCODE_SPACE, false), kNothing) << "X still holds fire";
  EXPECT_EQ(key(SDLK_x, SDL_SCANCODE_X, true), kSpaceMake) << "a typematic repeat";
  EXPECT_EQ(key(SDLK_x, SDL_SCANCODE_X, false), kSpaceBreak);
}

TEST_F(Translation, TheGameSeesTheBoundKeyAsItsOwn) {
  bind("[keys]\nfire = [\"Left Ctrl\"]\nup = [\"W\"]\n");
  keyBits = 0;
  // Puts the game's own handler on the keyboard interrupt in place of recordScanCode, so the
  // result is read from keyBits and delivered stays empty.
  installKeyboard();
  bindingsKey(SDLK_LCTRL, SDL_SCANCODE_LCTRL, true);
  bindingsKey(SDLK_w, SDL_SCANCODE_W, true);
  machineInterruptPoint();
  // Fire is 10h and up is 01h. Both presses were queued before the one interrupt point, and both
  // have arrived. Once Left Ctrl is released, W is still down and 01h remains.
  EXPECT_EQ(keyBits, 0x11);
  EXPECT_EQ(delivered, kNothing) << "the game's handler took the bytes";
  bindingsKey(SDLK_LCTRL, SDL_SCANCODE_LCTRL, false);
  bindingsKey(SDLK_UP, SDL_SCANCODE_UP, true);  // bound to nothing: not a game key any more
  machineInterruptPoint();
  EXPECT_EQ(keyBits, 0x01);
  removeKeyboard();
}

std::vector<std::pair<HostAction, bool>> hostActions;
void recordHostAction(HostAction action, bool down) { hostActions.emplace_back(action, down); }

// The host's keys (save, load, rewind, slots) reach the host and send the game nothing; they are
// bound like the game's, on the keyboard and on controllers.
TEST_F(Translation, HostKeysGoToTheHostAndNotToTheGame) {
  bindingsSetHostActionHandler(recordHostAction);
  using Step = std::pair<HostAction, bool>;
  // The digit keys follow the order of the slots, so 9 is eight places after kHostSlot1.
  const struct {
    SDL_Keycode key;
    SDL_Scancode position;
    HostAction action;
  } defaults[] = {{SDLK_F5, SDL_SCANCODE_F5, kHostSave},
                  {SDLK_F9, SDL_SCANCODE_F9, kHostLoad},
                  {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, kHostRewind},
                  {SDLK_0, SDL_SCANCODE_0, kHostQuickSlot},
                  {SDLK_1, SDL_SCANCODE_1, kHostSlot1},
                  {SDLK_9, SDL_SCANCODE_9, static_cast<HostAction>(kHostSlot1 + 8)}};
  for (const auto& d : defaults) {
    hostActions.clear();
    EXPECT_EQ(key(d.key, d.position, true), kNothing);
    // A repeated press tells the host nothing new, whereas a repeated game key sends its make code
    // again. The list checked below holds one press and one release.
    EXPECT_EQ(key(d.key, d.position, true), kNothing) << "a repeat";
    EXPECT_EQ(key(d.key, d.position, false), kNothing);
    EXPECT_EQ(hostActions, (std::vector<Step>{{d.action, true}, {d.action, false}}));
  }
  hostActions.clear();
  bindingsPadButton(0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  bindingsPadButton(0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
  EXPECT_EQ(hostActions, (std::vector<Step>{{kHostRewind, true}, {kHostRewind, false}}));

  bind("[keys]\nrewind = [\"R\"]\nsave_state = [\"S\", \"F5\"]\n[controller]\nload_state = [\"y\"]\n");
  hostActions.clear();
  // Rewind has moved to R, which frees Backspace. It is not a game key, so unlike an unbound Space
  // it goes through to the game as its ordinary code 0Eh.
  EXPECT_EQ(key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true), std::vector<uint8_t>{0x0E}) << "its own code again";
  EXPECT_EQ(key(SDLK_r, SDL_SCANCODE_R, true), kNothing);
  // S begins the save and F5 joins in unnoticed; S going up changes nothing while F5 is down, and
  // F5 going up ends it. R and the controller's Y are never released, so they leave a press only.
  EXPECT_EQ(key(SDLK_s, SDL_SCANCODE_S, true), kNothing);
  EXPECT_EQ(key(SDLK_F5, SDL_SCANCODE_F5, true), kNothing);
  EXPECT_EQ(key(SDLK_s, SDL_SCANCODE_S, false), kNothing);
  EXPECT_EQ(key(SDLK_F5, SDL_SCANCODE_F5, false), kNothing);
  bindingsPadButton(0, SDL_CONTROLLER_BUTTON_Y, true);
  EXPECT_EQ(hostActions, (std::vector<Step>{{kHostRewind, true}, {kHostSave, true}, {kHostSave, false},
                                            {kHostLoad, true}}))
      << "two keys share save_state: one press and one release";
  // The handler outlives the test as the bindings do, so it is taken out again.
  bindingsSetHostActionHandler(nullptr);
}

TEST_F(Translation, AGameKeyGetsTheE0PrefixOfItsOwnKey) {
  // Under the default bindings keypad 8 means up, so it sends the up arrow's E0 48 and not the
  // bare 48 that belongs to the keypad key. The prefix comes before the break code too: E0, then
  // 48h + 80h = C8h.
  EXPECT_EQ(key(SDLK_KP_8, SDL_SCANCODE_KP_8, true), (std::vector<uint8_t>{0xE0, 0x48}));
  EXPECT_EQ(key(SDLK_KP_8, SDL_SCANCODE_KP_8, false), (std::vector<uint8_t>{0xE0, 0xC8}));
  // The opposite case: keypad Enter has the code E0 1C on a real keyboard, but it sends the main
  // Enter key's 1C with no prefix.
  EXPECT_EQ(key(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, true), std::vector<uint8_t>{0x1C});
  EXPECT_EQ(key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true), std::vector<uint8_t>{0x01});
  EXPECT_EQ(key(SDLK_RCTRL, SDL_SCANCODE_RCTRL, true), (std::vector<uint8_t>{0xE0, 0x1D}));
}

TEST_F(Translation, ControllerBindingsAndTheDeadZone) {
  // The dead zone is a percentage of the axis's range: 20 of 32767 is about 6553, and half of
  // that, about 3276, is where a held axis lets go. The readings below lie on either side of these
  // two limits.
  bind("[controller]\ndead_zone = 20\nfire = [\"b\", \"righttrigger\"]\nleft = [\"-rightx\"]\n");
  // Does for controller events what key does for keys: clears the record, makes the change, lets
  // the interrupts run and returns the bytes.
  auto step = [](auto change) {
    delivered.clear();
    change();
    machineInterruptPoint();
    return delivered;
  };
  EXPECT_EQ(step([] { bindingsPadButton(0, SDL_CONTROLLER_BUTTON_A, true); }), kNothing) << "A is fire no more";
  EXPECT_EQ(step([] { bindingsPadButton(0, SDL_CONTROLLER_BUTTON_B, true); }), kSpaceMake);
  // 8000 is past 6553, so the trigger holds fire as well. Unlike a second key, a second controller
  // input sends no further make code.
  EXPECT_EQ(step([] { bindingsPadAxis(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 8000); }), kNothing) << "B holds fire";
  EXPECT_EQ(step([] { bindingsPadButton(0, SDL_CONTROLLER_BUTTON_B, false); }), kNothing) << "the trigger holds fire";
  EXPECT_EQ(step([] { bindingsPadAxis(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 4000); }), kNothing)
      << "above half the dead zone it still holds";
  // 4000 was still above 3276 and kept fire held; 2000 is below it. The gap between the two limits
  // keeps an axis resting near the edge from pressing and releasing over and over.
  EXPECT_EQ(step([] { bindingsPadAxis(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 2000); }), kSpaceBreak);
  // Controller 1 this time, and -7000 is past the limit on the negative side, which "-rightx" asks
  // for.
  EXPECT_EQ(step([] { bindingsPadAxis(1, SDL_CONTROLLER_AXIS_RIGHTX, -7000); }), (std::vector<uint8_t>{0xE0, 0x4B}));
  EXPECT_EQ(step([] { bindingsPadAxis(1, SDL_CONTROLLER_AXIS_LEFTX, -30000); }), kNothing) << "left: right stick only";
  // A controller that is unplugged sends no releases of its own, so what it held is let go for it:
  // E0, then 4Bh + 80h = CBh. Without this the game would see left held down.
  EXPECT_EQ(step([] { bindingsPadGone(1); }), (std::vector<uint8_t>{0xE0, 0xCB}));
}

// --- The program -----------------------------------------------------------------------------

TEST(ConfigProgram, ABadSettingIsReportedAndTheGameStarts) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  writeStartupFixture(dir);
  const std::string text = "[window]\nscale = 99\n";
  writeText(dir + "/s.toml", text);
  // Runs the real program, so this also covers the way from the settings note to the error output.
  // The exit code of 0 shows that the bad value did not stop the run.
  const ProgramResult r = runProgram(
      TCGAME_BINARY, {}, {{"TCGAME_VIDEO", "none"}, {"TCGAME_STOP_AT", "5"}, {"TCGAME_CONFIG", dir + "/s.toml"}}, dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find(dir + "/s.toml:2: window.scale must be from 1 to 16, not 99; it stays 3"), std::string::npos)
      << r.err;

  // A named file that does not exist is written even without a window, and must hold exactly the
  // default text.
  const ProgramResult first = runProgram(
      TCGAME_BINARY, {}, {{"TCGAME_VIDEO", "none"}, {"TCGAME_STOP_AT", "5"}, {"TCGAME_CONFIG", dir + "/new.toml"}}, dir);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.err.find("wrote the default settings to " + dir + "/new.toml"), std::string::npos) << first.err;
  const std::vector<uint8_t> written = readBytes(dir + "/new.toml");
  EXPECT_EQ(std::string(written.begin(), written.end()), defaultConfigText());
}

// SDL's disk audio driver writes what the device plays into the file the device's name gives.
TEST(ConfigProgram, TheSoundSectionPicksTheDeviceAndItsLoudness) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  // With the disk driver the device's name is the output path, so finding this file filled proves
  // that the name from the settings reached SDL.
  const std::string text = "[sound]\nvolume = 50\ndevice = \"" + dir + "/named.raw\"\nlatency_ms = 60\n";
  writeText(dir + "/s.toml", text);
  const std::string keys = "250 +enter\n256 -enter\n";  // the mission intro's fly-in sounds
  writeText(dir + "/keys.txt", keys);
  const ProgramResult r = runProgram(TCGAME_BINARY, {},
                                     {{"TCGAME_VIDEO", "none"},
                                      {"TCGAME_CLOCK", "real"},
                                      {"TCGAME_AUDIO", "device"},
                                      {"SDL_AUDIODRIVER", "disk"},
                                      {"TCGAME_CONFIG", dir + "/s.toml"},
                                      {"TCGAME_KEYS", dir + "/keys.txt"},
                                      {"TCGAME_STOP_AT", "560"}},
                                     dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Tested after the exit code because a run without an audio device still ends normally; only its
  // message tells the two cases apart.
  if (r.err.find("no audio device") != std::string::npos) GTEST_SKIP() << "this SDL has no disk audio driver: " << r.err;
  const std::vector<uint8_t> raw = readBytes(dir + "/named.raw");
  // 480000 bytes, or 240000 samples of two bytes, so that an empty or very short recording cannot
  // pass for a quiet one.
  ASSERT_GT(raw.size(), 2u * 48000 * 5) << r.err;
  int peak = 0;
  // Puts each sample together low byte first and restores its sign: the bytes F0 D8 make D8F0h,
  // which is -10000 and counts as 10000. A lone last byte is left out.
  for (size_t i = 0; i + 1 < raw.size(); i += 2)
    peak = std::max(peak, std::abs(static_cast<int16_t>(raw[i] | raw[i + 1] << 8)));
  // At full volume the speaker's square wave peaks a little above its amplitude of 10000; volume
  // 50 is a quarter of that.
  EXPECT_GT(peak, 2000);
  // The limits enclose 10000 / 4 = 2500. A volume that scaled evenly would peak near 5000 and fail
  // here.
  EXPECT_LT(peak, 3100);
}

}  // namespace
