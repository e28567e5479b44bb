// SPDX-License-Identifier: GPL-2.0-or-later
// Presentation of the 320x200 picture in a window of any size, without SDL: where the picture
// goes (4:3 or square pixels, letterboxed), a one-step CPU scaler with precomputed row and
// column maps (sharp, nearest or smooth), and the hand-over of shown pictures from the game's
// thread to the thread that presents them, which drops pictures that did not change.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

constexpr int kPictureWidth = 320, kPictureHeight = 200;
constexpr int kPicturePixels = kPictureWidth * kPictureHeight;

// sharp: each picture pixel a crisp block, blended only where a block edge falls inside an
// output pixel (by the share of it each side covers); nearest: whole multiples only, no blend;
// smooth: bilinear between pixel centres.
enum class PresentFilter { kSharp, kNearest, kSmooth };
// 4:3: the picture fills a 4:3 screen, each line 1.2 times as tall as a pixel is wide.
enum class PresentAspect { kFourThree, kSquare };

PresentFilter presentFilterNamed(const std::string& name);  // "sharp", "nearest", "smooth"
PresentAspect presentAspectNamed(const std::string& name);  // "4:3", "square"

struct PresentRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PresentRect&) const = default;
};

// The picture's place in an output of outW x outH pixels, centred; the rest is black.
PresentRect presentPictureRect(int outW, int outH, PresentFilter filter, PresentAspect aspect);
// Whole enlargement factors of nearest in an output of that size (at least 1 x 1).
void presentNearestFactors(int outW, int outH, PresentAspect aspect, int& factorX, int& factorY);

// Enlarges 320x200 pictures of 0x00RRGGBB into an output of 32-bit pixels in one step.
class PresentScaler {
 public:
  // Builds the maps for this output size; cheap when nothing changed.
  void setLayout(int outW, int outH, PresentFilter filter, PresentAspect aspect);
  const PresentRect& picture() const { return rect_; }
  int outputWidth() const { return outW_; }
  int outputHeight() const { return outH_; }
  // Writes the whole output: bars black, picture scaled. pitch is in pixels.
  void draw(const uint32_t* picture, uint32_t* out, ptrdiff_t pitch);
  // Writes the picture's rectangle only (the bars, once drawn, stay as they are).
  void drawPicture(const uint32_t* picture, uint32_t* out, ptrdiff_t pitch);
  void drawBars(uint32_t* out, ptrdiff_t pitch) const;

 private:
  // One output column or row: the source index of its first tap and the weight (0..256) of the
  // next one; weight 0 is a copy of the first.
  struct Tap {
    uint16_t first;
    uint16_t weight;
  };
  // A stretch of output columns with the same tap: one colour, filled.
  struct Run {
    Tap tap;
    uint16_t count;
  };
  static std::vector<Tap> buildMap(int sourceLength, int outLength, PresentFilter filter, int factor);
  const uint32_t* scaledRow(const uint32_t* picture, int sourceRow);

  int outW_ = -1, outH_ = -1;
  PresentFilter filter_ = PresentFilter::kSharp;
  PresentAspect aspect_ = PresentAspect::kFourThree;
  PresentRect rect_;
  std::vector<Run> columns_;
  std::vector<Tap> rows_;
  std::vector<uint32_t> rowCache_[2];  // the picture's rows scaled across, by source row parity
  int cachedRow_[2] = {-1, -1};
};

// The hand-over of pictures from the game's thread to the presenting thread. offer() keeps a
// picture only when it differs from the last one kept; the presenter takes each kept picture
// once (only the newest when several came since), or the last one again after a repaint().
class PresentMailbox {
 public:
  PresentMailbox();
  // Game thread: true when the picture was new and is now waiting to be presented.
  bool offer(const uint32_t* picture);
  // The last picture offered and kept (black before the first).
  const uint32_t* lastOffered() const { return offered_.data(); }
  // Any thread: the output needs the picture drawn again (window resized or uncovered).
  void repaint();
  // Presenting thread: waits until a picture is due, or until close(); false after close().
  bool take(std::vector<uint32_t>& picture);
  // Presenting thread: takes a due picture without waiting; false when none is due.
  bool tryTake(std::vector<uint32_t>& picture);
  void close();

 private:
  bool takeLocked(std::vector<uint32_t>& picture);

  std::vector<uint32_t> offered_;  // game thread only
  bool offeredAny_ = false;        // game thread only
  std::mutex mutex_;
  std::condition_variable due_;
  std::vector<uint32_t> waiting_;
  bool fresh_ = false, repaint_ = false, closed_ = false;
};
