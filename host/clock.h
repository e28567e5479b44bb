// Machine time. Real time for play (TCGAME_CLOCK=real); virtual time for headless runs, where time
// moves only through the program's own waits, retraces and yields, so a run is deterministic.
// Every advance runs what falls due on the way, in time order: timer ticks (interrupt 8), retrace
// edges (scan-out, presentation, capture, key-script events, TCGAME_STOP_AT), input pumping.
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
// Called by the VGA model when the CRTC start address changes: at most one new page is shown per
// retrace, so a second change before the next retrace first waits for that retrace.
void machinePageShown();

// Host side.
// Lets machine time run to the next edge of the vertical retrace (its start or its end), so that
// a loop polling input status 3DAh always sees the bit change.
void machineAdvanceToNextRetraceEdge();
// Puts the clock back to machine time 0 with no page shown and virtual time; for tests and start.
void machineResetClock();
// Real time from now on (TCGAME_CLOCK=real): advances sleep until the wall clock reaches them.
void machineStartRealClock();
// Asks for the orderly shutdown (the host's shutdown handler) at the next advance of machine
// time; safe to call from a signal handler.
void machineRequestShutdown();
