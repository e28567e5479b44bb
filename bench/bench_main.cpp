// SPDX-License-Identifier: GPL-2.0-or-later
// tcgame-bench: one table of speed and memory figures, measured in one run on this machine.
//  - full frame: one frame of mission 1 in play (world steps, drawing, scan-out to RGB), over
//    at least 10,000 frames of a headless in-process run, median and 99th percentile;
//  - floor: the same frame's bare memory traffic (the 6000 x 4 play-area bytes copied and 320 x 200
//    RGB pixels written with memcpy/memset), and the ratio full frame / floor;
//  - the blitters, the window copy and the scan-out alone (Google Benchmark);
//  - presenting one frame at 960 x 720 and 1920 x 1080 beside the memcpy of that many pixels;
//  - the run's state: taking it every frame against the whole headless frame (both as means over
//    4200 frames of mission 1) and the display memory that take copies, loading it, rewind's cost, bytes per frame and for 60 s, a quick
//    save and load with their files;
//  - start-up to the first presented picture, peak resident memory, and the CPU time of a frame
//    of mission 1, of the real program headless.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/present.h"
#include "flow/interludes.h"
#include "flow/main_loop.h"
#include "flow/run_state.h"
#include "flow/startup.h"
#include "gfx/display.h"
#include "gfx/sprites.h"
#include "host/files.h"
#include "host/host.h"
#include "host/rewind_history.h"
#include "host/save_states.h"
#include "host/state_file.h"
#include "desktop/png_file.h"
#include "io/keyboard.h"
#include "machine/vga.h"
#include "world/map.h"
#include "world/state.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figure {
  std::string name;
  double value;
  std::string unit;
};
std::vector<Figure> figures;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

// A simple pilot for mission 1: fly up, weave left and right, keep firing.
uint8_t pilotKeys(int frame) {
  const uint8_t weave = (frame / 90) % 2 ? kKeyLeft : kKeyRight;
  return static_cast<uint8_t>(kKeyUp | kKeySpace | ((frame / 45) % 3 == 0 ? 0 : weave));
}

void startMission() {
  loadMission(1);
  missionIntro(1);
  ships = 20;
}

void measureFullFrame() {
  startMission();
  static uint32_t rgb[320 * 200];
  static uint8_t floorSource[4][kPlayWindowBytes], floorTarget[4][kPlayWindowBytes];
  constexpr int kFrames = 12000;
  std::vector<double> frameCosts, floorCosts;
  frameCosts.reserve(kFrames);
  floorCosts.reserve(kFrames);
  for (int f = 0; f < kFrames; ++f) {
    if (targetsLeft == 0 || ships <= 0) startMission();
    keyBits = pilotKeys(f);
    const auto t0 = Clock::now();
    playFrame();
    vgaScanOut(rgb);
    const auto t1 = Clock::now();
    for (int p = 0; p < 4; ++p) std::memcpy(floorTarget[p], floorSource[p], kPlayWindowBytes);
    std::memset(rgb, f & 0xFF, sizeof rgb);
    benchmark::DoNotOptimize(floorTarget);
    benchmark::DoNotOptimize(rgb);
    const auto t2 = Clock::now();
    frameCosts.push_back(micros(t1 - t0));
    floorCosts.push_back(micros(t2 - t1));
  }
  const double frameMedian = percentile(frameCosts, 0.5), floorMedian = percentile(floorCosts, 0.5);
  figures.push_back({"full frame, median (12000 frames of mission 1)", frameMedian, "us"});
  figures.push_back({"full frame, 99th percentile", percentile(frameCosts, 0.99), "us"});
  figures.push_back({"floor (memcpy 4 x 6000 B + memset 320 x 200 RGB), median", floorMedian, "us"});
  figures.push_back({"ratio full frame / floor (medians)", frameMedian / floorMedian, "x"});
}

double median(const std::vector<double>& v) { return percentile(v, 0.5); }

double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return sum / static_cast<double>(v.size());
}

// The run's state: taking it at every frame against the frame's own time, loading it, the rewind
// history's bytes per frame and for 60 s, and a quick save and load with their files. The frame's
// own time is the whole frame of the headless program as it plays: playFrame runs the game's
// steps, its drawing and its sound, and showPage runs the machine on (timer ticks, retrace) to
// the next frame, as TCGAME_VIDEO=none does (measureProgramFrame checks it against the program).
// Frames and takes are figured as totals over the run divided by its frames.
void measureRunState() {
  constexpr int kFrames = 60 * 70;
  RewindHistory history(kRewindBudget);
  std::vector<uint8_t> state, over;
  std::vector<double> frameCosts, takeCosts, overCosts, pushCosts, loadCosts;
  // A frame and the state taken after it, as a run that takes one every frame does.
  startMission();
  for (int f = 0; f < kFrames; ++f) {
    if (targetsLeft == 0 || ships <= 0) startMission();
    keyBits = pilotKeys(f);
    const auto t0 = Clock::now();
    playFrame();
    const auto t1 = Clock::now();
    takeRunStateOver(over);
    const auto t2 = Clock::now();
    frameCosts.push_back(micros(t1 - t0));
    overCosts.push_back(micros(t2 - t1));
  }
  // The same frames as rewind keeps them, and the whole state beside; and how much display
  // memory each take over copies (the blocks written since the last).
  over.clear();
  startMission();
  double displayCopied = 0;
  for (int f = 0; f < kFrames; ++f) {
    if (targetsLeft == 0 || ships <= 0) startMission();
    keyBits = pilotKeys(f);
    playFrame();
    for (uint8_t written : vgaWrittenBlocks) displayCopied += written ? 4 << kVgaWrittenBlockShift : 0;
    takeRunStateOver(over);
    const auto t0 = Clock::now();
    history.push(over);
    const auto t1 = Clock::now();
    takeRunState(state);
    const auto t2 = Clock::now();
    pushCosts.push_back(micros(t1 - t0));
    takeCosts.push_back(micros(t2 - t1));
  }
  for (int i = 0; i < 200; ++i) {
    const auto t0 = Clock::now();
    loadRunState(state);
    loadCosts.push_back(micros(Clock::now() - t0));
  }
  const double frame = mean(frameCosts), takeOver = mean(overCosts), push = mean(pushCosts);
  figures.push_back({"state: size", static_cast<double>(state.size()) / 1024.0, "KiB"});
  figures.push_back({"state: take whole, median", median(takeCosts), "us"});
  figures.push_back({"state: a frame of play headless, mean over 4200 frames", frame, "us"});
  figures.push_back({"state: take at every frame (what changed since), mean", takeOver, "us"});
  figures.push_back({"state: take at every frame / the frame's own time (goal <= 10 %)", 100.0 * takeOver / frame, "%"});
  figures.push_back({"state: display memory a take at every frame copies, mean", displayCopied / kFrames / 1024.0, "KiB"});
  figures.push_back({"state: load (checked, then put back), median", median(loadCosts), "us"});
  figures.push_back({"rewind: keep one frame (changes packed), mean", push, "us"});
  figures.push_back({"rewind: take and keep at every frame / the frame's own time", 100.0 * (takeOver + push) / frame, "%"});
  figures.push_back({"rewind: bytes per frame, mean over 60 s",
                     static_cast<double>(history.bytes()) / static_cast<double>(history.frames()), "B"});
  figures.push_back({"rewind: 60 s of history at 70 frames a second (goal <= 64 MiB)",
                     static_cast<double>(history.bytes()) / (1024.0 * 1024.0), "MiB"});

  const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/tcgame-bench-states";
  std::vector<double> saves, loads;
  static uint32_t picture[320 * 200];
  for (int i = 0; i < 20; ++i) {
    const auto t0 = Clock::now();
    takeRunState(state);
    std::string why;
    hostReplaceFile(dir + "/quick.tcstate", writeStateFile({"bench", 1, mission, frameCount, 0}, state), why);
    vgaScanOut(picture);
    writePngFile(dir + "/quick.png", picture, 320, 200, why);
    const auto t1 = Clock::now();
    std::vector<uint8_t> bytes, read;
    StateFileHeader header;
    hostReadRegularFile(dir + "/quick.tcstate", 128u << 20, "a save state", bytes, why);
    if (readStateFile(bytes, 1, header, read) == StateFileRefusal::kNone && checkRunState(read)) loadRunState(read);
    const auto t2 = Clock::now();
    saves.push_back(micros(t1 - t0) / 1000.0);
    loads.push_back(micros(t2 - t1) / 1000.0);
  }
  figures.push_back({"quick save: state, file and picture, median (goal <= 14 ms)", median(saves), "ms"});
  figures.push_back({"quick load: file read, checked and loaded, median (goal <= 14 ms)", median(loads), "ms"});
}

void BM_DrawSprite(benchmark::State& state) {
  int16_t x = 0;
  for (auto _ : state) {
    drawSprite(shipsBank, 0, x, 60);
    x = static_cast<int16_t>((x + 7) % 330 - 5);
  }
}
BENCHMARK(BM_DrawSprite);

void BM_DrawSilhouette(benchmark::State& state) {
  int16_t x = 0;
  for (auto _ : state) {
    drawSilhouette(shipsBank, 0, x, 63);
    x = static_cast<int16_t>((x + 7) % 330 - 5);
  }
}
BENCHMARK(BM_DrawSilhouette);

void BM_DrawMapTile(benchmark::State& state) {
  for (auto _ : state) drawSprite(blocksBank, 0, 64, 32);
}
BENCHMARK(BM_DrawMapTile);

void BM_CopyPlayWindow(benchmark::State& state) {
  for (auto _ : state) copyPlayWindow(40000);
}
BENCHMARK(BM_CopyPlayWindow);

void BM_ScanOut(benchmark::State& state) {
  static uint32_t rgb[320 * 200];
  for (auto _ : state) {
    vgaScanOut(rgb);
    benchmark::DoNotOptimize(rgb);
  }
}
BENCHMARK(BM_ScanOut);

// Presenting one changed frame into an output of w x h (the whole output, as after a resize),
// and beside it the memory-copy floor: that many pixels copied with memcpy.
void BM_Present(benchmark::State& state) {
  static uint32_t rgb[320 * 200];
  vgaScanOut(rgb);
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
  PresentScaler scaler;
  scaler.setLayout(w, h, static_cast<PresentFilter>(state.range(2)), PresentAspect::kFourThree);
  for (auto _ : state) {
    rgb[0] ^= 1;
    scaler.draw(rgb, out.data(), w);
    benchmark::DoNotOptimize(out.data());
  }
  static const char* const kNames[] = {"sharp", "nearest", "smooth"};
  state.SetLabel(kNames[state.range(2)]);
}
BENCHMARK(BM_Present)->Args({960, 720, 0})->Args({1920, 1080, 0})->Args({1920, 1080, 1})->Args({1920, 1080, 2});

void BM_PresentFloor(benchmark::State& state) {
  const size_t pixels = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1));
  std::vector<uint32_t> from(pixels, 1), to(pixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), pixels * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_PresentFloor)->Args({960, 720})->Args({1920, 1080});

// Collects Google Benchmark's results into the one table.
class TableReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      figures.push_back({run.benchmark_name() + (run.report_label.empty() ? "" : " " + run.report_label),
                         run.GetAdjustedRealTime() / 1000.0, "us"});
  }
};

struct ProcessFigures {
  double seconds;
  double cpuSeconds;  // user and system time of the process
  long maxRssKiB;
};

std::string tmpDir() { return std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp"; }

ProcessFigures runProgram(const char* stopAt, const std::string& keys = "") {
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string dir = tmpDir();
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("TCGAME_VIDEO", "none", 1);
    setenv("TCGAME_AUDIO", "none", 1);
    setenv("TCGAME_STOP_AT", stopAt, 1);
    setenv("TCGAME_CONFIG", "none", 1);
    if (!keys.empty()) setenv("TCGAME_KEYS", keys.c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/tcgame-bench-data").c_str(), 1);
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(127);
    execl(TCGAME_BINARY, TCGAME_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return {std::chrono::duration<double>(Clock::now() - t0).count(), seconds(usage.ru_utime) + seconds(usage.ru_stime),
          usage.ru_maxrss};
}

// A frame of the program itself, headless, in mission 1 (the mission starts at about retrace 576;
// the ship fires from retrace 600 on): the CPU time of a run to retrace 3700 less that of a run to
// retrace 700, over the 3000 frames between, the least of five pairs.
void measureProgramFrame() {
  const std::string keys = tmpDir() + "/tcgame-bench-keys.txt";
  std::FILE* f = std::fopen(keys.c_str(), "w");
  if (f == nullptr) return;
  std::fputs("300 +enter\n305 -enter\n600 +space\n", f);
  std::fclose(f);
  std::vector<double> frames;
  for (int i = 0; i < 5; ++i) {
    const double shorter = runProgram("700", keys).cpuSeconds, longer = runProgram("3700", keys).cpuSeconds;
    frames.push_back((longer - shorter) * 1e6 / 3000.0);
  }
  std::remove(keys.c_str());
  figures.push_back({"a frame of the program, TCGAME_VIDEO=none, in mission 1 (least of 5)",
                     *std::min_element(frames.begin(), frames.end()), "us"});
}

void measureProcesses() {
  std::vector<double> startups;
  for (int i = 0; i < 5; ++i) startups.push_back(runProgram("1").seconds * 1000.0);
  figures.push_back({"start-up to the first presented picture (headless, median of 5)",
                     percentile(startups, 0.5), "ms"});
  figures.push_back({"peak resident memory, headless run of 3000 retraces",
                     static_cast<double>(runProgram("3000").maxRssKiB) / 1024.0, "MiB"});
}

int tableOutput = -1;  // standard output as it was before the game's console lines were hidden

void startMachine(char* program) {
  setenv("TCGAME_VIDEO", "none", 1);
  setenv("TCGAME_AUDIO", "none", 1);
  char* argv[] = {program, nullptr};
  if (!hostStart(1, argv)) std::exit(1);
  std::fflush(stdout);
  tableOutput = dup(1);
  if (!std::freopen("/dev/null", "w", stdout)) std::exit(1);
  startUp();
}

}  // namespace

int main(int argc, char** argv) {
  startMachine(argv[0]);
  measureFullFrame();
  measureRunState();
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  measureProcesses();
  measureProgramFrame();
  std::FILE* out = fdopen(tableOutput, "w");
  std::fprintf(out, "\n%-68s %12s\n", "tcgame figures (one run, this machine)", "value");
  for (const Figure& f : figures) std::fprintf(out, "%-68s %9.2f %s\n", f.name.c_str(), f.value, f.unit.c_str());
  std::fflush(out);
  std::_Exit(0);
}
