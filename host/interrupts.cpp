// Interrupt vectors and the interrupt flag; pending interrupts run when interrupts are enabled.
#include "host/interrupts.h"

#include <initializer_list>

#include "host/keyboard_controller.h"

namespace {

void biosTimerHandler() {}

InterruptHandler vectors[256];
bool interruptFlag = true;
// One flag per number, not a count: several raises while interrupts are off become a single call
// later.
bool pending[256];

void runPending() {
  for (int n : {8, 9}) {
    if (pending[n]) {
      // Cleared before the call, because a raise of the same number from inside the handler sets
      // it again and must not be lost.
      pending[n] = false;
      raiseInterrupt(static_cast<uint8_t>(n));
    }
  }
}

}  // namespace

InterruptHandler getInterruptVector(uint8_t number) {
  // A null entry stands for the default, so setting 8 or 9 to nullptr brings the BIOS handler
  // back.
  if (vectors[number] == nullptr) {
    if (number == 8) return biosTimerHandler;
    if (number == 9) return biosKeyboardHandler;
  }
  return vectors[number];
}

void setInterruptVector(uint8_t number, InterruptHandler handler) { vectors[number] = handler; }

void disableInterrupts() { interruptFlag = false; }

void enableInterrupts() {
  interruptFlag = true;
  runPending();
}

bool interruptsEnabled() { return interruptFlag; }

void raiseInterrupt(uint8_t number) {
  if (!interruptFlag) {
    pending[number] = true;
    return;
  }
  InterruptHandler handler = getInterruptVector(number);
  interruptFlag = false;  // a handler runs with interrupts disabled
  handler();
  interruptFlag = true;
}
