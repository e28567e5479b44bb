// SPDX-License-Identifier: GPL-2.0-or-later
// Rewind's history of frame-to-frame changes.
#include "host/rewind_history.h"

#include <algorithm>
#include <cstring>

// zlib packs the runs where the build has it (the desktop); the browser build keeps them as they are.
#if __has_include(<zlib.h>)
#include <zlib.h>
#define TCGAME_REWIND_ZLIB 1
#endif

namespace {

// The runs packed after a 4-byte length of the unpacked runs; false when they could not be. The
// packing goes through one buffer kept for it, so each frame's bytes are allocated once, at size.
bool pack(const std::vector<uint8_t>& runs, std::vector<uint8_t>& packed) {
  const uint32_t rawSize = static_cast<uint32_t>(runs.size());
  static std::vector<uint8_t> work;
#ifdef TCGAME_REWIND_ZLIB
  uLongf packedSize = compressBound(runs.size());
  work.resize(packedSize + 4);
  if (compress2(work.data() + 4, &packedSize, runs.data(), runs.size(), 1) != Z_OK) return false;
#else
  const size_t packedSize = runs.size();
  work.resize(packedSize + 4);
  std::memcpy(work.data() + 4, runs.data(), runs.size());
#endif
  std::memcpy(work.data(), &rawSize, 4);
  packed.assign(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(packedSize + 4));
  return true;
}

bool unpack(const std::vector<uint8_t>& packed, std::vector<uint8_t>& runs) {
  if (packed.size() < 4) return false;
  uint32_t rawSize;
  std::memcpy(&rawSize, packed.data(), 4);
  runs.resize(rawSize);
#ifdef TCGAME_REWIND_ZLIB
  uLongf size = rawSize;
  return uncompress(runs.data(), &size, packed.data() + 4, packed.size() - 4) == Z_OK && size == rawSize;
#else
  if (packed.size() - 4 != rawSize) return false;
  std::memcpy(runs.data(), packed.data() + 4, rawSize);
  return true;
#endif
}

// The changes that turn `from` into `to` as runs: u32 skip, u32 length, the new bytes; beyond
// the shorter of the two the bytes of `to` are taken as they are.
void encodeRuns(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to, std::vector<uint8_t>& out) {
  out.clear();
  auto put32 = [&out](uint32_t v) {
    const size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &v, 4);
  };
  const size_t common = std::min(from.size(), to.size());
  size_t i = 0, lastEnd = 0;
  while (i < to.size()) {
    // Skip equal bytes eight at a time where both have them.
    while (i + 8 <= common && std::memcmp(from.data() + i, to.data() + i, 8) == 0) i += 8;
    while (i < common && from[i] == to[i]) ++i;
    if (i >= to.size()) break;
    size_t end = i;
    // A run ends where at least 8 equal bytes follow.
    while (end < to.size()) {
      if (end + 8 <= common && std::memcmp(from.data() + end, to.data() + end, 8) == 0) break;
      ++end;
    }
    put32(static_cast<uint32_t>(i - lastEnd));
    put32(static_cast<uint32_t>(end - i));
    out.insert(out.end(), to.begin() + static_cast<std::ptrdiff_t>(i), to.begin() + static_cast<std::ptrdiff_t>(end));
    lastEnd = i = end;
  }
}

void applyRuns(const std::vector<uint8_t>& runs, std::vector<uint8_t>& state) {
  size_t at = 0, p = 0;
  while (p + 8 <= runs.size()) {
    uint32_t skip, length;
    std::memcpy(&skip, runs.data() + p, 4);
    std::memcpy(&length, runs.data() + p + 4, 4);
    p += 8;
    at += skip;
    if (length > runs.size() - p || at + length > state.size()) return;
    std::memcpy(state.data() + at, runs.data() + p, length);
    p += length;
    at += length;
  }
}

}  // namespace

void RewindHistory::push(const std::vector<uint8_t>& state) {
  if (!newest_.empty()) {
    encodeRuns(state, newest_, scratch_);
    Change change;
    change.olderSize = static_cast<uint32_t>(newest_.size());
    if (!pack(scratch_, change.packed)) {
      clear();  // cannot happen with a buffer of compressBound; the history starts again
    } else {
      changeBytes_ += change.packed.size() + sizeof(Change);
      changes_.push_back(std::move(change));
    }
  }
  newest_ = state;
  while (!changes_.empty() && bytes() > budget_) {
    changeBytes_ -= changes_.front().packed.size() + sizeof(Change);
    changes_.pop_front();
  }
}

bool RewindHistory::back(std::vector<uint8_t>& state) {
  if (changes_.empty()) return false;
  Change& change = changes_.back();
  const bool unpacked = unpack(change.packed, scratch_);
  changeBytes_ -= change.packed.size() + sizeof(Change);
  const uint32_t olderSize = change.olderSize;
  changes_.pop_back();
  if (!unpacked) {
    clear();
    return false;
  }
  newest_.resize(olderSize);
  applyRuns(scratch_, newest_);
  state = newest_;
  return true;
}

void RewindHistory::clear() {
  newest_.clear();
  changes_.clear();
  changeBytes_ = 0;
}

size_t RewindHistory::bytes() const { return changeBytes_ + newest_.capacity() + scratch_.capacity(); }
