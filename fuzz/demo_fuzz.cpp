// SPDX-License-Identifier: GPL-2.0-or-later
// The demo file, read as the demo reads it: through the game's file layer one byte a frame, each
// the key states of its frame, up to the first byte of 64 or more (Esc held: the demo ends) or the
// end of the file. demo_play_fuzz.cpp replays it over mission 1.
#include <cstddef>
#include <cstdint>

#include "dos/system.h"
#include "fuzz/fuzz_machine.h"

namespace {

constexpr uint8_t kEndByte = 0x40;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzStartGameOnce();
  fuzzWriteFile("demo", data, size);
  GameFile demo = openForReading("demo");
  fuzzCheck(demo.open && fileSize(demo) == size, "the demo file opens with its whole size");
  size_t frames = 0;
  uint8_t keys = 0;
  while (readFile(demo, &keys, 1) == 1) {
    fuzzCheck(frames < size && keys == data[frames], "each frame reads the file's next byte");
    ++frames;
    if (keys >= kEndByte) break;
  }
  size_t expected = 0;
  while (expected < size && data[expected] < kEndByte) ++expected;
  if (expected < size) ++expected;  // the end byte is read too
  fuzzCheck(frames == expected, "the demo reads up to its end byte or the end of the file");
  closeFile(demo);
  return 0;
}
