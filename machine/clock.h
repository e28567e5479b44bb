// SPDX-License-Identifier: GPL-2.0-or-later
// Machine time: the one place where time advances.
//
// The program is built in layers (the README's Layout lists the folders), each calling only the
// layers below it: this machine core (machine/), which knows nothing of SDL, files or the
// desktop and tells the layers above what happens through machine/machine_events.h; the system
// services under the game (dos/) and the game itself (flow/ world/ gfx/ io/); the front-ends
// that watch and feed the core (desktop/, web/); and the host process (host/): settings, start,
// shutdown, files, the run's side channels.
//
// Time moves only here, in machineAdvanceTo, which every wait of the machine goes through:
// the game's own waits (waitMilliseconds, busy-wait yields, the polls of the retrace bit), the
// BIOS keyboard wait, and the one wait the host adds: after a page is shown, the machine runs on
// to the next retrace, with interrupts enabled, as soon as the game enables them again (so a
// frame's computation, its tones and its page share one retrace period, and no screen shows two
// pages in one). On the way, everything that falls due runs at its own machine time, in time
// order: timer ticks (interrupt 8, held only while the game keeps interrupts disabled), retrace
// starts (announced to the front-ends, with an input pump), retrace ends, keyboard bytes.
// Real time for play: an advance sleeps until the wall clock reaches each event. Virtual time
// for headless runs: an advance is instant, so a run is deterministic and as fast as the CPU.
#pragma once
#include <cstdint>

// Nanoseconds of machine time since the program started.
uint64_t machineNow();
// Runs machine time forward to t (virtual: at once; real: sleeping until then), firing events.
void machineAdvanceTo(uint64_t t);
// Convenience waits built on machineAdvanceTo.
void machineWaitMs(uint32_t ms);
void machineSpendMicroseconds(uint32_t us);
// One step of a busy-wait loop ("wait until keyBits is 0"): lets about a millisecond pass.
void machineYield();

// Retraces since start: machine time in units of 1/TCGAME_HZ s.
uint64_t retraceCount();
// Start of the retrace period with the given number, in machine time.
uint64_t retraceTime(uint64_t number);
// True while the display is in vertical retrace (bit 3 of input status 3DAh).
bool inVerticalRetrace();

// For the VGA model.
// One read of the retrace bit by a polling loop: whether the display is in vertical retrace,
// after which time runs on to the next edge of the retrace (its start or its end), so the loop
// always sees the bit change. The first read at the very moment the host's wait after a page
// ended sees the display as the game left it, just before that retrace began.
bool machinePollRetrace();
// Around a change of the CRTC start address. Before: a page shown earlier that still owes its
// wait (interrupts never came back on) gets it now, so at most one new page is shown a retrace.
// After: announces the page and owes the wait to the next retrace, which runs at once when
// interrupts are enabled, else as soon as the game enables them.
void machineBeforePageShown();
void machinePageShown(uint16_t startAddress);

// For the host process.
// Puts the clock back to machine time 0 with no page shown and virtual time; for tests and start.
void machineResetClock();
// Real time from now on (TCGAME_CLOCK=real): advances sleep until the wall clock reaches them.
void machineStartRealClock();
// Asks for the end of the run: at the next advance of machine time the core announces
// runMustEnd (machine/machine_events.h). Safe to call from a signal handler.
void machineRequestShutdown();
