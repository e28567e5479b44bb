// SPDX-License-Identifier: GPL-2.0-or-later
// Whole-program runs for tests: start the real binary in a directory with an environment and
// arguments, collect its exit code and output; temporary directories and small data fixtures.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ProgramResult {
  int exitCode = -1;  // 128 + the signal when a signal ended it
  std::string out;
  std::string err;
  bool timedOut = false;  // it ran past its time limit and was killed
};

// Runs binary with args in dir. The environment starts clean (PATH, HOME, TMPDIR and LSAN_OPTIONS
// kept, XDG_DATA_HOME in dir unless env gives it) plus env. A run still going after
// timeLimitSeconds is killed.
ProgramResult runProgram(const std::string& binary, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, const std::string& dir,
                         int timeLimitSeconds = 120);

// The same in two halves, for runs that overlap: the process started, then waited for.
struct RunningProgram {
  int pid;
  std::string outPath, errPath;
};
RunningProgram startProgram(const std::string& binary, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env, const std::string& dir);
ProgramResult finishProgram(const RunningProgram& running, int timeLimitSeconds = 120);

// A fresh empty directory under the system's temporary directory.
std::string makeTempDir();
// A fresh directory (makeTempDir), removed with everything in it when the object goes. Writing
// a file that cannot be written throws.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file of the directory, making the folders on its way.
  void write(const std::string& name, const std::string& text) const;
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::string path_;
};
// A fresh directory made the current one, and the one before made current again when it goes.
class EnteredTempDir : public TempDir {
 public:
  EnteredTempDir();
  ~EnteredTempDir();

 private:
  std::string previous_;
};
// A whole file as text ("" when it cannot be read).
std::string readText(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void writeText(const std::string& path, const std::string& text);
// A text's bytes.
std::vector<uint8_t> bytesOf(const std::string& text);
std::vector<uint8_t> readBytes(const std::string& path);
std::vector<std::string> readLines(const std::string& path);

// A sprite bank of count sprites, sprite k an h x 1-byte block filled with colour (k % 15) + 1.
std::vector<uint8_t> fixtureSpriteBank(int count, int height = 8);
// A 2048-byte font in which every glyph is a hollow box.
std::vector<uint8_t> fixtureFont();
// Writes the minimum the program needs to start: "blocks.spr", "ships.spr", "vantr.fnt".
void writeStartupFixture(const std::string& dir);
