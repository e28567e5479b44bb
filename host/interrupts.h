// Interrupt vectors and the interrupt flag. Handlers run on the game thread whenever the machine
// advances time with interrupts enabled (host/clock.h); disableInterrupts holds them off.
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
// flag is set, runs the held interrupts and delivers the keyboard controller's waiting bytes.
void machineInterruptPoint();
// Host side: the BIOS default vectors, no interrupt held, interrupts enabled (start and tests).
void interruptsReset();
