// The state stream's byte moves.
#include "machine/state_stream.h"

void StateStream::raw(void* p, size_t n) {
  if (!ok_) return;
  if (mode_ == Mode::kSave) {
    const auto* bytes = static_cast<const uint8_t*>(p);
    out_->insert(out_->end(), bytes, bytes + n);
    return;
  }
  if (n > left_) {
    fail();
    return;
  }
  if (mode_ == Mode::kLoad) std::memcpy(p, in_, n);
  in_ += n;
  left_ -= n;
}

void StateStream::local(void* p, size_t n) {
  if (!ok_ || mode_ == Mode::kSave) return raw(p, n);
  if (n > left_) {
    fail();
    return;
  }
  std::memcpy(p, in_, n);
  in_ += n;
  left_ -= n;
}

void StateStream::flag(bool& value) {
  uint8_t b = value ? 1 : 0;
  local(&b, 1);
  if (b > 1) fail();
  if (ok_ && mode_ == Mode::kLoad) value = b == 1;
}

uint32_t StateStream::length(size_t n, uint32_t most) {
  uint32_t v = static_cast<uint32_t>(n);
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
  if (mode_ == Mode::kSave) {
    raw(s.data(), n);
    return;
  }
  std::string read(n, '\0');
  local(read.data(), n);
  if (ok_ && mode_ == Mode::kLoad) s = std::move(read);
}
