// SPDX-License-Identifier: GPL-2.0-or-later
// Full screen on an X server with no window manager (Xvfb alone, as in kiosks and some remote
// sessions): the window covers the whole screen, the picture fills it as its aspect says with
// black bars beside it, Alt+Enter gives the window its old size back, and Esc ends the game.
// Needs Xvfb, xdotool and ImageMagick's import (the test role of tools/install-deps.sh).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "desktop/png_file.h"
#include "tests/support/program_run.h"

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

bool installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// An Xvfb of its own on a free display number (Xvfb picks it and tells it through -displayfd).
class BareXServer {
 public:
  BareXServer() {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
      const std::string fd = std::to_string(ready[1]);
      const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    char number[16] = {};
    char name[24];
    if (pid_ > 0 && poll(&wait, 1, 20000) == 1 && read(ready[0], number, sizeof number - 1) > 0 &&
        std::snprintf(name, sizeof name, ":%d", std::atoi(number)) > 0)
      display_ = name;
    close(ready[0]);
  }
  ~BareXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A command's standard output, run on the display.
std::string onDisplay(const std::string& display, const std::string& command) {
  std::string out;
  FILE* pipe = popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

struct Geometry {
  int x = -1, y = -1, w = -1, h = -1;
};

Geometry geometryOf(const std::string& display, const std::string& window) {
  Geometry g;
  const std::string shell = onDisplay(display, "xdotool getwindowgeometry --shell " + window);
  std::sscanf(shell.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &g.x, &g.y, &g.w, &g.h);
  return g;
}

// What a capture of the window shows: its size, and where its non-black columns begin and end.
struct Shown {
  int w = 0, h = 0;
  int firstColumn = -1, lastColumn = -1;  // of any non-black pixel
  bool bottomRowLit = false;              // a non-black pixel in the bottom row
};

Shown capture(const std::string& display, const std::string& window, const std::string& file) {
  Shown s;
  std::vector<uint32_t> rgb;
  onDisplay(display, "import -window " + window + " png24:" + file);
  if (!readPngFile(file, rgb, s.w, s.h)) return s;
  for (int x = 0; x < s.w; ++x)
    for (int y = 0; y < s.h; ++y)
      if ((rgb[static_cast<size_t>(y) * s.w + x] & 0xFFFFFF) != 0) {
        if (s.firstColumn < 0) s.firstColumn = x;
        s.lastColumn = x;
        if (y == s.h - 1) s.bottomRowLit = true;
      }
  return s;
}

template <typename Done>
bool waitUntil(Done done) {
  for (int i = 0; i < 300; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

struct FullScreenCase {
  const char* name;
  const char* aspect;
  int pictureWidth;   // at the screen's full height
  int windowHeight;   // the window at its default size, 960 pixels wide
};

class FullScreenOnBareX : public testing::TestWithParam<FullScreenCase> {};

// How long the game may run: only Esc ends it (no stop retrace), so a lost Esc shows as a time-out.
constexpr int kRunSeconds = 60;

TEST_P(FullScreenOnBareX, CoversTheScreenWithThePictureAtItsAspectAndAltEnterLeavesIt) {
  for (const char* program : {"Xvfb", "xdotool", "import"})
    if (!installed(program)) GTEST_SKIP() << program << " is not installed (tools/install-deps.sh test)";
  const BareXServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string& display = server.display();
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  ProgramResult game;
  std::thread run([&] {
    game = runProgram(TCGAME_BINARY, {},
                      {{"DISPLAY", display}, {"TCGAME_FULLSCREEN", "1"}, {"TCGAME_ASPECT", GetParam().aspect},
                       {"TCGAME_AUDIO", "none"}, {"TCGAME_CONFIG", "none"}},
                      dir, kRunSeconds);
  });
  const std::string window = onDisplay(display, "timeout 20 xdotool search --sync --name '^tcgame$'");
  const std::string id = window.substr(0, window.find('\n'));

  // 4:3 at 1920 x 1080: 1440 x 1080 in the middle; square pixels (16:10): 1728 x 1080.
  const int left = (kScreenWidth - GetParam().pictureWidth) / 2, right = left + GetParam().pictureWidth - 1;
  Geometry full;
  Shown shown;
  waitUntil([&] {
    full = geometryOf(display, id);
    shown = capture(display, id, dir + "/window.png");
    return shown.firstColumn == left && shown.lastColumn == right && shown.bottomRowLit;
  });
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  EXPECT_EQ(full.w, kScreenWidth);
  EXPECT_EQ(full.h, kScreenHeight);
  EXPECT_EQ(shown.w, kScreenWidth);
  EXPECT_EQ(shown.h, kScreenHeight);
  EXPECT_EQ(shown.firstColumn, left) << "the picture's left edge, black bars before it";
  EXPECT_EQ(shown.lastColumn, right) << "the picture's right edge, black bars after it";
  EXPECT_TRUE(shown.bottomRowLit) << "the picture reaches the bottom of the screen";

  onDisplay(display, "xdotool key alt+Return");
  Geometry windowed;
  waitUntil([&] {
    windowed = geometryOf(display, id);
    return windowed.w == 960;
  });
  EXPECT_EQ(windowed.w, 960);
  EXPECT_EQ(windowed.h, GetParam().windowHeight);

  // Esc at the title ends the game; held a while, as the game reads the keys once a frame.
  onDisplay(display, "xdotool keydown Escape sleep 0.5 keyup Escape");
  run.join();
  EXPECT_FALSE(game.timedOut) << "Esc did not end the game within " << kRunSeconds << " s";
  EXPECT_EQ(game.exitCode, 0) << game.err;
}

INSTANTIATE_TEST_SUITE_P(Aspects, FullScreenOnBareX,
                         testing::Values(FullScreenCase{"FourThree", "4:3", 1440, 720},
                                         FullScreenCase{"SquarePixels", "square", 1728, 600}),
                         [](const testing::TestParamInfo<FullScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
