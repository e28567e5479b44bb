// Machine time and the events on its way: timer ticks, retrace edges, audio, input.
#include "host/clock.h"

#include <csignal>

#include "host/host.h"
#include "host/interrupts.h"
#include "host/keyboard_controller.h"
#include "host/pit.h"
#include "host/session.h"
#include "host/sleep.h"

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
  bool pageCommitted = false;     // a page was shown in retrace period pagePeriod
  uint64_t pagePeriod = 0;
  bool tickFired = false;         // guards against a timer that does not move its next tick
  uint64_t lastTick = 0;
  bool real = false;
  uint64_t wallOrigin = 0;        // CLOCK_MONOTONIC at machine time 0 (real time)
};

Clock state;
volatile std::sig_atomic_t shutdownRequested = 0;

uint64_t hz() { return hostSettings.hz == 0 ? 70 : hostSettings.hz; }

uint64_t retraceEndTime(uint64_t number) {
  return retraceTime(number) + (retraceTime(number + 1) - retraceTime(number)) / kRetraceFraction;
}

bool realTime() { return state.real && !hostSettings.virtualClock; }

// Real time: sleeps until the wall clock reaches machine time t.
void waitForWall(uint64_t t) {
  if (!realTime()) return;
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
      pitRunTick();
      break;
    case Event::kRetraceStart:
      sessionRetraceStart(state.nextStart++);
      break;
    case Event::kRetraceEnd:
      ++state.nextEnd;
      break;
    case Event::kNone:
      break;
  }
}

}  // namespace

uint64_t machineNow() { return state.now; }

void machineAdvanceTo(uint64_t t) {
  if (t < state.now) t = state.now;
  for (;;) {
    if (shutdownRequested) {
      shutdownRequested = 0;
      sessionShutdown();
    }
    uint64_t when;
    const Event event = nextEvent(t, when);
    if (event == Event::kNone) break;
    waitForWall(when);
    if (when > state.now) state.now = when;
    audioAdvanceTo(state.now);
    fire(event, when);
    keyboardControllerDeliver();
  }
  waitForWall(t);
  state.now = t;
  audioAdvanceTo(t);
  keyboardControllerDeliver();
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

void machineAdvanceToNextRetraceEdge() {
  const uint64_t n = retraceCount();
  machineAdvanceTo(inVerticalRetrace() ? retraceEndTime(n) : retraceTime(n + 1));
}

void machinePageShown() {
  uint64_t period = retraceCount();
  if (state.pageCommitted && state.pagePeriod == period) {
    machineAdvanceTo(retraceTime(period + 1));
    period = retraceCount();
  }
  state.pageCommitted = true;
  state.pagePeriod = period;
}

void machineResetClock() { state = Clock{}; }

void machineStartRealClock() {
  state.real = true;
  state.wallOrigin = monotonicNs() - state.now;
}

void machineRequestShutdown() { shutdownRequested = 1; }
