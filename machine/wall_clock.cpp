// SPDX-License-Identifier: GPL-2.0-or-later
// The wall clock: CLOCK_MONOTONIC in every build; on the desktop, sleeping the thread until a
// moment of it (the browser's sleep yields to the page instead: web_wall_clock.cpp).
#include <ctime>

#include "machine/wall_clock.h"

namespace {
constexpr uint64_t kSecond = 1000000000ull;
}  // namespace

uint64_t monotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * kSecond + static_cast<uint64_t>(ts.tv_nsec);
}

#ifndef __EMSCRIPTEN__
void sleepUntilMonotonic(uint64_t target) {
  timespec ts{static_cast<time_t>(target / kSecond), static_cast<long>(target % kSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}
#endif
