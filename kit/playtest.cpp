// SPDX-License-Identifier: GPL-2.0-or-later
// The playtest: missions played in-process by the person-like pilot (or the expert), counted and tabled.
#include "kit/playtest.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <memory>
#include <sstream>

#include "flow/main_loop.h"
#include "flow/title.h"
#include "io/keyboard.h"
#include "kit/common.h"
#include "kit/contrast.h"
#include "kit/formats.h"
#include "kit/in_process.h"
#include "kit/person_pilot.h"
#include "kit/pilot.h"
#include "world/state.h"

namespace tcdata {

namespace {

// Runs the game frame by frame in this process, with a pilot supplying the key byte, and turns
// what the game's globals hold into reports. flyMission is the core: playtestMission and
// playtestGame set up the game and the credits, then call it. runPlaytest repeats that over
// missions and seeds, and printPlaytest condenses the runs into a table. Because ships, credits,
// targetsLeft, keyBits and playTally are shared globals, runs go one after another and set-up must
// come before the credits are set. playtest, the command, enters the data directory first, since
// the files there are opened by bare name.
constexpr int kFramesPerSecond = 70;
constexpr int kSoonAfter = 10;  // a hit this many frames or fewer after the one before

// Objects of table that show in the play area.
template <typename Table>
int onScreen(const Table& table, int size) {
  // Slots are numbered from 1 to kUsable inclusive, so slot 0 is not looked at. Objects that are
  // active but outside the play area do not count.
  int n = 0;
  for (int i = 1; i <= Table::kUsable; ++i) n += table.active[i] && showsOnScreen(table.slot[i], size, size);
  return n;
}

std::string kinds(const std::array<int, 4>& n) {
  // The sum comes first, then the four counts in kind order: {2, 0, 1, 3} gives "6 (2 0 1 3)".
  std::ostringstream s;
  s << n[0] + n[1] + n[2] + n[3] << " (" << n[0] << " " << n[1] << " " << n[2] << " " << n[3] << ")";
  return s.str();
}

std::string fixed1(double v) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(1) << v;
  return s.str();
}

// A path that still names the same file after the playtest has entered the data set's directory.
std::string absolutePath(const std::string& path) {
  // An empty path stays empty because playtest takes it to mean that no such file was asked for;
  // joining it to the directory would turn it into a file to write.
  if (path.empty() || path[0] == '/') return path;
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) throw Error("cannot tell the current directory");
  return std::string(here) + "/" + path;
}

}  // namespace

namespace {

// Looks in the current directory, so the caller must have entered the data set's directory before.
void requireMission(int n) {
  if (access(("mapl" + std::to_string(n)).c_str(), R_OK) != 0)
    throw Error("the data set has no mapl" + std::to_string(n));
}

void setUpGame() {
  const std::string missing = setUpGameInProcess();
  if (!missing.empty()) throw Error("the data set has no " + missing);
}

// Starts mission n and plays it with a fresh pilot until it is won, lost as the frame loop loses
// it (no ships and no credits), or frameLimit frames have run.
std::unique_ptr<Pilot> makePilot(const PilotChoice& choice) {
  // The expert takes no seed, which is why runPlaytest flies it once only.
  if (choice.kind == PilotKind::expert) return std::make_unique<ExpertPilot>();
  return std::make_unique<PersonPilot>(choice.seed);
}

// Leaves the game's globals as the mission left them; playtestGame relies on this to carry the
// credits into the next mission. The credits must be set before the call.
MissionReport flyMission(int n, bool demo, int frameLimit, const PilotChoice& choice) {
  requireMission(n);
  // The tally is read as this mission's totals below, so hits and bonuses of an earlier mission
  // must be cleared first.
  playTally = {};
  startMissionInProcess(static_cast<uint8_t>(n));
  // Read after the mission has started, so that creditsUsed covers just what the frames below
  // spend.
  const uint8_t creditsAtStart = credits;
  MissionReport r;
  r.mission = n;
  r.targets = targetsLeft;
  const std::unique_ptr<Pilot> pilot = makePilot(choice);
  long shots = 0, enemiesSeen = 0;
  uint32_t hitsSeen = 0;
  int lastHit = 0;
  // No ships left ends the play only when the credits are gone too; with a credit in hand the
  // frames go on. At most frameLimit frames are run, and running out of them leaves targetsLeft
  // above 0, which counts as not won.
  while (targetsLeft != 0 && (ships > 0 || credits != 0) && r.frames < frameLimit) {
    if (demo) {
      // The demo game's frame reads its key byte halfway, for the next frame to act on.
      demoFrameBeforeKeys();
      // The first half of this frame has already run with the key byte of the frame before. Asking
      // the pilot any earlier would shift the recorded keys against the frames that act on them.
      const uint8_t keys = pilot->nextKeys();
      keyBits = keys;
      r.keys.push_back(keys);
      demoFrameAfterKeys();
    } else {
      const uint8_t keys = pilot->nextKeys();
      keyBits = keys;
      r.keys.push_back(keys);
      playFrame();
    }
    ++r.frames;
    // One pass for each hit the tally gained in this frame, so two hits in one frame are both
    // counted, the second at a distance of 0 frames. With hits at frames 100, 110 and 121, the
    // second is 10 after the first and counts as soon, the third is 11 after and does not.
    for (uint32_t hits = playTally.shotHits + playTally.rams; hitsSeen < hits; ++hitsSeen) {
      // The very first hit has none before it; without the hitsSeen test, lastHit's starting 0
      // would make a hit in frame 5 look like a follow-up.
      if (hitsSeen > 0 && r.frames - lastHit <= kSoonAfter) ++r.hitsSoonAfter;
      lastHit = r.frames;
    }
    const int s = onScreen(enemyShots, kShotSprite), e = onScreen(enemies, kObjectSprite);
    shots += s;
    enemiesSeen += e;
    r.shotsPeak = std::max(r.shotsPeak, s);
    r.enemiesPeak = std::max(r.enemiesPeak, e);
  }
  r.won = targetsLeft == 0 && ships > 0;  // the last target and the last ship at once: lost
  r.timePoints = missionTime;
  r.shotHits = static_cast<int>(playTally.shotHits);
  r.rams = static_cast<int>(playTally.rams);
  r.creditsUsed = creditsAtStart - credits;
  // No frame is played when the limit is 0 or the mission starts without targets; the means then
  // keep their 0 instead of dividing by it.
  if (r.frames > 0) {
    r.shotsMean = static_cast<double>(shots) / r.frames;
    r.enemiesMean = static_cast<double>(enemiesSeen) / r.frames;
  }
  for (int k = 0; k < 4; ++k) {
    r.dropped[k] = static_cast<int>(playTally.dropped[k]);
    r.taken[k] = static_cast<int>(playTally.taken[k]);
  }
  return r;
}

}  // namespace

MissionReport playtestMission(int n, bool demo, int frameLimit, const PilotChoice& pilot) {
  setUpGame();
  // Set before flyMission, whose loop condition and creditsUsed both depend on it.
  credits = kPlaytestCredits;
  return flyMission(n, demo, frameLimit, pilot);
}

// On a loss the report is returned at once with won false, creditsLeft 0 and missionsWon counting
// the missions before the lost one. printPlaytest works out the lost mission as cfg[0] +
// missionsWon, so that count must stay unbroken from cfg[0].
GameReport playtestGame(const std::array<int, 3>& cfg, const PilotChoice& pilot) {
  setUpGame();
  credits = static_cast<uint8_t>(cfg[2]);
  GameReport g;
  // The game is not set up again between missions: that keeps the credits running on. The pilot,
  // by contrast, is made anew from the same seed for each mission.
  for (int n = cfg[0]; n <= cfg[1]; ++n) {
    const MissionReport r = flyMission(n, false, kPlaytestFrameLimit, pilot);
    g.missionsWon += r.won;
    g.shipsLost += r.shipsLost();
    if (!r.won) return g;
  }
  g.won = true;
  g.creditsLeft = credits;
  return g;
}

// Sorts a copy of the figures, leaving the runs in seed order. Figures 9, 3, 8, 5 sort to 3, 5, 8,
// 9 and index 2 gives 8. No runs give 0.
int MissionRuns::median(int (*figure)(const MissionReport&)) const {
  std::vector<int> v;
  for (const MissionReport& r : runs) v.push_back(figure(r));
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The search starts at 0, so the result is never below 0, and is 0 without runs.
int MissionRuns::worst(int (*figure)(const MissionReport&)) const {
  int w = 0;
  for (const MissionReport& r : runs) w = std::max(w, figure(r));
  return w;
}

int MissionRuns::won() const {
  return static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const MissionReport& r) { return r.won; }));
}

// A strict majority: 3 of 5 is enough, 2 of 4 is not.
bool MissionRuns::wonByMedian() const { return 2 * won() > static_cast<int>(runs.size()); }

// Needs at least one run, which runPlaytest provides. It picks the same index as median does, so
// the run's ships lost equal the median, and the stable sort settles ties by seed order. The
// reference points into runs and lasts only as long as they do.
const MissionReport& MissionRuns::medianRun() const {
  std::vector<const MissionReport*> order;
  for (const MissionReport& r : runs) order.push_back(&r);
  std::stable_sort(order.begin(), order.end(),
                   [](const MissionReport* a, const MissionReport* b) { return a->shipsLost() < b->shipsLost(); });
  return *order[order.size() / 2];
}

namespace {

// Plain functions, because median and worst take a function pointer to the figure wanted.
int lostOf(const MissionReport& r) { return r.shipsLost(); }
int framesOf(const MissionReport& r) { return r.frames; }
int timeOf(const MissionReport& r) { return r.timePoints; }
int shotHitsOf(const MissionReport& r) { return r.shotHits; }
int ramsOf(const MissionReport& r) { return r.rams; }
int creditsOf(const MissionReport& r) { return r.creditsUsed; }

// 3 of 8 gives "37.5 %"; a whole of 0, as when no ship was lost, gives "0.0 %".
std::string percent(int part, int whole) {
  return fixed1(whole == 0 ? 0.0 : 100.0 * part / whole) + " %";
}

}  // namespace

PlaytestResult runPlaytest(const std::vector<int>& missions, PilotKind pilot, int seeds, bool wholeGame,
                           const std::array<int, 3>& cfg) {
  PlaytestResult result;
  result.pilot = pilot;
  // At least one run even for a seed count of 0 or less, since medianRun cannot work on none.
  const int count = pilot == PilotKind::expert ? 1 : std::max(1, seeds);
  for (int n : missions) {
    MissionRuns& m = result.missions.emplace_back();
    m.mission = n;
    for (int s = 1; s <= count; ++s) m.runs.push_back(playtestMission(n, false, kPlaytestFrameLimit, {pilot, static_cast<uint32_t>(s)}));
    // Added once for each mission in the loop, so that contrast[i] belongs to missions[i], as
    // printPlaytest pairs them.
    result.contrast.push_back(missionContrast(n));
  }
  if (wholeGame)
    for (int s = 1; s <= count; ++s) result.games.push_back(playtestGame(cfg, {pilot, static_cast<uint32_t>(s)}));
  return result;
}

void printPlaytest(const PlaytestResult& result, const std::array<int, 3>& cfg, std::ostream& out) {
  const size_t seeds = result.missions.empty() ? 0 : result.missions.front().runs.size();
  out << "pilot: " << (result.pilot == PilotKind::expert ? "expert" : "person") << ", " << seeds
      << " run(s) a mission; figures are medians, worst is the most over the runs\n";
  out << "mission  won  frames  time  lost  worst  shots  rams  credits  worst  eshots avg/peak  enemies avg/peak"
         "  bonuses dropped  taken         contrast vga/ega\n";
  int lost = 0, used = 0, extra = 0, soon = 0, hits = 0;
  bool allWon = true;
  for (size_t i = 0; i < result.missions.size(); ++i) {
    const MissionRuns& m = result.missions[i];
    // The row mixes two sources: frames, time, losses and credits are medians taken figure by
    // figure, while the averages, peaks and bonuses come from this single run.
    const MissionReport& r = m.medianRun();
    const Contrast c = i < result.contrast.size() ? result.contrast[i] : Contrast{};
    char won[16], contrast[16], line[240];
    std::snprintf(won, sizeof won, "%d/%d", m.won(), static_cast<int>(m.runs.size()));
    std::snprintf(contrast, sizeof contrast, "%d/%d", c.vga, c.ega);
    std::snprintf(line, sizeof line,
                  "%7d  %-3s  %6d  %4d  %4d  %5d  %5d  %4d  %7d  %5d  %6s / %-6d  %7s / %-6d  %-15s  %-13s %s\n",
                  m.mission, won, m.median(framesOf), m.median(timeOf), m.median(lostOf), m.worst(lostOf),
                  m.median(shotHitsOf), m.median(ramsOf), m.median(creditsOf), m.worst(creditsOf),
                  fixed1(r.shotsMean).c_str(), r.shotsPeak, fixed1(r.enemiesMean).c_str(), r.enemiesPeak,
                  kinds(r.dropped).c_str(), kinds(r.taken).c_str(), contrast);
    out << line;
    lost += m.median(lostOf);
    extra += r.taken[0];
    // Bursts are counted over all the runs, not the median one, so this total of hits differs from
    // the ships lost by median.
    for (const MissionReport& run : m.runs) {
      soon += run.hitsSoonAfter;
      hits += run.shipsLost();
    }
    // The table may hold missions outside the range cfg sets; only those inside it cost credits in
    // the reckoned whole game.
    if (m.mission >= cfg[0] && m.mission <= cfg[1]) {
      used += m.median(creditsOf);
      allWon = allWon && m.wonByMedian();
    }
  }
  out << "bonuses by kind: extra ship, invisibility, bomb, super gun (the median run's)\n";
  out << "all: " << lost << " ships lost by median, " << extra << " extra ships taken; hits within 10 frames of the "
      << "one before: " << soon << " of " << hits << " (" << percent(soon, hits) << ")\n";
  out << "whole game (cfg: missions " << cfg[0] << ".." << cfg[1] << ", " << cfg[2] << " credits), by median: ";
  // Using exactly the credits at hand still wins: 3 used of 3 leaves 0 to spare.
  if (allWon && used <= cfg[2]) {
    out << "won, " << used << " credit(s) used, " << cfg[2] - used << " to spare\n";
  } else {
    out << "lost (" << used << " credit(s) needed)\n";
  }
  if (!result.games.empty()) {
    // The starting values stand for "none yet": 255 is lowered by the first game won, and lostIn 0
    // means that no game was lost.
    int won = 0, worstLost = 0, leastLeft = 255, lostIn = 0;
    for (const GameReport& g : result.games) {
      won += g.won;
      worstLost = std::max(worstLost, g.shipsLost);
      if (g.won) leastLeft = std::min(leastLeft, g.creditsLeft);
      // Four missions won from a first mission of 1 means mission 5 was lost; the earliest such
      // mission over the games is kept.
      if (!g.won && (lostIn == 0 || cfg[0] + g.missionsWon < lostIn)) lostIn = cfg[0] + g.missionsWon;
    }
    out << "whole game in one run (the random numbers going on from mission to mission): won in " << won << " of "
        << result.games.size() << " run(s); ";
    if (won == static_cast<int>(result.games.size())) {
      out << "the worst: " << worstLost << " ships lost, " << leastLeft << " credit(s) to spare\n";
    } else {
      out << "lost as early as mission " << lostIn << "\n";
    }
  }
  if (!result.contrast.empty()) {
    Contrast floor{255, 255};
    for (const Contrast& c : result.contrast) floor = {std::min(floor.vga, c.vga), std::min(floor.ega, c.ega)};
    out << "contrast of shots and enemies against the maps' main colours: at least " << floor.vga << " on VGA, "
        << floor.ega << " on EGA (the floor is " << kContrastFloor << ")\n";
  }
}

// Always goes up, even from a full ten: 127 and 120 both give 130, so a player who matches the
// pilot's time still beats the par.
int parTime(int timePoints) { return (timePoints / 10 + 1) * 10; }

int playtest(const std::string& dir, const std::vector<int>& missions, const PlaytestFiles& files,
             const PlaytestOptions& options, std::ostream& out) {
  // Must come before chdir, or relative paths would land in the data set's directory.
  const std::string keysPath = absolutePath(files.keys), parPath = absolutePath(files.par);
  if (chdir(dir.c_str()) != 0) throw Error(dir + ": cannot enter the directory");
  // Used as they stand when the data set has no cfg: missions 1 to 10 with 3 credits.
  std::array<int, 3> cfg = {1, 10, 3};
  if (fileExists("cfg")) {
    Issues issues;
    const Config c = readConfig(readFile("cfg"), "cfg", issues);
    cfg = {c.firstMission, c.lastMission, c.credits};
  }
  std::vector<int> list = missions;
  if (list.empty()) {
    for (int n = 1; n <= 10; ++n)
      if (fileExists("mapl" + std::to_string(n))) list.push_back(n);
  }
  if (list.empty()) throw Error(dir + ": no mission files");
  if (!files.keys.empty() && list.size() != 1) throw Error("--keys needs exactly one mission");
  const PilotChoice first{options.pilot, 1};
  if (options.demoSeconds > 0) {
    // The demo: the first seed's play of the one mission, as the demo game plays it.
    const MissionReport r = playtestMission(list.front(), true, options.demoSeconds * kFramesPerSecond, first);
    if (!keysPath.empty()) replaceFile(keysPath, r.keys);
    out << "demo of mission " << r.mission << ": " << r.frames << " frames\n";
    return 0;
  }
  // The whole game in one run when the whole set was asked for.
  const bool whole = missions.empty() && cfg[0] <= cfg[1];
  const PlaytestResult result = runPlaytest(list, options.pilot, options.seeds, whole, cfg);
  printPlaytest(result, cfg, out);
  bool allWon = true;
  // Stricter than the table's verdict: one lost run of five makes the exit code 1 although the
  // mission is won by median.
  for (const MissionRuns& m : result.missions) allWon = allWon && m.won() == static_cast<int>(m.runs.size());
  if (!keysPath.empty()) replaceFile(keysPath, result.missions.front().runs.front().keys);
  if (!parPath.empty()) {
    if (result.missions.size() != 10) throw Error("--par needs all ten missions");
    std::ostringstream text;
    text << "# Par times: the \"best\" a new player starts with, one a mission 1..10, in time points.\n"
            "# Written by tcdata playtest --par: the playtest pilot's median times rounded up to the next\n"
            "# ten above them, so that a good player can beat them.\n";
    // The whole text is built before the file is touched, so a mission not won by median throws
    // and leaves an existing par file alone.
    for (const MissionRuns& m : result.missions) {
      if (!m.wonByMedian())
        throw Error("--par needs every mission won by median; mission " + std::to_string(m.mission) + " is not");
      text << parTime(m.median(timeOf)) << (m.mission == 10 ? "\n" : " ");
    }
    const std::string t = text.str();
    replaceFile(parPath, Bytes(t.begin(), t.end()));
  }
  return allWon ? 0 : 1;
}

}  // namespace tcdata
