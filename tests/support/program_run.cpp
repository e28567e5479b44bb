// SPDX-License-Identifier: GPL-2.0-or-later
// Whole-program runs and small data fixtures for tests.
#include "tests/support/program_run.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

// Runs a program as a child process with a controlled environment, and builds the scratch
// directories and data files such runs work on. startProgram forks and sends the child's output
// into two files in the run's directory; finishProgram polls for its end, kills it past the limit,
// then reads and deletes those files. Both halves must be called for each run, since the second
// also reaps the child. File helpers share one byte writer that throws on failure, while the
// readers return empty for an unreadable file.
std::string makeTempDir() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp replaces the six X's in place, so it needs a writable, NUL-terminated copy of the
  // pattern.
  std::string pattern = std::string(base ? base : "/tmp") + "/tcgame-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return buffer.data();
}

TempDir::TempDir() : path_(makeTempDir()) {}

// A test may have taken its own rights away from folders in it: they are given back first.
TempDir::~TempDir() {
  namespace fs = std::filesystem;
  // The error_code overloads keep these calls from throwing file system errors out of a
  // destructor.
  std::error_code ignored;
  // The top folder comes first: without rights on it the iterator below could not list it. Inside
  // the loop a folder gets its rights back when visited, which is before the iterator's next step
  // descends into it.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& e : fs::recursive_directory_iterator(path_, ignored))
    if (e.is_directory(ignored)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& text) const {
  std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
  writeText(file(name), text);
}

void TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
  writeBytes(file(name), bytes);
}

// The TempDir base is already built here, so path() exists; if this constructor throws, the base
// destructor still removes the directory.
EnteredTempDir::EnteredTempDir() {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) throw std::runtime_error("getcwd failed");
  previous_ = cwd;
  if (chdir(path().c_str()) != 0) throw std::runtime_error("chdir failed");
}

// Back to the folder it came from before the directory goes.
EnteredTempDir::~EnteredTempDir() {
  // A destructor must not throw, so a failure is only printed. This body runs before ~TempDir, so
  // the directory is normally no longer the current one when it is removed.
  if (chdir(previous_.c_str()) != 0) std::perror("chdir back");
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns in the parent without waiting. A child that cannot enter dir, open its output files or
// execute binary ends with 127, the shell's code for a command that was not found. The child
// resolves these paths after its chdir, so dir and binary should be absolute.
RunningProgram startProgram(const std::string& binary, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env, const std::string& dir) {
  // Names of this run alone, so that overlapping runs in one folder keep their outputs apart.
  static int started = 0;
  // The parent's process id plus a counter, such as "4711-1" then "4711-2", separates runs of one
  // test process as well as of several.
  std::string tag = std::to_string(getpid());
  tag.append("-").append(std::to_string(++started));
  RunningProgram running{-1, dir + "/.stdout-" + tag, dir + "/.stderr-" + tag};
  running.pid = fork();
  if (running.pid == 0) {
    // _exit skips the exit handlers and stdio buffers the child inherited from the test process,
    // which would otherwise run or be written twice.
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!std::freopen(running.outPath.c_str(), "w", stdout) || !std::freopen(running.errPath.c_str(), "w", stderr))
      _exit(127);
    std::vector<std::string> envStrings;
    for (const char* keep : {"PATH", "HOME", "TMPDIR", "LSAN_OPTIONS"})
      if (const char* v = std::getenv(keep)) envStrings.push_back(std::string(keep) + "=" + v);
    // By default the program's user data lands inside the run's own directory instead of the real
    // home.
    if (env.count("XDG_DATA_HOME") == 0) envStrings.push_back("XDG_DATA_HOME=" + dir + "/.xdg");
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    // The pointers refer into envStrings, so they are taken only once it is complete; a later
    // push_back could move the strings.
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = binary;
    argv.push_back(program.data());
    // argv wants pointers to writable characters, which the const args cannot give.
    std::vector<std::string> argsCopy = args;
    for (auto& a : argsCopy) argv.push_back(a.data());
    argv.push_back(nullptr);
    // execve returns only when it failed, so the next line is reached in that case alone.
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return running;
}

// Polls every 10 ms, so 100 polls make about one second: a limit of 120 allows 12000 waits before
// the kill.
ProgramResult finishProgram(const RunningProgram& running, int timeLimitSeconds) {
  int status = 0;
  ProgramResult result;
  for (int waited = 0;; ++waited) {
    if (waitpid(running.pid, &status, WNOHANG) == running.pid) break;
    if (waited == timeLimitSeconds * 100) {
      // A run that hangs is ended here and reported, so the suite goes on.
      result.timedOut = true;
      kill(running.pid, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait ends soon; it reaps the child and fills
      // status, giving exit code 128 + 9 = 137.
      waitpid(running.pid, &status, 0);
      break;
    }
    usleep(10000);
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Read only after the child has ended, when its output is complete.
  result.out = readText(running.outPath);
  result.err = readText(running.errPath);
  std::remove(running.outPath.c_str());
  std::remove(running.errPath.c_str());
  return result;
}

ProgramResult runProgram(const std::string& binary, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, const std::string& dir,
                         int timeLimitSeconds) {
  return finishProgram(startProgram(binary, args, env, dir), timeLimitSeconds);
}

// Replaces what the file held; the folder must already exist, which is why TempDir::write creates
// it first.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

void writeText(const std::string& path, const std::string& text) { writeBytes(path, bytesOf(text)); }

std::vector<uint8_t> readBytes(const std::string& path) {
  const std::string s = readText(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// A final newline adds no empty line, but empty lines between others are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> readLines(const std::string& path) {
  std::istringstream in(readText(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each sprite takes 2 + 5 * height bytes: height, width in bytes, one mask and four planes.
// Offsets and total size are 16-bit, so count times that must stay below 65536; 110 sprites of
// height 32 take 110 * 162 = 17820.
std::vector<uint8_t> fixtureSpriteBank(int count, int height) {
  std::vector<uint8_t> data;
  std::vector<uint16_t> offsets;
  for (int k = 0; k < count; ++k) {
    offsets.push_back(static_cast<uint16_t>(data.size()));
    // Runs through 1..15 and skips 0: sprite 14 has colour 15, sprite 15 has colour 1 again.
    const int colour = k % 15 + 1;
    data.push_back(static_cast<uint8_t>(height));
    data.push_back(1);
    for (int r = 0; r < height; ++r) data.push_back(0xFF);  // mask
    // One solid block per plane, lowest colour bit first: colour 5 fills planes 0 and 2 and leaves
    // 1 and 3 zero.
    for (int plane = 0; plane < 4; ++plane)
      for (int r = 0; r < height; ++r) data.push_back((colour >> plane) & 1 ? 0xFF : 0x00);
  }
  std::vector<uint8_t> file;
  // Low byte first: 17820 (459Ch) is stored as 9Ch, 45h.
  auto put16 = [&](uint16_t v) {
    file.push_back(static_cast<uint8_t>(v & 0xFF));
    file.push_back(static_cast<uint8_t>(v >> 8));
  };
  // The header is the count, the data size and one offset per sprite; offsets count from the start
  // of the data, not of the file.
  put16(static_cast<uint16_t>(count));
  put16(static_cast<uint16_t>(data.size()));
  for (uint16_t o : offsets) put16(o);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

std::vector<uint8_t> fixtureFont() {
  std::vector<uint8_t> font(2048);
  // 256 glyphs of 8 rows fill the 2048 bytes. The full top row of glyph 0 is what loadScreensData
  // checks to see that the font arrived.
  for (int c = 0; c < 256; ++c) {
    uint8_t* g = &font[8 * c];
    g[0] = g[7] = 0xFF;
    for (int r = 1; r < 7; ++r) g[r] = 0x81;
  }
  return font;
}

// The directory must exist; a file that cannot be written throws.
void writeStartupFixture(const std::string& dir) {
  writeBytes(dir + "/blocks.spr", fixtureSpriteBank(110, 32));
  writeBytes(dir + "/ships.spr", fixtureSpriteBank(106, 8));
  writeBytes(dir + "/vantr.fnt", fixtureFont());
}
