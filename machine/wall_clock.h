// SPDX-License-Identifier: GPL-2.0-or-later
// The wall clock under machine time: the monotonic clock, and the one place where the process
// sleeps on it. Part of the machine core; the desktop sleeps the thread (wall_clock.cpp), the
// browser build hands the wait to the page, which goes on painting and taking input meanwhile
// (web_wall_clock.cpp).
#pragma once
#include <cstdint>

// Nanoseconds of the monotonic clock (CLOCK_MONOTONIC).
uint64_t monotonicNs();
// Returns once the monotonic clock has reached target (at once when it has already).
void sleepUntilMonotonic(uint64_t target);
