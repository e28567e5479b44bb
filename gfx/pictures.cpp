// SPDX-License-Identifier: GPL-2.0-or-later
// Picture files and chunk search over the two work buffers. A file is read whole into fileBuffer;
// chunks are found by searching the file for their tag. "vzk" pictures go plane by plane through
// the map mask into display memory at drawPage; "intro.pak" unpacks into pictureBuffer.
#include "gfx/pictures.h"

#include <algorithm>
#include <cstring>

#include "dos/system.h"
#include "gfx/display.h"
#include "io/keyboard.h"
#include "io/music.h"
#include "machine/console.h"
#include "machine/vga.h"
#include "machine/vga_bulk.h"

uint8_t* fileBuffer;
uint16_t fileBufferLength;
uint8_t* pictureBuffer;
uint32_t workBufferWrites;

namespace {

constexpr uint8_t kTextMode = 3;
constexpr int32_t kCompressionField = 30;  // BMHD compression byte: 0 raw, else packed
constexpr int kPictureLines = 200;
constexpr uint8_t kRunToken = 0xFF;

// Bytes of the file from position on, at most wanted of them.
uint32_t bytesFrom(int32_t position, uint32_t wanted) {
  if (position < 0 || position >= fileBufferLength) return 0;
  return std::min<uint32_t>(wanted, static_cast<uint32_t>(fileBufferLength - position));
}

// Writes the 32000 planar bytes of pictureBuffer into display memory at drawPage: each line is
// plane 0, 1, 2, 3, 40 bytes each, each copied with only its plane enabled in the map mask.
void writePlanesToDisplay() {
  uint32_t q = 0;
  for (int line = 0; line < kPictureLines; ++line) {
    const uint16_t lineStart = static_cast<uint16_t>(drawPage + kLineBytes * line);
    for (uint8_t planeBit = 1; planeBit <= 8; planeBit = static_cast<uint8_t>(planeBit << 1)) {
      setMapMask(planeBit);
      videoWriteRun(lineStart, pictureBuffer + q, kLineBytes);
      q += kLineBytes;
    }
  }
  setMapMask(0xFF);
}

}  // namespace

void allocatePictureBuffer() {
  if (pictureBuffer == nullptr) pictureBuffer = new uint8_t[kPictureBufferSize]();
}

void allocateFileBuffer() {
  if (fileBuffer == nullptr) fileBuffer = new uint8_t[kFileBufferSize]();
}

bool readFileBuffer(const std::string& fileName) {
  ++workBufferWrites;
  allocateFileBuffer();
  GameFile file = openForReading(fileName);
  if (!file.open) return false;
  const uint32_t size = fileSize(file);
  if (size > kFileBufferSize)
    printErrorLine("tcgame: \"" + fileName + "\" is " + std::to_string(size) + " bytes long; only its first " +
                  std::to_string(kFileBufferSize) + " bytes are read");
  fileBufferLength = static_cast<uint16_t>(readFile(file, fileBuffer, kFileBufferSize));
  closeFile(file);
  return true;
}

uint8_t fileByte(int32_t position) { return bytesFrom(position, 1) == 1 ? fileBuffer[position] : 0; }

// A plain forward search: every start position in turn, so the first occurrence wins, and a
// partial match goes on from the next start position. No byte past the file's end can match.
int32_t findTag(const char* tag) {
  const int32_t length = static_cast<int32_t>(std::strlen(tag));
  const int32_t fileLength = fileBufferLength;
  int32_t i = 0;
  int32_t j = 1;
  while (j <= length && i < fileLength) {
    const int32_t at = i + j - 1;
    if (at < fileLength && fileBuffer[at] == static_cast<uint8_t>(tag[j - 1])) {
      ++j;
    } else {
      j = 1;
      ++i;
    }
  }
  return i < fileLength ? i + j - 1 : -1;
}

uint32_t readBigEndian(int32_t position, int count) {
  uint32_t value = 0;
  for (int k = 0; k < count; ++k) value = value * 256 + fileByte(position + k);
  return value;
}

uint16_t unpackBits(const uint8_t* source, uint8_t* destination, uint16_t length, uint16_t capacity) {
  uint32_t n = length;
  uint16_t written = 0;
  auto put = [&](uint8_t value) {
    if (written < capacity) destination[written++] = value;
  };
  while (n > 0) {
    const uint8_t control = *source++;
    if (--n == 0) return 0;  // a control byte with nothing after it
    if (control <= 127) {
      const uint32_t literal = control + 1u;
      if (n < literal) return 0;  // a literal run cut short: nothing of it is copied
      for (uint32_t k = 0; k < literal; ++k) put(source[k]);
      source += literal;
      n -= literal;
    } else {
      const uint8_t value = *source++;
      --n;
      for (int k = 0; k < 257 - control; ++k) put(value);
    }
  }
  return written;
}

// The BODY is taken as far as the file holds it, and unpacks into pictureBuffer at most; what a
// short BODY does not reach keeps its earlier contents.
void loadPicture(const std::string& fileName) {
  allocatePictureBuffer();
  readFileBuffer(fileName);
  int32_t p = findTag("BODY");
  if (p == -1) stopForMissingChunk(fileName, "BODY", true);
  const uint16_t declared = static_cast<uint16_t>(readBigEndian(p, 4) & 0xFFFF);
  p += 4;
  const uint32_t length = bytesFrom(p, declared);
  if (length > 0) {
    const uint8_t* body = fileBuffer + p;
    if (fileByte(kCompressionField) != 0) {
      unpackBits(body, pictureBuffer, static_cast<uint16_t>(length), static_cast<uint16_t>(kPictureBufferSize));
    } else {
      std::memcpy(pictureBuffer, body, std::min<uint32_t>(length, kPictureBufferSize));
    }
  }
  writePlanesToDisplay();
}

// A file that ends before 64000 pixels, or in the middle of a run token, leaves the rest of the
// picture in colour 0 (and says so on standard error), so no stale bytes show as pixels.
void unpackTitlePicture() {
  allocatePictureBuffer();
  readFileBuffer("intro.pak");
  uint32_t s = 0;
  uint32_t d = 0;
  while (d < kPictureBufferSize && s < fileBufferLength) {
    const uint8_t b = fileBuffer[s];
    if (b != kRunToken) {
      pictureBuffer[d++] = b;
      ++s;
      continue;
    }
    if (s + 2 >= fileBufferLength) break;
    const uint32_t count = fileBuffer[s + 1];
    std::memset(pictureBuffer + d, fileBuffer[s + 2], std::min(count, kPictureBufferSize - d));
    d += count;
    s += 3;
  }
  if (d < kPictureBufferSize) {
    printErrorLine("tcgame: \"intro.pak\" ends after " + std::to_string(d) + " of " +
                  std::to_string(kPictureBufferSize) + " pixels; the rest shows colour 0");
    std::memset(pictureBuffer + d, 0, kPictureBufferSize - d);
  }
}

// Text mode first, so that the line is readable on the screen the program leaves behind. A
// damaged data file is a failure: exit code 1.
void stopForMissingChunk(const std::string& fileName, const char* tag, bool printError) {
  removeKeyboard();
  removeTimer();
  setVideoMode(kTextMode);
  if (printError) consoleLine("ERROR");
  printErrorLine("tcgame: the file \"" + fileName + "\" has no \"" + tag + "\" chunk");
  exitProgram(1);
}
