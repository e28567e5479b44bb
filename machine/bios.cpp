// SPDX-License-Identifier: GPL-2.0-or-later
// The BIOS services the game calls, its default interrupt 8 and 9 handlers and the words of its
// data area that they keep: the timer tick count and the keyboard typeahead buffer.
#include "machine/bios.h"

#include "machine/clock.h"
#include "machine/interrupts.h"
#include "machine/machine_state.h"
#include "machine/machine_config.h"
#include "machine/ports.h"
#include "machine/vga.h"

namespace {

// The typeahead buffer: 16 words in a ring, so at most 15 keys wait (a full buffer drops keys).
constexpr int kBufferWords = 16;
uint16_t keyBuffer[kBufferWords];
int bufferHead, bufferTail;
uint32_t timerTicks;        // data area 6Ch: ticks since start
bool shiftHeld[2];          // left, right
bool ctrlHeld, altHeld;
bool extendedPrefix;        // the last byte was E0h

// ASCII of the set 1 make codes 00h..39h, without and with Shift (0: no ASCII).
constexpr char kPlain[] =
    "\0\x1b" "1234567890-=\b\t" "qwertyuiop[]\r\0" "asdfghjkl;'`\0\\" "zxcvbnm,./\0*\0 ";
constexpr char kShifted[] =
    "\0\x1b" "!@#$%^&*()_+\b\t" "QWERTYUIOP{}\r\0" "ASDFGHJKL:\"~\0|" "ZXCVBNM<>?\0*\0 ";
static_assert(sizeof kPlain == 0x3A + 1 && sizeof kShifted == 0x3A + 1);

void storeKey(uint16_t key) {
  const int next = (bufferTail + 1) % kBufferWords;
  if (next == bufferHead) return;  // full: the key is lost
  keyBuffer[bufferTail] = key;
  bufferTail = next;
}

// Tracks Shift, Ctrl and Alt; true when the code was one of them.
bool trackModifier(uint8_t code, bool pressed) {
  switch (code) {
    case 0x2A: shiftHeld[0] = pressed; return true;
    case 0x36: shiftHeld[1] = pressed; return true;
    case 0x1D: ctrlHeld = pressed; return true;
    case 0x38: altHeld = pressed; return true;
    default: return false;
  }
}

uint16_t keyFor(uint8_t code) {
  uint8_t ascii = 0;
  if (code < 0x3A && !altHeld) {
    ascii = static_cast<uint8_t>((shiftHeld[0] || shiftHeld[1]) ? kShifted[code] : kPlain[code]);
    if (ctrlHeld) ascii = (ascii >= 'a' && ascii <= 'z') ? static_cast<uint8_t>(ascii - 'a' + 1)
                                                         : (ascii == '\r' ? '\n' : 0);
  }
  return static_cast<uint16_t>(code << 8 | ascii);
}

}  // namespace

void biosSetVideoMode(uint8_t mode) { vgaSetMode(mode); }

// On an EGA the function does not exist and AL keeps the 00h of the call.
uint8_t biosDisplayCombination() { return machineConfig.egaAdapter ? 0x00 : 0x1A; }

void biosSetPaletteRegister(uint8_t reg, uint8_t value) {
  if (reg >= 16) return;
  // What the BIOS does through port 3C0h: index, value, then the palette address source back
  // on so that the display shows again; the flip-flop is left expecting an index.
  vga.attribute[reg] = value & 0x3F;
  vga.attrIndex = 0x20;
  vga.attrFlipFlop = false;
}

bool biosKeyWaiting() { return bufferHead != bufferTail; }

uint16_t biosReadKey() {
  // The BIOS waits with interrupts enabled, so that the keyboard can fill the buffer.
  const bool wasEnabled = interruptsEnabled();
  if (!wasEnabled) enableInterrupts();
  while (!biosKeyWaiting()) machineYield();
  if (!wasEnabled) disableInterrupts();
  const uint16_t key = keyBuffer[bufferHead];
  bufferHead = (bufferHead + 1) % kBufferWords;
  return key;
}

uint16_t biosDataWord(uint16_t offset) {
  switch (offset) {
    case 0x63: return 0x3D4;  // CRTC index port of a colour adapter
    case 0x6C: return static_cast<uint16_t>(timerTicks);
    case 0x6E: return static_cast<uint16_t>(timerTicks >> 16);
    case 0x1A: return static_cast<uint16_t>(0x1E + 2 * bufferHead);
    case 0x1C: return static_cast<uint16_t>(0x1E + 2 * bufferTail);
    default:
      if (offset >= 0x1E && offset < 0x1E + 2 * kBufferWords && offset % 2 == 0) return keyBuffer[(offset - 0x1E) / 2];
      return 0;
  }
}

void biosTimerHandler() { ++timerTicks; }

void biosKeyboardHandler() {
  const uint8_t byte = inPort(0x60);
  if (byte == 0xE0 || byte == 0xE1) {
    extendedPrefix = true;
    return;
  }
  const bool extended = extendedPrefix;
  extendedPrefix = false;
  const uint8_t code = byte & 0x7F;
  const bool pressed = (byte & 0x80) == 0;
  if (extended && (code == 0x2A || code == 0x36)) return;  // the grey keys' fake Shifts
  if (trackModifier(code, pressed) || !pressed) return;
  // The grey keys give the same keys as their keypad twins (function 00h reports no difference).
  storeKey(keyFor(code));
}

void biosReset() {
  bufferHead = bufferTail = 0;
  timerTicks = 0;
  shiftHeld[0] = shiftHeld[1] = ctrlHeld = altHeld = extendedPrefix = false;
  setDefaultInterruptVector(8, biosTimerHandler);
  setDefaultInterruptVector(9, biosKeyboardHandler);
}

void biosVisitState(StateStream& s) {
  s.field(keyBuffer);
  s.below(bufferHead, kBufferWords);
  s.below(bufferTail, kBufferWords);
  s.field(timerTicks);
  s.flag(shiftHeld[0]);
  s.flag(shiftHeld[1]);
  s.flag(ctrlHeld);
  s.flag(altHeld);
  s.flag(extendedPrefix);
}
