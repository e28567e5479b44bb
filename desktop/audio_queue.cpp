// SPDX-License-Identifier: GPL-2.0-or-later
// Lock-free sample queue with the latency policy of the audio device callback.
#include "desktop/audio_queue.h"

#include <algorithm>

namespace {
size_t roundUpToPowerOfTwo(size_t n) {
  size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}
}  // namespace

AudioQueue::Policy AudioQueue::policyForLatency(int ms) {
  const size_t n = static_cast<size_t>(std::max(ms, 1));
  Policy p;
  p.prime = p.prime * n / 20;
  p.slack = p.slack * n / 20;
  p.hardMax = p.hardMax * n / 20;
  p.target = p.target * n / 20;
  return p;
}

size_t AudioQueue::capacityFor(const Policy& policy) { return std::max<size_t>(8192, 2 * policy.hardMax); }

AudioQueue::AudioQueue(size_t capacity, Policy policy)
    : ring_(roundUpToPowerOfTwo(std::max<size_t>(capacity, 2))),
      mask_(ring_.size() - 1),
      policy_(policy) {}

size_t AudioQueue::queued() const {
  return static_cast<size_t>(head_.load(std::memory_order_acquire) -
                             tail_.load(std::memory_order_acquire));
}

size_t AudioQueue::push(const int16_t* samples, size_t count) {
  uint64_t head = head_.load(std::memory_order_relaxed);
  uint64_t tail = tail_.load(std::memory_order_acquire);
  size_t room = ring_.size() - static_cast<size_t>(head - tail);
  size_t taken = std::min(room, count);
  for (size_t i = 0; i < taken; ++i) ring_[(head + i) & mask_] = samples[i];
  head_.store(head + taken, std::memory_order_release);
  return taken;
}

void AudioQueue::drop(size_t count) {
  tail_.store(tail_.load(std::memory_order_relaxed) + count, std::memory_order_release);
  dropped_.fetch_add(count, std::memory_order_relaxed);
}

void AudioQueue::pad(int16_t* out, size_t count) {
  // A held level that fades out, so a shortfall is a soft gap rather than a click.
  for (size_t i = 0; i < count; ++i) {
    last_ = static_cast<int16_t>(last_ * 63 / 64);
    out[i] = last_;
  }
  padded_.fetch_add(count, std::memory_order_relaxed);
}

void AudioQueue::pull(int16_t* out, size_t count) {
  size_t available = queued();
  if (available > policy_.hardMax) {
    drop(available - policy_.target);
    available = policy_.target;
  }
  // What this pull leaves queued; its smallest value over a window is delay nobody needs.
  windowMin_ = std::min(windowMin_, available > count ? available - count : 0);
  windowPulled_ += count;
  if (windowPulled_ >= policy_.window) {
    if (primed_ && windowMin_ != SIZE_MAX && windowMin_ > policy_.slack) {
      size_t excess = windowMin_ - policy_.slack;
      drop(excess);
      available -= excess;
    }
    windowMin_ = SIZE_MAX;
    windowPulled_ = 0;
  }
  if (!primed_) {
    if (available < policy_.prime) {
      pad(out, count);
      return;
    }
    primed_ = true;
  }
  size_t taken = std::min(available, count);
  uint64_t tail = tail_.load(std::memory_order_relaxed);
  for (size_t i = 0; i < taken; ++i) out[i] = ring_[(tail + i) & mask_];
  tail_.store(tail + taken, std::memory_order_release);
  if (taken > 0) last_ = out[taken - 1];
  if (taken < count) {
    pad(out + taken, count - taken);
    primed_ = false;  // ran dry: build the cushion up again before playing on
  }
}
