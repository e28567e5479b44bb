// SPDX-License-Identifier: GPL-2.0-or-later
// Machine time as it is heard and seen: the game tune on the timer's tick grid in play, the
// per-frame tones of the screens each lasting its frame, the first one included, and a frame's
// tone in step with its picture; on the virtual clock (identical run to run) and the real one.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "flow/interludes.h"
#include "flow/pause.h"
#include "flow/title.h"
#include "flow/trace.h"
#include "gfx/display.h"
#include "host/audio_output.h"
#include "host/host.h"
#include "io/effects.h"
#include "io/keyboard.h"
#include "io/music.h"
#include "machine/audio_synth.h"
#include "machine/bios.h"
#include "machine/clock.h"
#include "machine/interrupts.h"
#include "machine/machine_events.h"
#include "machine/vga.h"
#include "tests/support/program_run.h"
#include "tests/support/screens_fixture.h"
#include "tests/support/sound_fixture.h"
#include "world/map.h"
#include "world/state.h"

namespace {

constexpr double kSamplesPerRetrace = 48000.0 / 70;
constexpr double kSamplesPerTick = 48000.0 * 38400 / 1193181;  // the music timer's tick

// Half a period of the speaker's square wave for a requested tone, in samples.
double halfPeriod(uint16_t hz) { return (1193181u / hz) / 2.0 * 48000 / 1193181; }

// Every page the game shows (machine time of its CRTC write, start address) and the start
// address the display takes at each retrace.
class PageLog : public MachineFrontEnd {
 public:
  struct Shown {
    uint64_t at;
    uint16_t start;
  };
  struct Retrace {
    uint64_t number;
    uint64_t at;
    uint16_t start;
  };
  PageLog() { machineSubscribe(this); }
  ~PageLog() override { machineUnsubscribe(this); }
  void pageShown(uint16_t start) override { shown.push_back({machineNow(), start}); }
  void retraceStarted(uint64_t number) override { retraces.push_back({number, machineNow(), vgaStartAddress()}); }
  // The first retrace after machine time t: the one from which a page shown at t is the picture.
  const Retrace* retraceAfter(uint64_t t) const {
    for (const Retrace& r : retraces)
      if (r.at > t) return &r;
    return nullptr;
  }
  std::vector<Shown> shown;
  std::vector<Retrace> retraces;
};

// Half periods of the wave between two sample positions, from edge to edge. When the speaker was
// already sounding at `from`, the first one is left out: it may still belong to the tone before
// (a new count takes over at the end of the half cycle that is running).
std::vector<double> halfPeriodsIn(const std::vector<SpeakerStep>& steps, double from, double to) {
  std::vector<double> edges;
  bool soundingBefore = false;
  for (const SpeakerStep& s : steps) {
    if (s.at < from) soundingBefore = s.level != 0;
    else if (s.at < to && s.level != 0) edges.push_back(s.at);
  }
  std::vector<double> halves;
  for (size_t i = soundingBefore ? 2 : 1; i < edges.size(); ++i) halves.push_back(edges[i] - edges[i - 1]);
  return halves;
}

// Frame k of a screen sets tones[k] while it is computed, just before it shows its page at
// shownAt[k]: the tone must fill the time to the next frame's page. That time is one retrace
// period; the first frame, which starts where the wait before it ended, has the rest of its
// period (it is never given zero time).
void expectOneToneAFrame(const std::vector<SpeakerStep>& steps, const std::vector<uint64_t>& shownAt,
                         const std::vector<uint16_t>& tones) {
  ASSERT_EQ(shownAt.size(), tones.size() + 1) << "the page after the last toned frame ends it";
  for (size_t k = 0; k < tones.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k + 1) + ", " + std::to_string(tones[k]) + " Hz");
    const double from = samplePosition(shownAt[k]), to = samplePosition(shownAt[k + 1]);
    EXPECT_LT(to - from, kSamplesPerRetrace + 1);
    if (k == 0) EXPECT_GT(to - from, 0) << "the first frame has time of its own";
    else EXPECT_GT(to - from, kSamplesPerRetrace - 1) << "a frame lasts one retrace";
    // The tone is set a moment before the page (the effect call takes 20 microseconds).
    const std::vector<double> halves = halfPeriodsIn(steps, from - 2, to);
    ASSERT_FALSE(halves.empty()) << "the tone is heard";
    for (double h : halves) EXPECT_NEAR(h, halfPeriod(tones[k]), 0.5);
  }
}

class FrameTones : public testing::Test {
 protected:
  void SetUp() override {
    startScreensMachine(dir_);
    loadMission(1);
    wavPath_ = dir_.path() + "/frames.wav";
    hostSettings.audio = "wav:" + wavPath_;
    audioStart();  // the BIOS's timer handler leaves the speaker alone: tones last until changed
  }
  void TearDown() override { audioStop(); }
  std::vector<SpeakerStep> recordedSteps() {
    audioStop();
    const WavFile wav = readWav(wavPath_);
    EXPECT_TRUE(wav.valid) << wav.problem;
    return speakerSteps(wav.samples);
  }
  static std::vector<uint64_t> times(const std::vector<PageLog::Shown>& shown, size_t first, size_t count) {
    std::vector<uint64_t> t;
    for (size_t i = first; i < first + count && i < shown.size(); ++i) t.push_back(shown[i].at);
    return t;
  }
  EnteredTempDir dir_;
  std::string wavPath_;
};

TEST_F(FrameTones, TheIntroFlyInIsHeardWholeFrom290HzDownTo118) {
  PageLog log;
  missionIntro(1);
  showPage(0);  // a page after the last fly-in frame marks its end
  const std::vector<SpeakerStep> steps = recordedSteps();
  ASSERT_EQ(log.shown.size(), 1u + 44 + 1) << "the first view, 44 fly-in frames, the page after";
  std::vector<uint16_t> tones;
  for (int y = 250; y > 75; y -= 4) tones.push_back(static_cast<uint16_t>(y + 40));
  ASSERT_EQ(tones.front(), 290);
  ASSERT_EQ(tones.back(), 118);
  expectOneToneAFrame(steps, times(log.shown, 1, 45), tones);
}

TEST_F(FrameTones, APageIsThePictureFromTheNextRetraceAndItsToneSoundsUntilThen) {
  PageLog log;
  missionIntro(1);
  ASSERT_EQ(log.shown.size(), 45u);
  for (size_t k = 1; k < log.shown.size(); ++k) {
    SCOPED_TRACE("fly-in frame " + std::to_string(k));
    const PageLog::Shown& page = log.shown[k];
    const PageLog::Retrace* picture = log.retraceAfter(page.at);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->start, page.start) << "the page is the picture at the next retrace";
    // The tone, set while the frame was computed, leads its picture by less than a retrace; the
    // next frame (and its tone) starts just as this picture does.
    EXPECT_GT(picture->at, page.at);
    EXPECT_LE(picture->at - page.at, retraceTime(1));
    if (k + 1 < log.shown.size()) {
      EXPECT_GE(log.shown[k + 1].at, picture->at);
      EXPECT_LT(log.shown[k + 1].at - picture->at, 100000u) << "the next frame takes its one effect call";
    }
  }
}

TEST_F(FrameTones, ThePauseOpeningAndClosingAreHeardWhole) {
  scrollOffset = 56000;
  keyBits = kKeyEnter;
  PageLog log;
  ScreenWatch watch(openAndClosePause);
  pauseScreen();
  showPage(drawPage);  // the page after the last closing frame
  const std::vector<SpeakerStep> steps = recordedSteps();
  const size_t pages = log.shown.size();
  ASSERT_GT(pages, 9u + 9u + 1u);
  // Opening: the 9 frames from column 19 to 11, (20 - a) x 100 Hz; the first open panel ends it.
  expectOneToneAFrame(steps, times(log.shown, 0, 10), {100, 200, 300, 400, 500, 600, 700, 800, 900});
  // Closing: columns 10 to 18, 1000 Hz down to 200.
  expectOneToneAFrame(steps, times(log.shown, pages - 10, 10), {1000, 900, 800, 700, 600, 500, 400, 300, 200});
}

TEST_F(FrameTones, TheFlyOutIsHeardWholeFrom100HzUpTo180) {
  scrollOffset = 56000;
  keyBits = kKeyEnter;  // the results leave after their first frame
  PageLog log;
  missionCompleteScreen();
  const std::vector<SpeakerStep> steps = recordedSteps();
  // The results frame, the 81 fly-out frames, the cleared page 0.
  ASSERT_EQ(log.shown.size(), 1u + 81 + 1);
  std::vector<uint16_t> tones;
  for (int i = 40; i <= 120; ++i) tones.push_back(static_cast<uint16_t>(i + 60));
  expectOneToneAFrame(steps, times(log.shown, 1, 82), tones);
}

// ---- The title's wait ---------------------------------------------------------------------------

// The EGA title shows its picture, waits for a key 3001 times 3 ms (until the counter has passed
// 3000), fades without waiting and shows page 8000 for the backdrop: with no key, that page comes
// 9003 ms after the title's page became the picture.
TEST(TitleWait, RunsItsThreeThousandAndOneWaits) {
  EnteredTempDir dir;
  resetScreensMachine();
  loadScreensData(dir);
  dir.write("demo", std::vector<uint8_t>{0x40});  // the demo ends after its first frame
  egaMode = true;
  keyBits = 0;
  PageLog log;
  ScreenWatch watch([](ScreenWatch& w) {
    if (w.mark == 0 && w.pagesOf(static_cast<int>(Screen::kDemo)) >= 1) w.mark = 1;
    if (w.mark == 1 && currentScreen == Screen::kTitle) keyBits = kKeySpace;  // the second title starts a game
  });
  titleSequence();
  ASSERT_GE(log.shown.size(), 2u);
  EXPECT_EQ(log.shown[0].start, 0);
  EXPECT_EQ(log.shown[1].start, 8000);
  const PageLog::Retrace* picture = log.retraceAfter(log.shown[0].at);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(log.shown[1].at - picture->at, uint64_t{3001} * 3000000);
}

// ---- The game tune in play, on both clocks ------------------------------------------------------

// The game tune's voices from row 1 as the speaker plays them: each note of a row 2 ticks (0: a
// rest), equal neighbours heard as one longer note.
struct HeardNote {
  uint8_t note;
  int ticks;
};
std::vector<HeardNote> gameTuneNotes(int rows) {
  std::vector<HeardNote> notes;
  for (int r = 0; r < rows; ++r) {
    for (int voice = 0; voice < 2; ++voice) {
      const uint8_t note = gameTune[r][voice];
      const int ticks = 1 + static_cast<int>(std::lround(0.4 * gameTune[r][5])) / 2;
      if (!notes.empty() && notes.back().note == note) notes.back().ticks += ticks;
      else notes.push_back({note, ticks});
    }
  }
  return notes;
}

// Frames of play for `seconds` of machine time: one page a frame, as the frame loop shows them.
void playFrames(double seconds) {
  const uint64_t end = machineNow() + static_cast<uint64_t>(seconds * 1e9);
  while (machineNow() < end) {
    drawPage = static_cast<uint16_t>(8000 - drawPage);
    showPage(drawPage);
  }
}

// The tune from row 1 is heard note by note: a note into or out of a rest changes on its tick
// within one sample, a note after a note at the end of the half cycle then running, as the
// timer does; and each note lasts the ticks the tune gives it.
void expectGameTuneOnTheTickGrid(const SoundRun& run, const std::vector<SpeakerStep>& steps, int ticks) {
  const std::vector<HeardNote> notes = gameTuneNotes(ticks / 4 + 1);
  const double origin = samplePosition(run.start());
  auto tickAt = [&](int k) { return samplePosition(run.musicTickTime(static_cast<uint64_t>(k))) - origin; };
  size_t step = 0;
  int tick = 1;  // the first note starts on the first tick
  int checked = 0;
  uint8_t before = 0;
  for (const HeardNote& n : notes) {
    if (tick + n.ticks > ticks) break;
    SCOPED_TRACE("note " + std::to_string(n.note) + " at tick " + std::to_string(tick));
    const double start = tickAt(tick), end = tickAt(tick + n.ticks);
    while (step < steps.size() && steps[step].at < start - 1) ++step;
    ASSERT_LT(step, steps.size());
    const SpeakerStep& first = steps[step];
    const double lateBy = n.note == 0 || before == 0 ? 1.0 : halfPeriod(noteTable[before + 5]) + 1.0;
    EXPECT_GE(first.at, start - 1.0) << "the change falls on its tick";
    EXPECT_LE(first.at, start + lateBy) << "the change falls on its tick";
    if (n.note == 0) {
      EXPECT_EQ(first.level, 0) << "a rest";
      EXPECT_TRUE(step + 1 >= steps.size() || steps[step + 1].at >= end - 1.0) << "silent to its end";
    } else {
      const std::vector<double> halves = halfPeriodsIn(steps, first.at, end - 1.0);
      ASSERT_FALSE(halves.empty());
      for (double h : halves) EXPECT_NEAR(h, halfPeriod(noteTable[n.note + 5]), 0.5);
    }
    before = n.note;
    tick += n.ticks;
    ++checked;
  }
  EXPECT_GT(checked, ticks / 4);
}

class GameTune : public testing::TestWithParam<bool> {};

TEST_P(GameTune, WhileFramesArePacedEveryNoteFallsOnItsTicks) {
  const bool realClock = GetParam();
  SoundRun run(true);
  installTimer();  // timerHandler on interrupt 8, the tune lengths, row 1
  setMusicTimerRate();
  if (realClock) machineStartRealClock();
  musicOn = 1;
  tuneSelect = 2;
  const double seconds = realClock ? 1.0 : 4.0;
  playFrames(seconds);
  const WavFile wav = run.finish();
  ASSERT_TRUE(wav.valid) << wav.problem;
  const std::vector<SpeakerStep> steps = speakerSteps(wav.samples);
  expectGameTuneOnTheTickGrid(run, steps, static_cast<int>(seconds * 31));
}

INSTANTIATE_TEST_SUITE_P(Clocks, GameTune, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Real" : "Virtual");
                         });

// The real game: a key script starts a game, opens the pause, raises the sound setting to 2
// (music only) and closes it again; then the mission runs with the game tune.
std::map<std::string, std::string> tuneInPlay(const std::string& dir) {
  std::string script = "400 +enter\n404 -enter\n700 +enter\n703 -enter\n730 +right\n733 -right\n"
                       "760 +space\n763 -space\n";
  writeText(dir + "/keys", script);
  return {{"TCGAME_VIDEO", "none"}, {"TCGAME_AUDIO", "wav:" + dir + "/play.wav"}, {"TCGAME_KEYS", dir + "/keys"},
          {"TCGAME_TRACE", dir + "/trace"}, {"TCGAME_STOP_AT", "2500"}};
}

TEST(TuneInPlay, RestsStartAndEndOnOneTickGridAndLastTwoTicks) {
  const TempDir dirFolder;
  const std::string& dir = dirFolder.path();
  const ProgramResult r = runProgram(TCGAME_BINARY, {}, tuneInPlay(dir), dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const WavFile wav = readWav(dir + "/play.wav");
  ASSERT_TRUE(wav.valid) << wav.problem;
  // Where the mission goes on with sound setting 2.
  double playFrom = 0;
  for (const std::string& line : readLines(dir + "/trace")) {
    if (line.find("screen=play") != std::string::npos && line.find("sound=2") != std::string::npos) {
      playFrom = (std::stod(line.substr(line.find('=') + 1)) + 10) * kSamplesPerRetrace;
      break;
    }
  }
  ASSERT_GT(playFrom, 0) << "the mission went on with the music";
  std::vector<double> silenceEdges;  // a rest begins (even index) or ends
  int lastLevel = 1;
  for (const SpeakerStep& s : speakerSteps(wav.samples)) {
    if (s.at < playFrom) continue;
    if ((s.level == 0) != (lastLevel == 0) && (s.level == 0 || !silenceEdges.empty())) silenceEdges.push_back(s.at);
    lastLevel = s.level;
  }
  ASSERT_GT(silenceEdges.size(), 40u);
  const double phase = std::fmod(silenceEdges[0], kSamplesPerTick);
  for (size_t i = 0; i < silenceEdges.size(); ++i) {
    const double ticks = (silenceEdges[i] - phase) / kSamplesPerTick;
    EXPECT_NEAR(ticks, std::round(ticks) , 1.0 / kSamplesPerTick) << "on the tick grid within one sample: " << i;
    if (i % 2 == 1) {
      EXPECT_NEAR(silenceEdges[i] - silenceEdges[i - 1], 2 * kSamplesPerTick, 1.0) << "a rest of two ticks";
    }
  }
}

TEST(TuneInPlay, TheVirtualClockGivesTheSameRecordingAndTraceEveryRun) {
  std::vector<uint8_t> wav[2], trace[2];
  for (int run = 0; run < 2; ++run) {
    const TempDir dirFolder;
    const std::string& dir = dirFolder.path();
    const ProgramResult r = runProgram(TCGAME_BINARY, {}, tuneInPlay(dir), dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    wav[run] = readBytes(dir + "/play.wav");
    trace[run] = readBytes(dir + "/trace");
  }
  EXPECT_GT(wav[0].size(), 2500 * kSamplesPerRetrace * 2);
  EXPECT_TRUE(wav[0] == wav[1]);
  EXPECT_FALSE(trace[0].empty());
  EXPECT_TRUE(trace[0] == trace[1]);
}

}  // namespace
