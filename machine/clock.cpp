// SPDX-License-Identifier: GPL-2.0-or-later
// Machine time and the events on its way: timer ticks, retrace edges, input, the wait after a
// page is shown, the end of the run. See machine/clock.h for where time advances and why.
#include "machine/clock.h"

#include <csignal>

#include "machine/interrupts.h"
#include "machine/machine_config.h"
#include "machine/machine_events.h"
#include "machine/machine_state.h"
#include "machine/pit.h"
#include "machine/wall_clock.h"

namespace {

constexpr uint64_t kSecond = 1000000000ull;
constexpr uint64_t kMillisecond = 1000000ull;
// The vertical retrace lasts this fraction of each display period.
constexpr uint64_t kRetraceFraction = 20;
// In real time, a lag of machine time behind the wall clock beyond this is dropped rather than
// caught up at full speed (after a stall of the process, for instance).
constexpr uint64_t kMaxLag = 250 * kMillisecond;

struct Clock {
  uint64_t now = 0;
  uint64_t nextStart = 0;         // number of the next retrace start to fire
  uint64_t nextEnd = 0;           // number of the next retrace end to fire
  bool pageWaitOwed = false;      // a page was shown and the machine has not yet run on
  uint64_t pageWaitUntil = 0;     // to the start of this retrace
  bool pageWaitJustEnded = false; // the host's wait after a page ended at pageWaitEnd
  uint64_t pageWaitEnd = 0;
  bool tickFired = false;         // guards against a timer that does not move its next tick
  uint64_t lastTick = 0;
  bool real = false;
  uint64_t wallOrigin = 0;        // CLOCK_MONOTONIC at machine time 0 (real time)
};

Clock state;
// The run's retrace count less machine time's: 0 until a state is loaded (not part of the state).
uint64_t runOffset = 0;
volatile std::sig_atomic_t shutdownRequested = 0;

uint64_t hz() { return machineConfig.retracesPerSecond == 0 ? 70 : machineConfig.retracesPerSecond; }

uint64_t retraceEndTime(uint64_t number) {
  return retraceTime(number) + (retraceTime(number + 1) - retraceTime(number)) / kRetraceFraction;
}

// Real time: sleeps until the wall clock reaches machine time t.
void waitForWall(uint64_t t) {
  if (!state.real) return;
  const uint64_t wall = monotonicNs() - state.wallOrigin;
  if (wall > t + kMaxLag) {
    state.wallOrigin += wall - t;
    return;
  }
  if (wall >= t) return;
  sleepUntilMonotonic(state.wallOrigin + t);
}

enum class Event { kNone, kTick, kRetraceStart, kRetraceEnd };

// The earliest event due at or before t; ties go to the tick, then the retrace start.
Event nextEvent(uint64_t t, uint64_t& when) {
  Event event = Event::kNone;
  when = t;
  const uint64_t tick = pitNextTickTime();
  if (tick <= when && !(state.tickFired && tick <= state.lastTick)) {
    event = Event::kTick;
    when = tick;
  }
  const uint64_t start = retraceTime(state.nextStart);
  if (start < when || (start == when && event == Event::kNone)) {
    event = Event::kRetraceStart;
    when = start;
  }
  const uint64_t end = retraceEndTime(state.nextEnd);
  if (end < when || (end == when && event == Event::kNone)) {
    event = Event::kRetraceEnd;
    when = end;
  }
  return event;
}

void fire(Event event, uint64_t when) {
  switch (event) {
    case Event::kTick:
      state.tickFired = true;
      state.lastTick = when;
      pitRunTick();  // raises interrupt 8: its handler runs now unless interrupts are disabled
      break;
    case Event::kRetraceStart:
      announceRetraceStarted(runOffset + state.nextStart++);
      announcePumpInput();
      break;
    case Event::kRetraceEnd:
      ++state.nextEnd;
      break;
    case Event::kNone:
      break;
  }
}

void endRunIfAsked() {
  if (!shutdownRequested) return;
  shutdownRequested = 0;
  announceRunMustEnd();
}

// The host's wait after a page: the machine runs on to the next retrace.
void runOnAfterPage() {
  if (!state.pageWaitOwed) return;
  state.pageWaitOwed = false;
  machineAdvanceTo(state.pageWaitUntil);
  state.pageWaitJustEnded = true;
  state.pageWaitEnd = state.now;
  announcePageWaitEnded();
}

// Interrupts were enabled again: a page shown while they were off gets its wait now.
void interruptsBackOn() {
  if (state.pageWaitOwed && interruptsEnabled()) runOnAfterPage();
}

}  // namespace

uint64_t machineNow() { return state.now; }

void machineAdvanceTo(uint64_t t) {
  if (t < state.now) t = state.now;
  for (;;) {
    endRunIfAsked();
    uint64_t when;
    const Event event = nextEvent(t, when);
    if (event == Event::kNone) break;
    waitForWall(when);
    if (when > state.now) state.now = when;
    pitAdvanceTo(state.now);
    fire(event, when);
    endRunIfAsked();
    machineInterruptPoint();  // keyboard bytes that arrived, as the interrupt flag allows
  }
  waitForWall(t);
  state.now = t;
  pitAdvanceTo(t);
  machineInterruptPoint();
}

void machineWaitMs(uint32_t ms) { machineAdvanceTo(state.now + ms * kMillisecond); }
void machineSpendMicroseconds(uint32_t us) { machineAdvanceTo(state.now + us * 1000ull); }
void machineYield() { machineAdvanceTo(state.now + kMillisecond); }

uint64_t retraceCount() {
  // The largest n with retraceTime(n) <= now.
  return static_cast<uint64_t>((static_cast<unsigned __int128>(state.now + 1) * hz() - 1) / kSecond);
}

uint64_t retraceTime(uint64_t number) {
  return static_cast<uint64_t>(static_cast<unsigned __int128>(number) * kSecond / hz());
}

bool inVerticalRetrace() { return state.now < retraceEndTime(retraceCount()); }

bool machinePollRetrace() {
  // The host's wait stood for the game running on up to the retrace: a poll that follows it at
  // once is where the game would have been, just before the retrace began.
  if (state.pageWaitJustEnded && state.now == state.pageWaitEnd) {
    state.pageWaitJustEnded = false;
    return false;
  }
  state.pageWaitJustEnded = false;
  const bool retrace = inVerticalRetrace();
  const uint64_t n = retraceCount();
  machineAdvanceTo(retrace ? retraceEndTime(n) : retraceTime(n + 1));
  return retrace;
}

void machineBeforePageShown() {
  if (state.pageWaitOwed) runOnAfterPage();  // with interrupts as the game left them
}

void machinePageShown(uint16_t startAddress) {
  announcePageShown(startAddress);
  state.pageWaitOwed = true;
  state.pageWaitUntil = retraceTime(retraceCount() + 1);
  state.pageWaitJustEnded = false;
  if (interruptsEnabled()) runOnAfterPage();
}

void machineResetClock() {
  state = Clock{};
  runOffset = 0;
  pitAdvanceTo(0);
  setInterruptsEnabledHook(interruptsBackOn);
}

void machineStartRealClock() {
  state.real = true;
  state.wallOrigin = monotonicNs() - state.now;
}

void machineRequestShutdown() { shutdownRequested = 1; }

uint64_t runRetraceCount() { return runOffset + retraceCount(); }
uint64_t runNextRetrace() { return runOffset + state.nextStart; }
void machineContinueRunAt(uint64_t nextRetrace) { runOffset = nextRetrace - state.nextStart; }

// The run's count goes on from where it was; real time goes on from now.
void clockVisitState(StateStream& s) {
  const uint64_t runNext = runNextRetrace();
  s.field(state.now);
  s.field(state.nextStart);
  s.field(state.nextEnd);
  s.flag(state.pageWaitOwed);
  s.field(state.pageWaitUntil);
  s.flag(state.pageWaitJustEnded);
  s.field(state.pageWaitEnd);
  s.flag(state.tickFired);
  s.field(state.lastTick);
  if (!s.loads()) return;
  machineContinueRunAt(runNext);
  if (state.real) state.wallOrigin = monotonicNs() - state.now;
}
