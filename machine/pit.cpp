// SPDX-License-Identifier: GPL-2.0-or-later
// The interval timer (channels 0 and 2; channel 1, the memory refresh, is not modelled) and the
// speaker behind port 61h. Time is counted in the timer's own clocks (1193181 Hz): tick k of
// channel 0 falls exactly at clock start + k * count, and its machine time is converted from that
// clock each time, so the ticks never drift against the sound. The speaker's level is
// bit 1 of port 61h AND channel 2's output: +1 or -1 while the speaker is connected, 0 (at rest)
// while it is not; the level's steps feed the band-limited synthesiser, whose samples go to the
// front-ends (samplesReady). The clock tells the timer how far machine time has come.
#include "machine/pit.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "machine/audio_synth.h"
#include "machine/interrupts.h"
#include "machine/machine_events.h"
#include "machine/machine_state.h"

namespace {

struct Counter {
  uint8_t mode = 3;
  uint8_t access = 3;        // 1 low byte, 2 high byte, 3 low then high
  bool expectHigh = false;   // low-then-high access: the next byte written is the high byte
  uint8_t lowByte = 0;
  bool loaded = false;       // a count is in effect since the last control word
  uint32_t count = 65536;    // the count in effect (a written 0 means 65536)
  uint32_t pendingCount = 0; // written while counting: takes over at the end of the current cycle
  bool latched = false;
  uint16_t latch = 0;
  bool readHigh = false;
};

bool periodicMode(uint8_t mode) { return (mode & 3) == 2 || (mode & 3) == 3; }
bool squareMode(uint8_t mode) { return (mode & 3) == 3; }

// Channel 0: the BIOS leaves it in mode 3 at 65536 (18.2 ticks a second) from power-on.
Counter channel0{3, 3, false, 0, true, 65536, 0, false, 0, false};
uint64_t cycleStart0 = 0;  // clock at which the current cycle of channel 0 began
bool oneShotDone0 = false;

// Channel 2 and the speaker.
Counter channel2;
bool out2 = true;         // channel 2's output
bool waveRunning = false; // edges are due at nextEdge2
uint64_t nextEdge2 = 0;
uint64_t waveClock = 0;   // the speaker has been followed up to this clock
uint8_t port61 = 0;

uint64_t machineTime = 0;  // how far the clock has brought machine time (pitAdvanceTo)

std::unique_ptr<SpeakerSynth> synth;  // only while the speaker signal is on
std::vector<int16_t> pending;  // finished samples not yet announced

// The timer clock now.
uint64_t clockNow() { return pitClockFromNs(machineTime); }

int speakerLevel() {
  if ((port61 & 0x02) == 0) return 0;
  return out2 ? 1 : -1;
}

void emitLevel(uint64_t clock) {
  if (synth) synth->step(clock, speakerLevel(), pending);
}

void deliver() {
  if (!pending.empty()) announceSamplesReady(pending.data(), pending.size());
  pending.clear();
}

// Lengths of channel 2's output phases: high then low. Counts below 2 act as 2 (1 is not a
// valid count in modes 2 and 3 and would give edges on every clock).
uint32_t highPhase() {
  uint32_t n = std::max<uint32_t>(channel2.count, 2);
  return squareMode(channel2.mode) ? (n + 1) / 2 : n - 1;
}
uint32_t lowPhase() {
  uint32_t n = std::max<uint32_t>(channel2.count, 2);
  return squareMode(channel2.mode) ? n / 2 : 1;
}

// Follows channel 2's output through every edge up to and including `to`.
void followSpeakerTo(uint64_t to) {
  if (to <= waveClock) return;
  while (waveRunning && nextEdge2 <= to) {
    // Whole periods that nobody hears can be skipped at once.
    bool unheard = !synth || (port61 & 0x02) == 0;
    if (unheard && channel2.pendingCount == 0 && periodicMode(channel2.mode)) {
      uint64_t period = highPhase() + lowPhase();
      nextEdge2 += (to - nextEdge2) / period * period;
    }
    uint64_t edge = nextEdge2;
    if (!periodicMode(channel2.mode)) {  // mode 0: high at the terminal count, then stays
      out2 = true;
      waveRunning = false;
      emitLevel(edge);
      break;
    }
    out2 = !out2;
    emitLevel(edge);
    if (channel2.pendingCount != 0) {
      channel2.count = channel2.pendingCount;
      channel2.pendingCount = 0;
    }
    nextEdge2 = edge + (out2 ? highPhase() : lowPhase());
  }
  waveClock = to;
}

void startWave(uint64_t clock) {
  waveRunning = false;
  if (!channel2.loaded || (port61 & 0x01) == 0) return;
  if (periodicMode(channel2.mode)) {
    out2 = true;
    nextEdge2 = clock + highPhase();
    waveRunning = true;
  } else if (channel2.mode == 0) {
    out2 = false;
    nextEdge2 = clock + channel2.count;
    waveRunning = true;
  }
}

// The machine time of a port access, with the speaker followed up to it.
uint64_t catchUp() {
  uint64_t clock = clockNow();
  followSpeakerTo(clock);
  return clock;
}

uint32_t currentCount(const Counter& c, uint64_t clock, uint64_t cycleEnd) {
  // Clocks left in the current cycle (channel 0) or half cycle (channel 2); the real counter
  // steps by two in mode 3, which nothing here relies on.
  if (!c.loaded) return c.count;
  uint64_t left = cycleEnd > clock ? cycleEnd - clock : 1;
  return static_cast<uint32_t>(std::min<uint64_t>(left, c.count));
}

void loadCount(Counter& c, uint16_t value, uint64_t clock, bool isChannel0) {
  uint32_t count = value == 0 ? 65536 : value;
  if (c.loaded && periodicMode(c.mode)) {
    c.pendingCount = count;
    return;
  }
  c.count = count;
  c.loaded = true;
  c.pendingCount = 0;
  if (isChannel0) {
    cycleStart0 = clock;
    oneShotDone0 = false;
  } else {
    int before = speakerLevel();
    startWave(clock);
    if (speakerLevel() != before) emitLevel(clock);
  }
}

void writeCounter(Counter& c, uint8_t value, uint64_t clock, bool isChannel0) {
  switch (c.access) {
    case 1:
      loadCount(c, value, clock, isChannel0);
      break;
    case 2:
      loadCount(c, static_cast<uint16_t>(value << 8), clock, isChannel0);
      break;
    default:
      if (!c.expectHigh) {
        c.lowByte = value;
        c.expectHigh = true;
      } else {
        c.expectHigh = false;
        loadCount(c, static_cast<uint16_t>(c.lowByte | (value << 8)), clock, isChannel0);
      }
  }
}

uint8_t readCounter(Counter& c, uint32_t live) {
  uint16_t value = c.latched ? c.latch : static_cast<uint16_t>(live);  // 65536 reads as 0
  uint8_t result;
  if (c.access == 1) {
    result = static_cast<uint8_t>(value);
    c.latched = false;
  } else if (c.access == 2) {
    result = static_cast<uint8_t>(value >> 8);
    c.latched = false;
  } else {
    result = c.readHigh ? static_cast<uint8_t>(value >> 8) : static_cast<uint8_t>(value);
    if (c.readHigh) c.latched = false;
    c.readHigh = !c.readHigh;
  }
  return result;
}

uint32_t liveCount0(uint64_t clock) {
  return currentCount(channel0, clock, cycleStart0 + channel0.count);
}
uint32_t liveCount2(uint64_t clock) {
  return currentCount(channel2, clock, waveRunning ? nextEdge2 : clock + channel2.count);
}

void controlWord(uint8_t value, uint64_t clock) {
  int channel = value >> 6;
  uint8_t access = (value >> 4) & 3;
  if (channel == 1 || channel == 3) return;  // refresh channel; the read-back command is not used
  Counter& c = channel == 0 ? channel0 : channel2;
  if (access == 0) {  // counter latch
    if (!c.latched) {
      c.latch = static_cast<uint16_t>(channel == 0 ? liveCount0(clock) : liveCount2(clock));
      c.latched = true;
      c.readHigh = false;
    }
    return;
  }
  c.mode = static_cast<uint8_t>((value >> 1) & 7);  // BCD counting (bit 0) is not modelled
  c.access = access;
  c.expectHigh = false;
  c.readHigh = false;
  c.latched = false;
  c.loaded = false;  // counting stops until the new count arrives
  c.pendingCount = 0;
  if (channel == 2) {
    int before = speakerLevel();
    waveRunning = false;
    out2 = c.mode != 0;  // a control word sets the output high, low in mode 0
    if (speakerLevel() != before) emitLevel(clock);
  }
}

void writePort61(uint8_t value, uint64_t clock) {
  int before = speakerLevel();
  bool gateWas = (port61 & 0x01) != 0;
  port61 = value;
  bool gate = (value & 0x01) != 0;
  if (gate && !gateWas) {
    startWave(clock);  // a rising gate restarts the count
  } else if (!gate && gateWas) {
    waveRunning = false;
    if (periodicMode(channel2.mode)) out2 = true;  // a low gate holds the output high
  }
  if (speakerLevel() != before) emitLevel(clock);
}

void stopSamples() {
  if (!synth) return;
  synth->flush(waveClock, pending);
  deliver();
  synth.reset();
}

void powerOnState(uint64_t clock) {
  channel0 = Counter{3, 3, false, 0, true, 65536, 0, false, 0, false};
  cycleStart0 = clock;
  oneShotDone0 = false;
  channel2 = Counter{};
  waveRunning = false;
  out2 = true;
  port61 = 0;
}

void powerOn(uint64_t clock) {
  stopSamples();  // what was heard belongs to the old time line
  powerOnState(clock);
  waveClock = clock;
}

}  // namespace

void pitOut(uint16_t port, uint8_t value) {
  uint64_t clock = catchUp();
  switch (port) {
    case 0x40: writeCounter(channel0, value, clock, true); break;
    case 0x42: writeCounter(channel2, value, clock, false); break;
    case 0x43: controlWord(value, clock); break;
    case 0x61: writePort61(value, clock); break;
    default: break;  // 41h: the refresh channel
  }
  deliver();
}

uint8_t pitIn(uint16_t port) {
  uint64_t clock = catchUp();
  deliver();
  switch (port) {
    case 0x40: return readCounter(channel0, liveCount0(clock));
    case 0x42: return readCounter(channel2, liveCount2(clock));
    case 0x61: return static_cast<uint8_t>((port61 & 0x0F) | (out2 ? 0x20 : 0x00));
    default: return 0xFF;
  }
}

uint64_t pitNextTickTime() {
  clockNow();
  if (!channel0.loaded || oneShotDone0) return UINT64_MAX;
  return nsFromPitClock(cycleStart0 + channel0.count);
}

void pitRunTick() {
  if (!channel0.loaded || oneShotDone0) return;
  if (periodicMode(channel0.mode)) {
    cycleStart0 += channel0.count;
    if (channel0.pendingCount != 0) {
      channel0.count = channel0.pendingCount;
      channel0.pendingCount = 0;
    }
  } else {
    oneShotDone0 = true;
  }
  raiseInterrupt(8);
}

void pitReset() {
  uint64_t clock = catchUp();
  int before = speakerLevel();
  powerOnState(clock);
  if (speakerLevel() != before) emitLevel(clock);
  deliver();
}

bool pitSpeakerSounding() {
  catchUp();
  deliver();
  return (port61 & 0x03) == 0x03 && channel2.loaded && periodicMode(channel2.mode);
}

uint32_t pitSpeakerDivisor() {
  return channel2.pendingCount != 0 ? channel2.pendingCount : channel2.count;
}

uint32_t pitTimerDivisor() { return channel0.count; }

void pitAdvanceTo(uint64_t ns) {
  // Machine time only goes back when the host resets the clock (a fresh run, or a test); the
  // timer and speaker then start again from their power-on state too.
  const uint64_t clock = pitClockFromNs(ns);
  machineTime = ns;
  if (clock < waveClock) {
    powerOn(clock);
    return;
  }
  followSpeakerTo(clock);
  if (synth) synth->renderUntil(clock, pending);
  deliver();
}

void speakerSamplesStart() {
  stopSamples();
  const uint64_t clock = catchUp();
  synth = std::make_unique<SpeakerSynth>(clock);
  emitLevel(clock);
  deliver();
}

void speakerSamplesStop() {
  catchUp();
  stopSamples();
}

namespace {

void visitCounter(StateStream& s, Counter& c) {
  s.below(c.mode, 6);
  s.below(c.access, 4);
  s.flag(c.expectHigh);
  s.field(c.lowByte);
  s.flag(c.loaded);
  s.field(c.count);
  s.field(c.pendingCount);
  s.flag(c.latched);
  s.field(c.latch);
  s.flag(c.readHigh);
  if (c.count == 0 || c.count > 65536 || c.pendingCount > 65536) s.fail();
}

}  // namespace

// The speaker's samples are not part of the state: whether they are made is the run's choice of
// output. A load ends the samples of the old time line and starts them again at the new moment.
void pitVisitState(StateStream& s) {
  const bool sampling = synth != nullptr;
  if (s.loads()) stopSamples();
  visitCounter(s, channel0);
  s.field(cycleStart0);
  s.flag(oneShotDone0);
  visitCounter(s, channel2);
  s.flag(out2);
  s.flag(waveRunning);
  s.field(nextEdge2);
  s.field(waveClock);
  s.field(port61);
  s.field(machineTime);
  if (s.loads() && sampling) {
    synth = std::make_unique<SpeakerSynth>(waveClock);
    emitLevel(waveClock);
    deliver();
  }
}
