// SPDX-License-Identifier: GPL-2.0-or-later
// The queue of samples between the game thread, which renders the speaker up to machine time, and
// the audio device's callback thread (single producer, single consumer, no locks). The consumer
// keeps the delay short and steady: it starts playing once a small cushion has built up, pads a
// shortfall with a fading hold of the last sample, and drops the oldest samples when the queue
// stays fuller than the cushion for a while (the device runs slower than machine time) or grows
// past a hard limit (after a stall of the game thread).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class AudioQueue {
 public:
  struct Policy {
    size_t prime = 384;     // samples queued before playing starts (again)
    size_t slack = 128;     // what a pull may leave queued at the emptiest of a window
    size_t window = 4800;   // samples pulled between two looks at the emptiest fill (100 ms)
    size_t hardMax = 1440;  // a fill above this at once drops to `target` (30 ms)
    size_t target = 480;
  };

  // The policy for a delay of about `ms` milliseconds (device buffer and cushion together):
  // Policy{} is the one for 20 ms, and the others are that one scaled.
  static Policy policyForLatency(int ms);
  // Room for the fill the policy allows, with some to spare.
  static size_t capacityFor(const Policy& policy);

  explicit AudioQueue(size_t capacity = 8192) : AudioQueue(capacity, Policy{}) {}
  AudioQueue(size_t capacity, Policy policy);

  // Producer: appends what fits and returns how many samples were taken.
  size_t push(const int16_t* samples, size_t count);
  // Consumer: fills out[0..count) with queued samples and, where there are too few, padding.
  void pull(int16_t* out, size_t count);

  size_t queued() const;
  uint64_t droppedSamples() const { return dropped_.load(std::memory_order_relaxed); }
  uint64_t paddedSamples() const { return padded_.load(std::memory_order_relaxed); }

 private:
  void drop(size_t count);
  void pad(int16_t* out, size_t count);

  std::vector<int16_t> ring_;
  size_t mask_;
  Policy policy_;
  std::atomic<uint64_t> head_{0};  // written by the producer
  std::atomic<uint64_t> tail_{0};  // written by the consumer
  std::atomic<uint64_t> dropped_{0};
  std::atomic<uint64_t> padded_{0};
  // Consumer-only state.
  bool primed_ = false;
  int16_t last_ = 0;
  size_t windowMin_ = SIZE_MAX;
  size_t windowPulled_ = 0;
};
