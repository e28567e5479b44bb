// SPDX-License-Identifier: GPL-2.0-or-later
// Interrupt vectors and the interrupt flag. Handlers run on the game thread whenever the machine
// advances time with interrupts enabled (machine/clock.h); disableInterrupts holds them off.
// IF-flag semantics: enableInterrupts always enables, however often interrupts were disabled.
#pragma once
#include <cstdint>

using InterruptHandler = void (*)();

InterruptHandler getInterruptVector(uint8_t number);
void setInterruptVector(uint8_t number, InterruptHandler handler);
void disableInterrupts();
// Enables interrupts and at once runs any that became due while they were held off.
void enableInterrupts();
bool interruptsEnabled();
// Host side: raise hardware interrupt 8 (timer) or 9 (keyboard) now; held while IF is clear.
void raiseInterrupt(uint8_t number);
// Host side: a moment at which interrupts are taken (each advance of machine time): when the
// flag is set, runs the held interrupts and delivers the keyboard controller's waiting bytes,
// one interrupt 9 each.
void machineInterruptPoint();
// Host side: every vector back to its default, no interrupt held, interrupts enabled (start and
// tests). The defaults (what a null vector stands for) are the BIOS's, which it sets itself.
void interruptsReset();
void setDefaultInterruptVector(uint8_t number, InterruptHandler handler);
// Host side: called each time enableInterrupts runs (after the held interrupts ran); the clock
// uses it for the wait it owes a page shown while interrupts were off.
void setInterruptsEnabledHook(void (*hook)());
