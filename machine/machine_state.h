// SPDX-License-Identifier: GPL-2.0-or-later
// The machine core's state as one value (machine/state_stream.h): the four planes of display
// memory with latches and registers, the DAC, the timer's channels and the speaker signal, the
// interrupt flag and the held interrupts, the keyboard controller's queue, the BIOS typeahead
// buffer and data, and the clock with its pending events.
//
// Not in it: the interrupt vectors (the program sets them at start-up and they stay the same at
// every moment a state is taken; a function's address means nothing in another process), the
// subscribers, the configuration (checked instead: a state loads only into the same adapter and
// retrace rate), the real-time origin, and the run's retrace count, which keeps counting through
// a load (machine time goes back with the state; the run's count does not).
#pragma once
#include <cstdint>

#include "machine/state_stream.h"

void machineVisitState(StateStream& stream);

// The run's retrace count: the number the front-ends are told at each retrace start (key
// scripts, captures, the stop retrace, the trace). Equal to retraceCount() until a state is loaded.
uint64_t runRetraceCount();
// A run that starts from a state continues the run that saved it: its next retrace gets number n.
void machineContinueRunAt(uint64_t nextRetrace);
// The number the next retrace start will be announced with.
uint64_t runNextRetrace();

// Each unit's part, in the order machineVisitState takes them.
void vgaVisitState(StateStream& stream);
void pitVisitState(StateStream& stream);
void interruptsVisitState(StateStream& stream);
void keyboardControllerVisitState(StateStream& stream);
void biosVisitState(StateStream& stream);
void clockVisitState(StateStream& stream);
