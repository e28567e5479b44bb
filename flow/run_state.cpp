// SPDX-License-Identifier: GPL-2.0-or-later
// The registry of the game's globals and the moments of play at which the run's state is taken
// and put back.
#include "flow/run_state.h"

#include <type_traits>
#include <utility>

#include "dos/run_states.h"
#include "flow/trace.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/pictures.h"
#include "gfx/sprites.h"
#include "gfx/text.h"
#include "io/effects.h"
#include "io/keyboard.h"
#include "io/music.h"
#include "machine/machine_state.h"
#include "world/map.h"
#include "world/stars.h"
#include "world/state.h"

bool missionTimeTouched;

// Defined with the main loop; in the state.
extern bool firstFrameOfMission;

namespace {

ResumePoint momentPoint = ResumePoint::kNone;
// A state was just loaded: the main body enters the saved frame at its top, where the moment it
// was taken at comes again; that one plays on without asking the host.
bool justArrived = false;

template <typename T>
void* addressOf(T& x) {
  return const_cast<std::remove_cv_t<T>*>(&x);
}

#define TCGAME_STATE(x) GameGlobal{#x, Keep::kState, addressOf(x), sizeof(x), nullptr, nullptr}
#define TCGAME_COUNTED(x, writes) GameGlobal{#x, Keep::kState, addressOf(x), sizeof(x), nullptr, &writes}
#define TCGAME_KEEP(x, keep) GameGlobal{x, keep, nullptr, 0, nullptr, nullptr}
#define TCGAME_VISIT(x, visit) GameGlobal{x, Keep::kState, nullptr, 0, visit, nullptr}

void visitMsgText(StateStream& s) { s.text(msgText, kMessageLength); }
void visitCurrentScreen(StateStream& s) { s.below(currentScreen, static_cast<uint64_t>(Screen::kFinal) + 1); }
void visitEgaMode(StateStream& s) { s.flag(egaMode); }
void visitFirstFrame(StateStream& s) { s.flag(firstFrameOfMission); }
void visitMomentPoint(StateStream& s) {
  if (s.below(momentPoint, static_cast<uint64_t>(ResumePoint::kPauseFrame) + 1) == ResumePoint::kNone) s.fail();
}
// What the two work buffers hold is state. They are made, zero-filled, when first used; a state
// makes them at once, which is the same to the game. Saving over the last such save, they are
// copied only when a file was read into them since (both count in workBufferWrites).
uint32_t fileBufferTaken = ~0u, pictureBufferTaken = ~0u;
void visitFileBuffer(StateStream& s) {
  allocateFileBuffer();
  s.rawCounted(workBufferWrites, fileBufferTaken, fileBuffer, kFileBufferSize);
}
void visitPictureBuffer(StateStream& s) {
  allocatePictureBuffer();
  s.rawCounted(workBufferWrites, pictureBufferTaken, pictureBuffer, kPictureBufferSize);
}

std::vector<GameGlobal> makeRegistry() {
  return {
      // world/state.h
      TCGAME_STATE(playerShots), TCGAME_STATE(playerShotActive), TCGAME_STATE(enemies),
      TCGAME_STATE(enemyShots), TCGAME_STATE(bonuses), TCGAME_STATE(explosions),
      TCGAME_KEEP("enemyActive", Keep::kView), TCGAME_KEEP("enemyShotActive", Keep::kView),
      TCGAME_KEEP("bonusActive", Keep::kView), TCGAME_KEEP("explosionActive", Keep::kView),
      TCGAME_STATE(player), TCGAME_COUNTED(templates, templateWrites), TCGAME_STATE(randomSeed), TCGAME_STATE(mission),
      TCGAME_STATE(lastMission), TCGAME_STATE(credits), TCGAME_STATE(ships), TCGAME_STATE(targetsLeft),
      TCGAME_STATE(missionTime), TCGAME_STATE(totalTime), TCGAME_STATE(lastKeys), TCGAME_STATE(shotFrame),
      TCGAME_STATE(fireDelay), TCGAME_STATE(shotPower), TCGAME_STATE(superGunTimer), TCGAME_STATE(invisTimer),
      TCGAME_STATE(shipVisible), TCGAME_STATE(fadeLevel), TCGAME_STATE(mapY), TCGAME_STATE(mapTopGap),
      TCGAME_STATE(cellCooldown), TCGAME_STATE(spawnTick), TCGAME_VISIT("msgText[abi:cxx11]", visitMsgText),
      TCGAME_STATE(msgTimer), TCGAME_STATE(msgActive),
      // The player's records: a load never takes a best time back.
      TCGAME_KEEP("bestTimes", Keep::kRun),
      // What happened in play, for the data kit and the trace: the run's own count.
      TCGAME_KEEP("playTally", Keep::kRun),
      // world/map.h, world/stars.h
      TCGAME_COUNTED(mapTile, mapCellWrites), TCGAME_COUNTED(mapShotDirs, mapCellWrites),
      TCGAME_COUNTED(mapTargetHp, mapTargetWrites), TCGAME_COUNTED(mapSpawnPeriod, mapCellWrites),
      TCGAME_COUNTED(mapShotSpeed, mapCellWrites), TCGAME_COUNTED(mapAimed, mapCellWrites),
      TCGAME_COUNTED(mapShotKind, mapCellWrites), TCGAME_COUNTED(mapTargetLink, mapTargetWrites),
      TCGAME_COUNTED(cellRow, mapCellWrites), TCGAME_STATE(starX), TCGAME_STATE(starY),
      TCGAME_KEEP("praiseTexts", Keep::kConstant), TCGAME_KEEP("(anonymous namespace)::kHitMessages", Keep::kConstant),
      TCGAME_KEEP("(anonymous namespace)::kRamMessages", Keep::kConstant),
      // io/
      TCGAME_STATE(soundValue), TCGAME_STATE(effectsOn), TCGAME_STATE(keyBits), TCGAME_STATE(tuneSelect),
      TCGAME_STATE(musicOn), TCGAME_STATE(noteIndex), TCGAME_STATE(noteTicks), TCGAME_STATE(noteVoice),
      TCGAME_STATE(currentNote), TCGAME_STATE(transpose), TCGAME_STATE(finalTuneLength),
      TCGAME_STATE(gameTuneLength),
      TCGAME_KEEP("(anonymous namespace)::savedKeyboardVector", Keep::kStartUp),
      TCGAME_KEEP("(anonymous namespace)::savedTimerVector", Keep::kStartUp),
      // gfx/
      TCGAME_STATE(drawPage), TCGAME_STATE(scrollOffset), TCGAME_VISIT("egaMode", visitEgaMode),
      TCGAME_STATE(targetPalette), TCGAME_STATE(currentPalette), TCGAME_STATE(fadeStepCounter),
      TCGAME_VISIT("fileBuffer", visitFileBuffer), TCGAME_STATE(fileBufferLength),
      TCGAME_VISIT("pictureBuffer", visitPictureBuffer), TCGAME_STATE(shadowColour),
      // Bookkeeping of what the state copies.
      TCGAME_KEEP("workBufferWrites", Keep::kRun), TCGAME_KEEP("mapCellWrites", Keep::kRun),
      TCGAME_KEEP("mapTargetWrites", Keep::kRun), TCGAME_KEEP("templateWrites", Keep::kRun),
      TCGAME_KEEP("(anonymous namespace)::fileBufferTaken", Keep::kRun),
      TCGAME_KEEP("(anonymous namespace)::pictureBufferTaken", Keep::kRun),
      TCGAME_KEEP("(anonymous namespace)::stateSteps()::steps", Keep::kRun),
      TCGAME_KEEP("blocksBank", Keep::kStartUp), TCGAME_KEEP("shipsBank", Keep::kStartUp),
      TCGAME_KEEP("font", Keep::kStartUp), TCGAME_KEEP("(anonymous namespace)::shiftedBytes", Keep::kScratch),
      // flow/
      TCGAME_VISIT("currentScreen", visitCurrentScreen), TCGAME_VISIT("firstFrameOfMission", visitFirstFrame),
      TCGAME_VISIT("(anonymous namespace)::momentPoint", visitMomentPoint),
      TCGAME_KEEP("shownPages", Keep::kRun), TCGAME_KEEP("(anonymous namespace)::traceFrontEnd", Keep::kRun),
      TCGAME_KEEP("missionTimeTouched", Keep::kRun), TCGAME_KEEP("(anonymous namespace)::justArrived", Keep::kRun),
      TCGAME_KEEP("readStartSettings()::warnedShort", Keep::kRun),
      TCGAME_KEEP("readStartSettings()::warnedRange", Keep::kRun),
      TCGAME_KEEP("missionWords", Keep::kConstant), TCGAME_KEEP("creditNames", Keep::kConstant),
      TCGAME_KEEP("(anonymous namespace)::kBestFile", Keep::kConstant),
      // The registry itself, and a table of machine/vga.h that every unit drawing through it holds.
      TCGAME_KEEP("gameGlobals()::registry", Keep::kConstant),
      TCGAME_KEEP("(anonymous namespace)::visitRunState(StateStream&)::layout", Keep::kConstant),
      TCGAME_KEEP("kPlaneBitsSpread", Keep::kConstant),
  };
}

#undef TCGAME_STATE
#undef TCGAME_COUNTED
#undef TCGAME_KEEP
#undef TCGAME_VISIT

// A state of another layout (another build's registry) never loads: its first field is a hash
// of every name and size in the registry.
uint64_t layoutHash() {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](uint64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  };
  for (const GameGlobal& g : gameGlobals()) {
    if (g.keep != Keep::kState) continue;
    for (const char* c = g.name; *c != 0; ++c) mix(static_cast<uint8_t>(*c));
    mix(g.size);
  }
  return h;
}

// The registry's kState entries in order as the state visits them: each run of plain entries as
// one step of spans, each visited or counted entry as a step of its own.
struct StateStep {
  std::vector<StateSpan> spans;
  size_t bytes = 0;
  const GameGlobal* global = nullptr;
  uint32_t writesTaken = ~0u;  // counted: the count at the last save over
};

std::vector<StateStep>& stateSteps() {
  static std::vector<StateStep> steps = [] {
    std::vector<StateStep> made;
    for (const GameGlobal& g : gameGlobals()) {
      if (g.keep != Keep::kState) continue;
      if (g.visit != nullptr || g.writes != nullptr) {
        made.push_back({{}, 0, &g});
        continue;
      }
      if (made.empty() || made.back().global != nullptr) made.emplace_back();
      made.back().spans.push_back({g.address, g.size});
      made.back().bytes += g.size;
    }
    return made;
  }();
  return steps;
}

void visitRunState(StateStream& s) {
  static const uint64_t layout = layoutHash();
  s.expect(layout);
  for (StateStep& step : stateSteps()) {
    const GameGlobal* g = step.global;
    if (g == nullptr) s.rawSpans(step.spans.data(), step.spans.size(), step.bytes);
    else if (g->visit != nullptr) g->visit(s);
    else s.rawCounted(*g->writes, step.writesTaken, g->address, g->size);
  }
  machineVisitState(s);
}

RunMoment momentNow() { return {mission, frameCount, takeRunState, takeRunStateOver, checkRunState}; }

ResumePoint arrive(const std::vector<uint8_t>* state) {
  if (state == nullptr) return ResumePoint::kNone;
  const ResumePoint at = loadRunState(*state);
  if (at == ResumePoint::kNone) return at;
  missionTimeTouched = true;
  justArrived = true;
  runStateServices().arrived(momentNow());
  return at;
}

}  // namespace

const std::vector<GameGlobal>& gameGlobals() {
  static const std::vector<GameGlobal> registry = makeRegistry();
  return registry;
}

void takeRunState(std::vector<uint8_t>& state) {
  state.clear();
  StateStream s = StateStream::saving(state);
  visitRunState(s);
}

void takeRunStateOver(std::vector<uint8_t>& state) {
  StateStream s = StateStream::savingOver(state);
  visitRunState(s);
  s.end();
}

void takeRunStateAt(ResumePoint where, std::vector<uint8_t>& state) {
  momentPoint = where;
  takeRunState(state);
}

bool checkRunState(const std::vector<uint8_t>& state) {
  StateStream s = StateStream::checking(state.data(), state.size());
  visitRunState(s);
  return s.finished();
}

ResumePoint loadRunState(const std::vector<uint8_t>& state) {
  if (!loadStateChecked(state.data(), state.size(), visitRunState)) return ResumePoint::kNone;
  return momentPoint;
}

void runStateMoment(ResumePoint where) {
  momentPoint = where;
  if (std::exchange(justArrived, false)) return;
  const ResumePoint at = arrive(runStateServices().atMoment(momentNow()));
  if (at != ResumePoint::kNone) throw RunStateLoaded{at};
}

ResumePoint runStateAtStart() { return arrive(runStateServices().atStart(momentNow())); }
