// SPDX-License-Identifier: GPL-2.0-or-later
// Golden runs: their files, and the real program's run with their key script.
#include "tests/support/golden_run.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "flow/main_loop.h"
#include "flow/trace.h"
#include "io/keyboard.h"
#include "kit/in_process.h"
#include "machine/clock.h"
#include "tests/support/program_run.h"
#include "world/state.h"

namespace {

std::string missionFile(int mission, const char* ext) {
  return std::string(TCGAME_SOURCE_DIR) + "/tests/golden/mission" + std::to_string(mission) + ext;
}

// The RGB pixels of a PNG, or nothing when it cannot be read.
std::vector<uint8_t> pngPixels(const std::string& path) {
  // libpng's simplified API wants the struct zeroed and its version set before the read begins.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Chosen after the header is read and before the size is taken: libpng converts to 8-bit RGB, so
  // the hash depends on the picture and not on how the PNG stores it, and PNG_IMAGE_SIZE depends
  // on the format.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  return pixels;
}

// The words of a trace line.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// name includes its "=" and is matched as a prefix of a word. An absent field gives 0, the same as
// a field that holds 0; a value without digits makes std::stoull throw.
uint64_t numberField(const std::string& line, const std::string& name) {
  for (const std::string& w : words(line))
    if (w.compare(0, name.size(), name) == 0) return std::stoull(w.substr(name.size()));
  return 0;
}

// The order of this table is the order in which changes at the same retrace appear in a key
// script.
constexpr struct {
  uint8_t bit;
  const char* key;
} kScriptKeys[] = {{kKeyUp, "up"}, {kKeyDown, "down"}, {kKeyRight, "right"}, {kKeyLeft, "left"}, {kKeySpace, "space"}};

}  // namespace

// Splits the line into words and joins the kept ones with single spaces, so spacing never makes
// two states differ. "retrace=812 screen=play keys=0 a=5" becomes "screen=play a=5".
std::string frameState(const std::string& traceLine) {
  std::string state;
  for (const std::string& w : words(traceLine)) {
    if (w.compare(0, 8, "retrace=") == 0 || w.compare(0, 5, "keys=") == 0) continue;
    state += (state.empty() ? "" : " ") + w;
  }
  return state;
}

std::vector<PlayedFrame> playedFrames(const std::string& trace) {
  std::vector<PlayedFrame> frames;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    // The spaces on both sides make this match the whole field only, so it must stand between two
    // other fields of the line.
    if (line.find(" screen=play ") == std::string::npos) continue;
    frames.push_back({numberField(line, "retrace="), frameState(line)});
  }
  return frames;
}

// Works on the game's global state and changes the current directory while it runs. A failed
// set-up gives an empty list, and a mission that ends early gives fewer frames than keys.
std::vector<PlayedFrame> playInProcess(int mission, const std::vector<uint8_t>& keys) {
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) return {};
  const std::string dataSet = std::string(TCGAME_BUILD_DIR) + "/data/dataset";
  std::vector<PlayedFrame> frames;
  if (chdir(dataSet.c_str()) == 0 && tcdata::setUpGameInProcess().empty()) {
    // The same 3 credits that runGolden writes into "cfg"; the two runs can only compare equal
    // when they start alike.
    credits = 3;
    tcdata::startMissionInProcess(static_cast<uint8_t>(mission));
    // Having no ships left does not end the play while credits remain.
    for (size_t f = 0; f < keys.size() && targetsLeft != 0 && (ships > 0 || credits != 0); ++f) {
      // Set before playFrame, so that frame f is played with keys[f] held.
      keyBits = keys[f];
      playFrame();
      frames.push_back({retraceCount(), frameState(traceLine())});
    }
  }
  if (chdir(here) != 0) return {};
  return frames;
}

// Runs the program with the title keys alone and takes the first play line of its trace. The run's
// own result is not looked at; a trace without a play line gives 0.
uint64_t programFirstPlayRetrace(int mission) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  const std::string keys = dir + "/keys";
  const std::string title = goldenTitleKeys();
  writeText(keys, title);
  Golden golden;
  golden.stopAt = 1000;  // well after the title and the mission screen
  std::string error, trace;
  runGolden(mission, keys, golden, error, nullptr, &trace);
  const std::vector<PlayedFrame> frames = playedFrames(trace);
  return frames.empty() ? 0 : frames.front().retrace;
}

// Shifts the in-process clock onto the program's. With the first frame at retrace 40, frame f at
// 47 and firstPlay 600, the result is 607. frames must not be empty and f must be inside it.
uint64_t programRetrace(const std::vector<PlayedFrame>& frames, size_t f, uint64_t firstPlay) {
  return firstPlay + (frames[f].retrace - frames.front().retrace);
}

// Writes only the changes between one frame's keys and the next. Keys still held in the last frame
// get no release line. firstPlay must be at least 1, because frame 0 subtracts one from an
// unsigned number.
std::string pilotKeyScript(int mission, const std::vector<uint8_t>& keys, const std::vector<PlayedFrame>& frames,
                           uint64_t firstPlay) {
  std::string text = "# Mission " + std::to_string(mission) +
                     ", played by the person-like pilot of tcdata playtest (seed 1); made by\n"
                     "# tools/make-golden.sh.\n" +
                     goldenTitleKeys();
  uint8_t held = 0;
  for (size_t f = 0; f < keys.size() && f < frames.size(); ++f) {
    // With firstPlay 600, frame 0's changes are stamped 599, and frame 2's carry the program's
    // retrace of frame 1.
    const uint64_t at = f == 0 ? firstPlay - 1 : programRetrace(frames, f - 1, firstPlay);
    for (const auto& k : kScriptKeys) {
      // Skips a key whose state has not changed. If Up was held and the new byte is Up and Space,
      // only a "+space" line is written.
      if ((keys[f] & k.bit) == (held & k.bit)) continue;
      text += std::to_string(at) + ((keys[f] & k.bit) ? " +" : " -") + k.key + "\n";
    }
    held = keys[f];
  }
  return text;
}

std::string goldenKeysPath(int mission) { return missionFile(mission, ".keys"); }
std::string goldenPath(int mission) { return missionFile(mission, ".golden"); }
std::string goldenTitleKeys() { return "300 +enter\n305 -enter\n"; }

// Multiplication wraps modulo 2^64, as FNV-1a intends. Empty input gives the starting value,
// cbf29ce484222325, so a file that yields no bytes still has a hash.
std::string goldenHash(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  // Sixteen digits and the terminating zero; leading zeros are kept so that every hash has the
  // same length.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

bool readGolden(const std::string& path, Golden& golden, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path + " (tools/make-golden.sh makes it)";
    return false;
  }
  // Clears what the caller passed in, since captures are appended below.
  golden = Golden{};
  std::string line;
  while (std::getline(in, line)) {
    // Without a '#', find returns npos and substr keeps the whole line. Lines that are blank or
    // only a comment then yield no word and are skipped.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string what;
    if (!(words >> what)) continue;
    if (what == "stop") {
      words >> golden.stopAt;
    } else if (what == "trace") {
      words >> golden.traceHash;
    } else if (what == "capture") {
      GoldenCapture c;
      words >> c.retrace >> c.hash;
      golden.captures.push_back(c);
    } else {
      error = path + ": cannot read \"" + line + "\"";
      return false;
    }
  }
  // A missing stop line and an unreadable number both leave 0 here, so 0 cannot serve as a stop
  // retrace.
  if (golden.stopAt == 0) error = path + ": no stop retrace";
  return golden.stopAt != 0;
}

void writeGolden(const std::string& path, int mission, const Golden& golden) {
  std::ofstream out(path);
  out << "# Golden run of mission " << mission << ": what tcgame does with mission" << mission
      << ".keys (headless, virtual clock).\n"
      << "# Made by tools/make-golden.sh; checked by tests/golden_test.cpp.\n"
      << "stop " << golden.stopAt << "\n";
  if (!golden.traceHash.empty()) out << "trace " << golden.traceHash << "\n";
  for (const GoldenCapture& c : golden.captures) out << "capture " << c.retrace << " " << c.hash << "\n";
}

bool runGolden(int mission, const std::string& keysPath, Golden& golden, std::string& error,
               std::vector<uint8_t>* record, std::string* traceText,
               const std::map<std::string, std::string>& extraEnv, std::string* errText) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  const uint8_t n = static_cast<uint8_t>(mission);
  // First mission, last mission and credits. Naming the same mission twice confines the game to
  // it.
  writeBytes(dir + "/cfg", {n, n, 3});
  std::string at;
  for (const GoldenCapture& c : golden.captures) {
    if (!at.empty()) at += ',';
    at += std::to_string(c.retrace);
  }
  std::map<std::string, std::string> env = {{"TCGAME_VIDEO", "none"},
                                            {"TCGAME_AUDIO", "none"},
                                            {"TCGAME_KEYS", keysPath},
                                            {"TCGAME_TRACE", dir + "/trace"},
                                            {"TCGAME_STOP_AT", std::to_string(golden.stopAt)}};
  // The capture variables are set only when there is something to capture.
  if (!at.empty()) {
    env["TCGAME_CAPTURE"] = dir + "/shots";
    env["TCGAME_CAPTURE_AT"] = at;
  }
  if (record != nullptr) env["TCGAME_RECORD"] = dir + "/record";
  // Applied last, so a caller's value replaces one set above.
  for (const auto& [name, value] : extraEnv) env[name] = value;
  const ProgramResult r = runProgram(TCGAME_BINARY, {}, env, dir);
  if (errText != nullptr) *errText = r.err;
  bool ok = r.exitCode == 0;
  if (!ok) error = "tcgame ended with code " + std::to_string(r.exitCode) + ": " + r.err;
  // Read and hashed even after a failed run, so the caller can still look at the trace.
  const std::vector<uint8_t> trace = readBytes(dir + "/trace");
  golden.traceHash = goldenHash(trace);
  if (traceText != nullptr) traceText->assign(trace.begin(), trace.end());
  for (GoldenCapture& c : golden.captures) {
    char name[32];
    // Retrace 1234 is looked for as /shots/001234.png.
    std::snprintf(name, sizeof name, "/shots/%06llu.png", static_cast<unsigned long long>(c.retrace));
    const std::vector<uint8_t> pixels = pngPixels(dir + name);
    // Only the first failure is reported; a bad exit code is not overwritten by the captures
    // missing because of it.
    if (pixels.empty() && ok) {
      ok = false;
      error = std::string("no capture ") + name;
    }
    c.hash = goldenHash(pixels);
  }
  if (record != nullptr) *record = readBytes(dir + "/record");
  return ok;
}
