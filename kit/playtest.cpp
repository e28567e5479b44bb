// The playtest: missions played in-process by the reference pilot, counted and tabled.
#include "kit/playtest.h"

#include <unistd.h>

#include <cstdio>
#include <iomanip>
#include <sstream>

#include "flow/main_loop.h"
#include "flow/title.h"
#include "io/keyboard.h"
#include "kit/common.h"
#include "kit/formats.h"
#include "kit/in_process.h"
#include "kit/pilot.h"
#include "world/state.h"

namespace tcdata {

namespace {

// Turns the seconds of --demo into a frame limit: 20 seconds are 1400 frames.
constexpr int kFramesPerSecond = 70;
// The summary in printPlaytest() has the same 10 written out in its text, so the two must change
// together.
constexpr int kSoonAfter = 10;  // a hit this many frames or fewer after the one before

// Objects of table that show in the play area.
template <typename Table>
int onScreen(const Table& table, int size) {
  // Slots count from 1 up to and including kUsable. An active object outside the play area is not
  // counted.
  int n = 0;
  for (int i = 1; i <= Table::kUsable; ++i) n += table.active[i] && showsOnScreen(table.slot[i], size, size);
  return n;
}

// The total, then the four counts in the order of the bonus kinds: {2, 0, 1, 3} gives "6 (2 0 1
// 3)".
std::string kinds(const std::array<int, 4>& n) {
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
  // An empty path stays empty, because playtest() reads that as "this file was not asked for".
  if (path.empty() || path[0] == '/') return path;
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) throw Error("cannot tell the current directory");
  return std::string(here) + "/" + path;
}

}  // namespace

namespace {

// The name is relative, so the working directory must already be the data set's; playtest() enters
// it first.
void requireMission(int n) {
  if (access(("mapl" + std::to_string(n)).c_str(), R_OK) != 0)
    throw Error("the data set has no mapl" + std::to_string(n));
}

// An empty result means that the set-up succeeded; otherwise it names what is missing, and that
// ends the playtest as an Error.
void setUpGame() {
  const std::string missing = setUpGameInProcess();
  if (!missing.empty()) throw Error("the data set has no " + missing);
}

// Starts mission n and plays it with a fresh pilot until it is won, lost as the frame loop loses
// it (no ships and no credits), or frameLimit frames have run.
MissionReport flyMission(int n, bool demo, int frameLimit) {
  requireMission(n);
  // Cleared before each mission, since playtestGame() flies several in a row and each report must
  // hold only its own hits and bonuses.
  playTally = {};
  startMissionInProcess(static_cast<uint8_t>(n));
  const uint8_t creditsAtStart = credits;
  MissionReport r;
  r.mission = n;
  r.targets = targetsLeft;
  Pilot pilot;
  long shots = 0, enemiesSeen = 0;
  uint32_t hitsSeen = 0;
  int lastHit = 0;
  // Having no ships does not end the mission while a credit is left.
  while (targetsLeft != 0 && (ships > 0 || credits != 0) && r.frames < frameLimit) {
    if (demo) {
      // The demo game's frame reads its key byte halfway, for the next frame to act on.
      demoFrameBeforeKeys();
      const uint8_t keys = pilot.nextKeys();
      keyBits = keys;
      r.keys.push_back(keys);
      demoFrameAfterKeys();
    } else {
      // The pilot decides from the state the previous frame left, and its byte must be in keyBits
      // before playFrame() runs. One byte is kept for each frame, so r.keys is as long as
      // r.frames.
      const uint8_t keys = pilot.nextKeys();
      keyBits = keys;
      r.keys.push_back(keys);
      playFrame();
    }
    ++r.frames;
    // Catches up with the running total one hit at a time, so two hits in one frame both count,
    // the second at distance 0. Hits in frames 100, 108 and 130 add one to hitsSoonAfter: 8 is
    // within the limit, 22 is not. The first hit is left out because lastHit does not yet hold a
    // real frame.
    for (uint32_t hits = playTally.shotHits + playTally.rams; hitsSeen < hits; ++hitsSeen) {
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
  // With no targets at the start or a limit of 0 the loop never runs, and the means would divide
  // by zero.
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

// Sets the game up anew for each mission and gives it the full playtest credits, so credits spent
// in one mission do not burden the next. The credits are assigned after the set-up so that this
// value is the one that holds.
MissionReport playtestMission(int n, bool demo, int frameLimit) {
  setUpGame();
  credits = kPlaytestCredits;
  return flyMission(n, demo, frameLimit);
}

// Sets up once and lets the credits run on from mission to mission, unlike playtestMission(). It
// stops at the first mission not won, whose lost ships are already added; creditsLeft is filled in
// only for a won game.
GameReport playtestGame(const std::array<int, 3>& cfg) {
  setUpGame();
  credits = static_cast<uint8_t>(cfg[2]);
  GameReport g;
  for (int n = cfg[0]; n <= cfg[1]; ++n) {
    const MissionReport r = flyMission(n, false, kPlaytestFrameLimit);
    g.missionsWon += r.won;
    g.shipsLost += r.shipsLost();
    if (!r.won) return g;
  }
  g.won = true;
  g.creditsLeft = credits;
  return g;
}

void printPlaytest(const std::vector<MissionReport>& reports, const std::array<int, 3>& cfg, const GameReport* game,
                   std::ostream& out) {
  out << "mission  won  frames  time  lost  shots  rams  credits  eshots avg/peak  enemies avg/peak"
         "  bonuses dropped  taken\n";
  int lost = 0, used = 0, extra = 0, soon = 0;
  bool allWon = true;
  for (const MissionReport& r : reports) {
    char line[200];
    // The widths follow the header line above, so a column must be changed in both. The temporary
    // strings behind c_str() live until the call ends.
    std::snprintf(line, sizeof line, "%7d  %-3s  %6d  %4d  %4d  %5d  %4d  %7d  %6s / %-6d  %7s / %-6d  %-15s  %s\n",
                  r.mission, r.won ? "yes" : "NO", r.frames, r.timePoints, r.shipsLost(), r.shotHits, r.rams,
                  r.creditsUsed, fixed1(r.shotsMean).c_str(), r.shotsPeak, fixed1(r.enemiesMean).c_str(),
                  r.enemiesPeak, kinds(r.dropped).c_str(), kinds(r.taken).c_str());
    out << line;
    lost += r.shipsLost();
    soon += r.hitsSoonAfter;
    extra += r.taken[0];
    // Ships and bonuses are summed over all reports, but credits and wins count only for the
    // missions that cfg puts in the game.
    if (r.mission >= cfg[0] && r.mission <= cfg[1]) {
      used += r.creditsUsed;
      allWon = allWon && r.won;
    }
  }
  out << "bonuses by kind: extra ship, invisibility, bomb, super gun\n";
  out << "all: " << lost << " ships lost (" << soon << " of them within 10 frames of the one before), " << extra
      << " extra ships taken\n";
  out << "whole game (cfg: missions " << cfg[0] << ".." << cfg[1] << ", " << cfg[2] << " credits): ";
  // Missions flown singly may together use more credits than cfg grants. With 3 granted, 3 used
  // still wins with 0 to spare, while 4 loses.
  if (allWon && used <= cfg[2]) {
    out << "won, " << used << " credit(s) used, " << cfg[2] - used << " to spare\n";
  } else {
    out << "lost (" << used << " credit(s) needed)\n";
  }
  if (game != nullptr) {
    out << "whole game in one run (the random numbers going on from mission to mission): ";
    if (game->won) {
      out << "won, " << game->shipsLost << " ships lost, " << game->creditsLeft << " credit(s) to spare\n";
    } else {
      // missionsWon counts from the first mission of cfg: starting at 2 with three won, the game
      // was lost in mission 5.
      out << "lost in mission " << cfg[0] + game->missionsWon << " after " << game->shipsLost << " ships\n";
    }
  }
}

// The result is strictly above the pilot's time: 123 gives 130, and so does 120.
int parTime(int timePoints) { return (timePoints / 10 + 1) * 10; }

int playtest(const std::string& dir, const std::vector<int>& missions, const PlaytestFiles& files,
             int demoSeconds, std::ostream& out) {
  // Must come before chdir, or relative output paths would land in the data set's directory.
  const std::string keysPath = absolutePath(files.keys), parPath = absolutePath(files.par);
  if (chdir(dir.c_str()) != 0) throw Error(dir + ": cannot enter the directory");
  // First mission, last mission and credits, used as they stand when the data set has no cfg.
  std::array<int, 3> cfg = {1, 10, 3};
  if (fileExists("cfg")) {
    Issues issues;
    const Config c = readConfig(readFile("cfg"), "cfg", issues);
    cfg = {c.firstMission, c.lastMission, c.credits};
  }
  std::vector<int> list = missions;
  if (list.empty()) {
    // Only missions present are listed, so a partial set can be played; one named on the command
    // line but absent throws in requireMission().
    for (int n = 1; n <= 10; ++n)
      if (fileExists("mapl" + std::to_string(n))) list.push_back(n);
  }
  if (list.empty()) throw Error(dir + ": no mission files");
  if (!files.keys.empty() && list.size() != 1) throw Error("--keys needs exactly one mission");
  const bool demo = demoSeconds > 0;
  const int limit = demo ? demoSeconds * kFramesPerSecond : kPlaytestFrameLimit;
  std::vector<MissionReport> reports;
  bool allWon = true;
  for (int n : list) {
    reports.push_back(playtestMission(n, demo, limit));
    allWon = allWon && reports.back().won;
  }
  // The whole game in one run when the whole set was asked for.
  GameReport game;
  // With an empty range playtestGame() would fly nothing and report a win, hence the last
  // condition.
  const bool whole = missions.empty() && !demo && cfg[0] <= cfg[1];
  if (whole) game = playtestGame(cfg);
  printPlaytest(reports, cfg, whole ? &game : nullptr, out);
  // The table is already printed, so it is seen even if writing fails or --par is refused below.
  // The earlier test on --keys makes the front report the only one.
  if (!keysPath.empty()) writeFile(keysPath, reports.front().keys);
  if (!parPath.empty()) {
    if (reports.size() != 10 || !allWon) throw Error("--par needs all ten missions, each won");
    std::ostringstream text;
    text << "# Par times: the \"best\" a new player starts with, one a mission 1..10, in time points.\n"
            "# Written by tcdata playtest --par: the reference pilot's times rounded up to the next ten\n"
            "# above them, so that a good player can beat them.\n";
    for (const MissionReport& r : reports) text << parTime(r.timePoints) << (r.mission == 10 ? "\n" : " ");
    const std::string t = text.str();
    writeFile(parPath, Bytes(t.begin(), t.end()));
  }
  // A demo may be cut off by its time limit, so an unfinished one still gives 0.
  return allWon || demo ? 0 : 1;
}

}  // namespace tcdata
