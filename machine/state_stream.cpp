// SPDX-License-Identifier: GPL-2.0-or-later
// The state stream's byte moves.
#include "machine/state_stream.h"

// Moves a state's bytes for four modes: appending, saving over a buffer, checking and loading. The
// inline calls in the header handle saving over while the buffer has room; the functions here take
// the remaining cases. Saving over advances cursor_ through out_, while checking and loading use
// up in_ and left_. Once ok_ is false nothing more is moved, and inStep_ permits skipping only
// while offsets match the last save.
void StateStream::makeRoom(size_t n) {
  // The offset is taken before resize, which may move the buffer and leave the old pointers
  // dangling.
  const size_t at = static_cast<size_t>(cursor_ - base_);
  out_->resize(at + n);
  // The added bytes hold no earlier save, so nothing from here on may be skipped.
  inStep_ = false;
  base_ = out_->data();
  cursor_ = base_ + at;
  room_ = base_ + out_->size();
}

void StateStream::rawElsewise(void* p, size_t n) {
  if (!ok_) return;
  if (mode_ == Mode::kSaveOver) {
    makeRoom(n);
    std::memcpy(cursor_, p, n);
    cursor_ += n;
    return;
  }
  if (mode_ == Mode::kSave) {
    const auto* bytes = static_cast<const uint8_t*>(p);
    out_->insert(out_->end(), bytes, bytes + n);
    return;
  }
  if (n > left_) {
    fail();
    return;
  }
  // Checking only steps past the bytes; the target stays untouched.
  if (mode_ == Mode::kLoad) std::memcpy(p, in_, n);
  in_ += n;
  left_ -= n;
}

namespace {

// A copy of n bytes with the sizes of most integer globals moved inline.
void copySpan(uint8_t* to, const void* from, size_t n) {
  switch (n) {
    case 1: std::memcpy(to, from, 1); return;
    case 2: std::memcpy(to, from, 2); return;
    case 4: std::memcpy(to, from, 4); return;
    case 8: std::memcpy(to, from, 8); return;
    default: std::memcpy(to, from, n);
  }
}

}  // namespace

void StateStream::rawSpans(const StateSpan* spans, size_t count, size_t bytes) {
  if (bytes <= room()) {
    uint8_t* to = cursor_;
    for (size_t i = 0; i < count; ++i) {
      copySpan(to, spans[i].address, spans[i].size);
      to += spans[i].size;
    }
    cursor_ = to;
    return;
  }
  for (size_t i = 0; i < count; ++i) raw(spans[i].address, spans[i].size);
}

void StateStream::rawCounted(uint32_t& writes, uint32_t& taken, void* p, size_t n) {
  if (!ok_) return;
  // A load changes the bytes, so the next save over must copy them.
  if (loads()) ++writes;
  if (!savesOver()) return raw(p, n);
  // Compared before taken is overwritten: with both at 5 the part is skipped, with writes at 6 it
  // is copied.
  const bool unchanged = taken == writes;
  taken = writes;
  if (unchanged && skipping() && n <= room()) {
    cursor_ += n;
    return;
  }
  raw(p, n);
}

void StateStream::rawBlocks(uint8_t* base, size_t planeSize, int planes, const uint8_t* written, int blockShift) {
  if (!ok_) return;
  const size_t total = planeSize * static_cast<size_t>(planes);
  if (!skipping() || total > room()) return raw(base, total);
  // planeSize must be a multiple of the block size, as a remainder would not be copied.
  const size_t blocks = planeSize >> blockShift;
  uint8_t* to = cursor_;
  // Each run of written blocks is one copy a plane; unwritten flags are passed over 8 at a time.
  for (size_t b = 0; b < blocks;) {
    uint64_t eight = 0;
    if (b + 8 <= blocks && (std::memcpy(&eight, written + b, 8), eight == 0)) {
      b += 8;
      continue;
    }
    if (!written[b]) {
      ++b;
      continue;
    }
    size_t end = b + 1;
    while (end < blocks && written[end]) ++end;
    // With blockShift 8, a run of blocks 3 and 4 gives from 768 and bytes 512.
    const size_t from = b << blockShift, bytes = (end - b) << blockShift;
    for (int p = 0; p < planes; ++p) std::memcpy(to + p * planeSize + from, base + p * planeSize + from, bytes);
    b = end;
  }
  cursor_ += total;
}

void StateStream::end() {
  // Cuts off the tail of a longer earlier save.
  if (mode_ == Mode::kSaveOver && ok_) out_->resize(static_cast<size_t>(cursor_ - base_));
}

void StateStream::localElsewise(void* p, size_t n) {
  if (!ok_ || saves()) return raw(p, n);
  if (n > left_) {
    fail();
    return;
  }
  std::memcpy(p, in_, n);
  in_ += n;
  left_ -= n;
}

void StateStream::flagElsewise(bool& value) {
  uint8_t b = value ? 1 : 0;
  local(&b, 1);
  if (b > 1) fail();
  if (ok_ && mode_ == Mode::kLoad) value = b == 1;
}

void StateStream::flags(bool* values, size_t n) {
  static_assert(sizeof(bool) == 1, "a flag is one byte in the state and in memory");
  if (!ok_) return;
  if (saves()) return raw(values, n);  // a bool's byte is 0 or 1, as flag writes it
  if (n > left_) return fail();
  // Every byte is checked before the first value changes.
  for (size_t i = 0; i < n; ++i)
    if (in_[i] > 1) return fail();
  if (mode_ == Mode::kLoad)
    for (size_t i = 0; i < n; ++i) values[i] = in_[i] == 1;
  in_ += n;
  left_ -= n;
}

uint32_t StateStream::length(size_t n, uint32_t most) {
  uint32_t v = static_cast<uint32_t>(n);
  // Saving over: a length that differs from the last save's moves everything after it.
  if (skipping() && (sizeof v > room() || std::memcmp(cursor_, &v, sizeof v) != 0))
    inStep_ = false;
  local(&v, sizeof v);
  if (v > most) {
    fail();
    return 0;
  }
  return ok_ ? v : 0;
}

void StateStream::text(std::string& s, uint32_t most) {
  const uint32_t n = length(s.size(), most);
  if (!ok_) return;
  if (saves()) {
    raw(s.data(), n);
    return;
  }
  // The length is already bounded by most, so bad input cannot force a huge allocation.
  std::string read(n, '\0');
  local(read.data(), n);
  if (ok_ && mode_ == Mode::kLoad) s = std::move(read);
}
