// Letting real time pass: the one place where the host sleeps. The desktop sleeps the thread;
// the browser build yields to the page until then (host/web_sleep.cpp), so its loop stays responsive.
#pragma once
#include <cstdint>

// Nanoseconds of the monotonic clock (CLOCK_MONOTONIC).
uint64_t monotonicNs();
// Returns once the monotonic clock has reached target (at once when it has already).
void sleepUntilMonotonic(uint64_t target);
