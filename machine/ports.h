// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's I/O ports as the game uses them: the VGA registers (3C0h..3DAh), the interval timer
// (40h, 42h, 43h), the speaker gate (61h), the keyboard controller data port (60h) and the
// interrupt controller command port (20h). Every port access of the game goes through here.
#pragma once
#include <cstdint>

uint8_t inPort(uint16_t port);
void outPort(uint16_t port, uint8_t value);
// A 16-bit OUT: the low byte to port, the high byte to port + 1 (index/data register pairs).
void outPortWord(uint16_t port, uint16_t value);
