// SPDX-License-Identifier: GPL-2.0-or-later
// Interrupt vectors and the interrupt flag. A raised interrupt runs its handler at once when the
// flag is set, else it waits (one pending request per interrupt, as at the interrupt controller)
// until enableInterrupts or the next advance of machine time. Handlers run with the flag clear
// and it is set again when they return. Everything runs on the game thread.
#include "machine/interrupts.h"

#include <cstring>

#include "machine/keyboard_controller.h"
#include "machine/machine_state.h"

namespace {

InterruptHandler vectors[256];
InterruptHandler defaults[256];
void (*enabledHook)();
bool interruptFlag = true;
bool pending[256];
bool anyPending = false;  // false: no pending[n] is set (most interrupt points have none to run)
bool draining = false;  // runPending is on the stack: it will see anything raised meanwhile

void dispatch(uint8_t number) {
  const InterruptHandler handler = getInterruptVector(number);
  interruptFlag = false;
  if (handler != nullptr) handler();
  interruptFlag = true;  // the return from the handler restores the flag it interrupted
}

// A moment at which interrupts are taken (enableInterrupts, a raise, an advance of time): runs,
// in priority order (lower number first), each interrupt held at this moment, then one interrupt 9
// for each byte the keyboard controller has waiting, as long as the flag stays set. An interrupt
// raised while these run (a handler raising its own again, say) waits for the next such moment.
void runPending() {
  if (draining) return;
  draining = true;
  if (anyPending) {
    anyPending = false;
    bool held[256];
    std::memcpy(held, pending, sizeof held);
    std::memset(pending, 0, sizeof pending);
    for (int n = 0; n < 256; ++n) {
      if (!held[n]) continue;
      if (!interruptFlag) {  // a handler left interrupts disabled: the rest stay held
        for (int m = n; m < 256; ++m) pending[m] = pending[m] || held[m];
        anyPending = true;
        break;
      }
      dispatch(static_cast<uint8_t>(n));
    }
  }
  while (interruptFlag && keyboardControllerTakeNext()) dispatch(9);
  draining = false;
}

}  // namespace

InterruptHandler getInterruptVector(uint8_t number) {
  return vectors[number] != nullptr ? vectors[number] : defaults[number];
}

// A null handler puts the default back.
void setInterruptVector(uint8_t number, InterruptHandler handler) { vectors[number] = handler; }

void disableInterrupts() { interruptFlag = false; }

void enableInterrupts() {
  interruptFlag = true;
  runPending();
  if (enabledHook != nullptr) enabledHook();
}

bool interruptsEnabled() { return interruptFlag; }

void raiseInterrupt(uint8_t number) {
  pending[number] = true;
  anyPending = true;
  runPending();
}

void interruptsReset() {
  for (InterruptHandler& v : vectors) v = nullptr;
  for (bool& p : pending) p = false;
  anyPending = false;
  interruptFlag = true;
  draining = false;
}

void setDefaultInterruptVector(uint8_t number, InterruptHandler handler) { defaults[number] = handler; }

void setInterruptsEnabledHook(void (*hook)()) { enabledHook = hook; }

void machineInterruptPoint() {
  if (interruptFlag) runPending();
}

// Taken only between the game's steps, never while held interrupts are being run.
void interruptsVisitState(StateStream& s) {
  s.flag(interruptFlag);
  s.flags(pending, sizeof pending);
  s.flag(anyPending);
}
