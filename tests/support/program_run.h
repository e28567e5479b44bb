// Whole-program runs for tests: start the real binary in a directory with an environment and
// arguments, collect its exit code and output; temporary directories and small data fixtures.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ProgramResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs binary with args in dir. The environment starts clean (PATH, HOME, TMPDIR and
// LSAN_OPTIONS kept) plus env.
ProgramResult runProgram(const std::string& binary, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, const std::string& dir);

// A fresh empty directory under the system's temporary directory.
std::string makeTempDir();
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::string& path);
std::vector<std::string> readLines(const std::string& path);

// A sprite bank of count sprites, sprite k an h x 1-byte block filled with colour (k % 15) + 1.
std::vector<uint8_t> fixtureSpriteBank(int count, int height = 8);
// A 2048-byte font in which every glyph is a hollow box.
std::vector<uint8_t> fixtureFont();
// Writes the minimum the program needs to start: "blocks.spr", "ships.spr", "vantr.fnt".
void writeStartupFixture(const std::string& dir);
