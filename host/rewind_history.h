// SPDX-License-Identifier: GPL-2.0-or-later
// Rewind's history: the states of the frames played, newest last, within a memory budget. Each
// frame is kept as what changed since the frame before it (the bytes that differ, as runs,
// packed with zlib where the build has it), so going back one frame undoes the newest change on the newest state.
// When the budget is full, the oldest frames go.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class RewindHistory {
 public:
  explicit RewindHistory(size_t budgetBytes) : budget_(budgetBytes) {}
  // The state of the frame just played.
  void push(const std::vector<uint8_t>& state);
  // The state one frame before the newest, which becomes the newest; false when none is left.
  bool back(std::vector<uint8_t>& state);
  void clear();
  // Frames that can be gone back, and the bytes the history holds.
  size_t frames() const { return changes_.size(); }
  size_t bytes() const;

 private:
  struct Change {
    std::vector<uint8_t> packed;  // the runs that turn the newer state into the older, packed
    uint32_t olderSize;
  };
  size_t budget_;
  std::vector<uint8_t> newest_;
  std::deque<Change> changes_;
  size_t changeBytes_ = 0;
  std::vector<uint8_t> scratch_;
};
