// SPDX-License-Identifier: GPL-2.0-or-later
// One pass over a state, in either direction: the same visit function of a unit writes its state
// into bytes (saving), checks bytes without changing anything (checking), or puts them back
// (loading). A state is a plain run of little-endian fields in a fixed order; whatever a field's
// type forbids (a bool that is not 0 or 1, an index past its table) fails the stream instead of
// reaching the program. A load is done as a check first, so a bad state changes nothing.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little, "states are stored as the machine holds them: little-endian");

// Bytes that lie together in memory, one of a run of such that follow each other in a state.
struct StateSpan {
  void* address;
  size_t size;
};

class StateStream {
 public:
  enum class Mode { kSave, kSaveOver, kCheck, kLoad };

  static StateStream saving(std::vector<uint8_t>& out) { return StateStream(Mode::kSave, &out, nullptr, 0); }
  // Saving over the state this buffer held from the last such save: parts that did not change
  // since then may be skipped (rawCounted, rawBlocks) while the layout is still the same.
  static StateStream savingOver(std::vector<uint8_t>& out) { return StateStream(Mode::kSaveOver, &out, nullptr, 0); }
  static StateStream checking(const uint8_t* data, size_t size) { return StateStream(Mode::kCheck, nullptr, data, size); }
  static StateStream loading(const uint8_t* data, size_t size) { return StateStream(Mode::kLoad, nullptr, data, size); }

  StateStream(const StateStream&) = delete;
  StateStream& operator=(const StateStream&) = delete;

  bool saves() const { return mode_ == Mode::kSave || mode_ == Mode::kSaveOver; }
  bool savesOver() const { return mode_ == Mode::kSaveOver; }
  bool loads() const { return mode_ == Mode::kLoad; }
  bool ok() const { return ok_; }
  // All bytes read and none left over.
  bool finished() const { return ok_ && (saves() || left_ == 0); }
  // Saving over: the buffer ends where this save ended.
  void end();
  void fail() {
    ok_ = false;
    room_ = cursor_;
  }

  // Bytes copied as they lie in memory (integers and arrays of integers only).
  void raw(void* p, size_t n) {
    // Saving over, within what the buffer already holds: the step taken at every frame, inline.
    if (n <= room()) {
      std::memcpy(cursor_, p, n);
      cursor_ += n;
      return;
    }
    rawElsewise(p, n);
  }
  // raw of each span in turn; `bytes` is their sum. Saving over, one bound check covers them all
  // and the small ones move without a call.
  void rawSpans(const StateSpan* spans, size_t count, size_t bytes);
  // raw of bytes whose every writer bumps `writes`: saving over, skipped while the count is where
  // this part's last save over left `taken` (and `taken` then set); a load counts as a write.
  void rawCounted(uint32_t& writes, uint32_t& taken, void* p, size_t n);
  // `planes` planes of planeSize bytes at base, raw; saving over, only their blocks (2^blockShift
  // bytes, the same block of every plane) whose `written` flag is set are copied.
  void rawBlocks(uint8_t* base, size_t planeSize, int planes, const uint8_t* written, int blockShift);
  template <typename T>
  void field(T& value) {
    static_assert(std::is_integral_v<T> || std::is_array_v<T>, "raw fields are integers or arrays of them");
    raw(&value, sizeof value);
  }
  void flag(bool& value) {
    if (room() > 0) {
      *cursor_++ = value ? 1 : 0;
      return;
    }
    flagElsewise(value);
  }
  // n flags in a row, as n calls of flag would take them (one byte each), in one move.
  void flags(bool* values, size_t n);
  // A value below limit (an index, an enum); returns the value read (or written).
  template <typename T>
  T below(T& value, uint64_t limit) {
    T v = value;
    local(&v, sizeof v);
    if (static_cast<uint64_t>(v) >= limit) fail();
    if (ok_ && mode_ == Mode::kLoad) value = v;
    return v;
  }
  // A value the state was taken with and must be loaded with (a configuration of the run).
  template <typename T>
  void expect(T value) {
    T v = value;
    local(&v, sizeof v);
    if (v != value) fail();
  }
  // The length of a variable part: written when saving, read and bounded otherwise.
  uint32_t length(size_t n, uint32_t most);
  void text(std::string& s, uint32_t most);

 private:
  // raw and flag in every other case.
  void rawElsewise(void* p, size_t n);
  void flagElsewise(bool& value);
  // A value read into a local copy in every mode (raw copies into its target only when loading).
  void local(void* p, size_t n) {
    if (mode_ == Mode::kSaveOver) return raw(p, n);
    localElsewise(p, n);
  }
  void localElsewise(void* p, size_t n);
  StateStream(Mode mode, std::vector<uint8_t>* out, const uint8_t* in, size_t left)
      : mode_(mode), out_(out), in_(in), left_(left) {
    if (mode == Mode::kSaveOver && !out->empty()) {
      inStep_ = true;
      base_ = cursor_ = out->data();
      room_ = base_ + out->size();
    }
  }
  Mode mode_;
  bool skipping() const { return mode_ == Mode::kSaveOver && inStep_; }
  // Saving over and not failed: the bytes the buffer holds past the cursor (0 in every other mode).
  size_t room() const { return static_cast<size_t>(room_ - cursor_); }
  // Saving over: the buffer grown to hold n more bytes past the cursor.
  void makeRoom(size_t n);
  std::vector<uint8_t>* out_;
  const uint8_t* in_;
  size_t left_;
  // Saving over: the buffer's first byte, where the next byte goes and the end of what it holds;
  // while there is no buffer to write, all three point at a byte of the stream's own (which is
  // why a stream is not copied).
  uint8_t nowhere_[1] = {0};
  uint8_t* base_ = &nowhere_[0];
  uint8_t* cursor_ = &nowhere_[0];
  uint8_t* room_ = &nowhere_[0];
  bool inStep_ = false;  // saving over: everything so far lies where the last save put it
  bool ok_ = true;
};

// Loads a state with visit: first a check of every byte, then, only when it passed, the load.
template <typename Visit>
bool loadStateChecked(const uint8_t* data, size_t size, Visit visit) {
  StateStream check = StateStream::checking(data, size);
  visit(check);
  if (!check.finished()) return false;
  StateStream load = StateStream::loading(data, size);
  visit(load);
  return load.finished();
}
