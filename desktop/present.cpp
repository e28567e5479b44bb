// SPDX-License-Identifier: GPL-2.0-or-later
// The picture's layout in the window, the one-step scaler and the picture hand-over.
#include "desktop/present.h"

#include <algorithm>
#include <cstring>

namespace {

// (a * (256 - w) + b * w) / 256 per channel, rounded, on two channels at once.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t v = 256 - w;
  const uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w + 0x008000u) >> 8) & 0x00FF00u;
  return rb | g;
}

// The same blend over whole rows, byte by byte in 16-bit arithmetic, which vectorises well.
void blendRows(const uint32_t* upper, const uint32_t* lower, uint32_t* out, int n, uint32_t weight) {
  const auto* __restrict a = reinterpret_cast<const uint8_t*>(upper);
  const auto* __restrict b = reinterpret_cast<const uint8_t*>(lower);
  auto* __restrict o = reinterpret_cast<uint8_t*>(out);
  const uint16_t w = static_cast<uint16_t>(weight), v = static_cast<uint16_t>(256 - weight);
  for (int i = 0; i < 4 * n; ++i) o[i] = static_cast<uint8_t>((a[i] * v + b[i] * w + 128) >> 8);
}

// The largest rectangle of ratio aw:ah inside w x h, centred.
PresentRect fitted(int w, int h, int aw, int ah) {
  PresentRect r;
  if (static_cast<int64_t>(w) * ah > static_cast<int64_t>(h) * aw) {
    r.h = h;
    r.w = static_cast<int>(static_cast<int64_t>(h) * aw / ah);
  } else {
    r.w = w;
    r.h = static_cast<int>(static_cast<int64_t>(w) * ah / aw);
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

bool nearestFits(int outW, int outH, int factorX, int factorY) {
  return kPictureWidth * factorX <= outW && kPictureHeight * factorY <= outH;
}

}  // namespace

PresentFilter presentFilterNamed(const std::string& name) {
  if (name == "nearest") return PresentFilter::kNearest;
  if (name == "smooth") return PresentFilter::kSmooth;
  return PresentFilter::kSharp;
}

PresentAspect presentAspectNamed(const std::string& name) {
  return name == "square" ? PresentAspect::kSquare : PresentAspect::kFourThree;
}

// With 4:3 the line height is the whole number nearest to 1.2 times the pixel width, so every
// pixel of the picture is the same block; the widest such block that fits wins.
void presentNearestFactors(int outW, int outH, PresentAspect aspect, int& factorX, int& factorY) {
  factorX = factorY = 1;
  for (int kx = std::max(1, outW / kPictureWidth); kx >= 1; --kx) {
    const int ky = aspect == PresentAspect::kSquare ? kx : (12 * kx + 5) / 10;
    if (nearestFits(outW, outH, kx, ky)) {
      factorX = kx;
      factorY = ky;
      return;
    }
  }
}

PresentRect presentPictureRect(int outW, int outH, PresentFilter filter, PresentAspect aspect) {
  if (outW <= 0 || outH <= 0) return {};
  if (filter == PresentFilter::kNearest) {
    int kx, ky;
    presentNearestFactors(outW, outH, aspect, kx, ky);
    if (nearestFits(outW, outH, kx, ky)) {
      const int w = kPictureWidth * kx, h = kPictureHeight * ky;
      return {(outW - w) / 2, (outH - h) / 2, w, h};
    }
    // An output smaller than the picture: nearest without whole factors, fitted like the others.
  }
  return aspect == PresentAspect::kSquare ? fitted(outW, outH, 8, 5) : fitted(outW, outH, 4, 3);
}

// factor > 0: nearest by that whole factor. Positions below are in fractions of a source pixel
// with the denominator out (sharp) or 2 * out (smooth), so the maps are exact.
std::vector<PresentScaler::Tap> PresentScaler::buildMap(int src, int out, PresentFilter filter, int factor) {
  std::vector<Tap> map(static_cast<size_t>(std::max(out, 0)));
  const int64_t s = src, o = out;
  for (int64_t i = 0; i < o; ++i) {
    int64_t first = 0, weight = 0;
    if (filter == PresentFilter::kNearest) {
      first = factor > 0 ? i / factor : (2 * i + 1) * s / (2 * o);
    } else if (filter == PresentFilter::kSharp && o >= s) {
      // The output pixel covers [i * s, (i + 1) * s) / o; where that crosses the edge of two
      // source pixels, the right one weighs by the share of the output pixel it covers.
      const int64_t a = i * s, b = (i + 1) * s;
      first = a / o;
      const int64_t edge = (first + 1) * o;
      if (b > edge) weight = ((b - edge) * 256 + s / 2) / s;
    } else {
      // Bilinear: the output pixel's centre in source pixels, less half a pixel.
      const int64_t u = (2 * i + 1) * s - o;
      if (u > 0) {
        first = u / (2 * o);
        weight = ((u % (2 * o)) * 256 + o) / (2 * o);
      }
      if (first >= s - 1) {
        first = s - 1;
        weight = 0;
      }
    }
    if (weight >= 256) {
      ++first;
      weight = 0;
    }
    map[static_cast<size_t>(i)] = {static_cast<uint16_t>(first), static_cast<uint16_t>(weight)};
  }
  return map;
}

void PresentScaler::setLayout(int outW, int outH, PresentFilter filter, PresentAspect aspect) {
  if (outW == outW_ && outH == outH_ && filter == filter_ && aspect == aspect_) return;
  outW_ = std::max(outW, 0);
  outH_ = std::max(outH, 0);
  filter_ = filter;
  aspect_ = aspect;
  rect_ = presentPictureRect(outW_, outH_, filter, aspect);
  int kx = 0, ky = 0;
  if (filter == PresentFilter::kNearest && rect_.w == kPictureWidth * (rect_.w / kPictureWidth) &&
      rect_.h == kPictureHeight * (rect_.h / kPictureHeight)) {
    kx = rect_.w / kPictureWidth;
    ky = rect_.h / kPictureHeight;
  }
  columns_.clear();
  for (const Tap& tap : buildMap(kPictureWidth, rect_.w, filter, kx)) {
    if (!columns_.empty() && columns_.back().tap.first == tap.first && columns_.back().tap.weight == tap.weight)
      ++columns_.back().count;
    else
      columns_.push_back({tap, 1});
  }
  rows_ = buildMap(kPictureHeight, rect_.h, filter, ky);
  for (auto& row : rowCache_) row.assign(static_cast<size_t>(rect_.w), 0);
  cachedRow_[0] = cachedRow_[1] = -1;
}

const uint32_t* PresentScaler::scaledRow(const uint32_t* picture, int sourceRow) {
  const int slot = sourceRow & 1;
  uint32_t* row = rowCache_[slot].data();
  if (cachedRow_[slot] == sourceRow) return row;
  const uint32_t* src = picture + static_cast<ptrdiff_t>(sourceRow) * kPictureWidth;
  uint32_t* to = row;
  for (const Run& run : columns_) {
    const uint32_t p = src[run.tap.first];
    to = std::fill_n(to, run.count, run.tap.weight == 0 ? p : blend(p, src[run.tap.first + 1], run.tap.weight));
  }
  cachedRow_[slot] = sourceRow;
  return row;
}

void PresentScaler::drawPicture(const uint32_t* picture, uint32_t* out, ptrdiff_t pitch) {
  cachedRow_[0] = cachedRow_[1] = -1;
  const size_t bytes = static_cast<size_t>(rect_.w) * sizeof(uint32_t);
  uint32_t* line = out + static_cast<ptrdiff_t>(rect_.y) * pitch + rect_.x;
  for (int y = 0; y < rect_.h; ++y, line += pitch) {
    const Tap tap = rows_[static_cast<size_t>(y)];
    const uint32_t* upper = scaledRow(picture, tap.first);
    if (tap.weight == 0) {
      // Every output row inside one source line is the same: scaled across once, then copied.
      std::memcpy(line, upper, bytes);
      continue;
    }
    blendRows(upper, scaledRow(picture, tap.first + 1), line, rect_.w, tap.weight);
  }
}

void PresentScaler::drawBars(uint32_t* out, ptrdiff_t pitch) const {
  const size_t full = static_cast<size_t>(outW_) * sizeof(uint32_t);
  for (int y = 0; y < outH_; ++y) {
    uint32_t* line = out + static_cast<ptrdiff_t>(y) * pitch;
    if (y < rect_.y || y >= rect_.y + rect_.h) {
      std::memset(line, 0, full);
      continue;
    }
    std::fill(line, line + rect_.x, 0u);
    std::fill(line + rect_.x + rect_.w, line + outW_, 0u);
  }
}

void PresentScaler::draw(const uint32_t* picture, uint32_t* out, ptrdiff_t pitch) {
  drawBars(out, pitch);
  drawPicture(picture, out, pitch);
}

PresentMailbox::PresentMailbox() : offered_(kPicturePixels, 0), waiting_(kPicturePixels, 0) {}

bool PresentMailbox::offer(const uint32_t* picture) {
  const size_t bytes = kPicturePixels * sizeof(uint32_t);
  if (offeredAny_ && std::memcmp(offered_.data(), picture, bytes) == 0) return false;
  offeredAny_ = true;
  std::memcpy(offered_.data(), picture, bytes);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::memcpy(waiting_.data(), picture, bytes);
    fresh_ = true;
  }
  due_.notify_one();
  return true;
}

void PresentMailbox::repaint() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    repaint_ = true;
  }
  due_.notify_one();
}

bool PresentMailbox::takeLocked(std::vector<uint32_t>& picture) {
  if (!fresh_ && !repaint_) return false;
  picture = waiting_;
  fresh_ = repaint_ = false;
  return true;
}

bool PresentMailbox::take(std::vector<uint32_t>& picture) {
  std::unique_lock<std::mutex> lock(mutex_);
  due_.wait(lock, [this] { return fresh_ || repaint_ || closed_; });
  return !closed_ && takeLocked(picture);
}

bool PresentMailbox::tryTake(std::vector<uint32_t>& picture) {
  std::lock_guard<std::mutex> lock(mutex_);
  return !closed_ && takeLocked(picture);
}

void PresentMailbox::close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  due_.notify_all();
}
