// SPDX-License-Identifier: GPL-2.0-or-later
#include "kit/formats.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tcdata {
namespace {

// Converts the game's data files between their bytes and the kit's structures: sprite banks, font,
// pictures, title picture and palette, missions, configuration and best scores. The readers report
// problems to the caller's Issues and still return a value, with bad parts clipped, zeroed or left
// at defaults, so a caller must look at the issues before relying on the result. Writers that meet
// something the format cannot hold throw Error instead. Sprites and pictures pass through bit
// planes, where each pixel's colour number is spread over four planes; fileKind() tells from a
// path which format applies.
std::string at(const std::string& name, size_t offset) { return name + ": offset " + std::to_string(offset); }

// Packs one plane of a sprite (values selected by `bit`) into w bytes a row.
void packPlane(const Sprite& s, const std::vector<uint8_t>& values, uint8_t bit, Bytes& out) {
  for (int r = 0; r < s.height; ++r) {
    for (int byte = 0; byte < s.widthBytes; ++byte) {
      uint8_t v = 0;
      for (int k = 0; k < 8; ++k) {
        // The leftmost pixel goes to the highest bit: with only pixels 0 and 7 of a group set, the
        // byte is 81h.
        if (values[static_cast<size_t>(r) * s.pixelWidth() + byte * 8 + k] & bit) v |= 0x80 >> k;
      }
      out.push_back(v);
    }
  }
}

// Expands a stored record into one byte per pixel. It checks no bounds, so the caller must have
// made sure that all 2 + 5 * h * w bytes are there.
Sprite decodeSprite(const uint8_t* rec, int h, int w) {
  Sprite s;
  s.height = h;
  s.widthBytes = w;
  s.valid = true;
  // After the two size bytes come five planes of h * w bytes, the mask first and then colour bits
  // 0 to 3. For 16 rows of 2 bytes a plane is 32 bytes, so the mask begins at 2 and the first
  // colour plane at 34.
  const size_t plane = static_cast<size_t>(h) * w, pixels = plane * 8;
  s.mask.assign(pixels, 0);
  s.colour.assign(pixels, 0);
  for (size_t i = 0; i < pixels; ++i) {
    const size_t byte = i / 8;
    const uint8_t bit = 0x80 >> (i % 8);
    s.mask[i] = (rec[2 + byte] & bit) ? 1 : 0;
    for (int p = 0; p < 4; ++p) {
      if (rec[2 + (p + 1) * plane + byte] & bit) s.colour[i] |= 1 << p;
    }
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------- sprite banks

Bytes encodeSprite(const Sprite& s) {
  // Height and width are stored in one byte each, and the reader refuses widths above 7, so
  // anything outside these limits could not be read back.
  if (s.widthBytes < 1 || s.widthBytes > 7 || s.height < 1 || s.height > 255) {
    throw Error("sprite of " + std::to_string(s.widthBytes) + " bytes x " + std::to_string(s.height) +
                " rows cannot be stored (width 1..7 bytes, height 1..255)");
  }
  Bytes out{static_cast<uint8_t>(s.height), static_cast<uint8_t>(s.widthBytes)};
  packPlane(s, s.mask, 1, out);
  for (int p = 0; p < 4; ++p) packPlane(s, s.colour, static_cast<uint8_t>(1 << p), out);
  return out;
}

Bytes writeSpriteBank(const SpriteBank& bank) {
  if (bank.sprites.size() > kMaxSprites) throw Error("more than 200 sprites");
  Bytes data;
  std::vector<uint16_t> offsets;
  for (const Sprite& s : bank.sprites) {
    // This may wrap for a bank that is too large, but the size check after the loop throws before
    // any offset is written out.
    offsets.push_back(static_cast<uint16_t>(data.size()));
    const Bytes rec = encodeSprite(s);
    data.insert(data.end(), rec.begin(), rec.end());
  }
  if (data.size() > 0xFFFF) {
    throw Error("the sprites take " + std::to_string(data.size()) + " bytes; a bank's data block holds at most 65535 "
                "(its size and offsets are 16-bit)");
  }
  Bytes out;
  putLe16(out, static_cast<uint16_t>(bank.sprites.size()));
  putLe16(out, static_cast<uint16_t>(data.size()));
  for (uint16_t o : offsets) putLe16(out, o);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Reads the header, the offset table and then each record by its offset, so records may lie in any
// order or overlap. A sprite that cannot be read is reported and leaves an empty Sprite in its
// place, because sprites are known by their index and the later ones must not shift.
SpriteBank readSpriteBank(const Bytes& file, const std::string& name, Issues& issues) {
  SpriteBank bank;
  if (file.size() < 4) {
    issues.error(name, "file is " + std::to_string(file.size()) + " bytes, shorter than its 4-byte header");
    return bank;
  }
  size_t count = le16(file, 0);
  const size_t size = le16(file, 2);
  if (count > kMaxSprites) {
    issues.error(at(name, 0), "count " + std::to_string(count) + " exceeds 200 sprites (the game's offset table "
                 "holds 201 entries)");
    // Only the entries read are limited; dataStart below is then worked out from the reduced count
    // as well.
    count = kMaxSprites;
  }
  if (4 + 2 * count > file.size()) {
    issues.error(at(name, 4), "offset table of " + std::to_string(count) + " entries runs past the end of the file");
    // Keeps the entries that are wholly there: a 9-byte file has room for (9 - 4) / 2 = 2 offsets.
    count = (file.size() - 4) / 2;
  }
  const size_t dataStart = 4 + 2 * count;
  size_t available = file.size() - dataStart;
  if (available < size) {
    issues.error(at(name, 2), "data block of " + std::to_string(size) + " bytes, but the file holds only " +
                 std::to_string(available));
  } else if (available > size) {
    issues.warn(at(name, dataStart + size), std::to_string(available - size) + " bytes after the data block are "
                "not read");
    // Records must lie within the declared block, so one that reaches into the trailing bytes is
    // reported below. When the block is cut short instead, available stays at what the file holds.
    available = size;
  }
  for (size_t k = 0; k < count; ++k) {
    const size_t off = le16(file, 4 + 2 * k);
    const std::string where = name + ": sprite " + std::to_string(k);
    // The two size bytes must be inside the block before rec[0] and rec[1] are read.
    if (off + 2 > available) {
      issues.error(where, "offset " + std::to_string(off) + " lies outside the data block");
      bank.sprites.emplace_back();
      continue;
    }
    const uint8_t* rec = file.data() + dataStart + off;
    const int h = rec[0], w = rec[1];
    if (h == 0 || w == 0 || w > 7) {
      issues.error(where, "height " + std::to_string(h) + " and width " + std::to_string(w) +
                   " bytes are out of range (height 1..255, width 1..7)");
      bank.sprites.emplace_back();
      continue;
    }
    // The full record is the two size bytes and five planes: 16 rows of 2 bytes need 2 + 5 * 32 =
    // 162 bytes from off.
    if (off + 2 + 5 * static_cast<size_t>(h) * w > available) {
      issues.error(where, "record of " + std::to_string(2 + 5 * h * w) + " bytes runs past the data block");
      bank.sprites.emplace_back();
      continue;
    }
    bank.sprites.push_back(decodeSprite(rec, h, w));
  }
  return bank;
}

// ---------------------------------------------------------------- font

Bytes writeFont(const Font& font) { return Bytes(font.glyphs.begin(), font.glyphs.end()); }

Font readFont(const Bytes& file, const std::string& name, Issues& issues) {
  Font font;
  if (file.size() < kFontSize) {
    issues.error(name, "file is " + std::to_string(file.size()) + " bytes; the font needs 2048");
  } else if (file.size() > kFontSize) {
    issues.warn(name, "file is " + std::to_string(file.size()) + " bytes; only the first 2048 are read");
  }
  // A short file fills only the first glyph bytes and leaves the rest of the font as it was
  // constructed.
  std::copy_n(file.begin(), std::min(file.size(), kFontSize), font.glyphs.begin());
  return font;
}

// ---------------------------------------------------------------- pictures

std::optional<size_t> unpackBits(const uint8_t* src, size_t n, Bytes& out, size_t limit, bool* overrun) {
  // Counts all bytes the data would unpack to, even those beyond limit that are not stored, so the
  // caller can report the true size.
  size_t written = 0;
  auto put = [&](uint8_t v) {
    if (written < limit) {
      out.push_back(v);
    } else if (overrun) {
      *overrun = true;
    }
    ++written;
  };
  while (n > 0) {
    const uint8_t c = *src++;
    --n;
    // A control byte with nothing after it is cut off. Bytes unpacked before a failure stay in
    // out.
    if (n == 0) return std::nullopt;
    if (c <= 127) {
      if (n < static_cast<size_t>(c) + 1) return std::nullopt;
      // A control byte c up to 127 is followed by c + 1 literal bytes: 4 means five bytes to copy.
      for (int i = 0; i <= c; ++i) put(*src++);
      n -= c + 1;
    } else {
      const uint8_t v = *src++;
      --n;
      // A control byte c above 127 repeats the next byte 257 - c times: 254 gives 3 copies, 255
      // gives 2 and 128 gives 129.
      for (int i = 0; i < 257 - c; ++i) put(v);
    }
  }
  return written;
}

// Packs one row by itself, taking a run wherever two or more equal bytes stand together and
// literals elsewhere. The row AA AA AA 01 02 becomes FE AA 01 01 02: a run of 3 (257 - 3 = 254),
// then a literal of 2 bytes (control byte 1).
Bytes packBitsRow(const uint8_t* row, size_t n) {
  Bytes out;
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      // With run between 2 and 128 the control byte is 255 down to 129, so it cannot be mistaken
      // for a literal's 0 to 127.
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    // Literal: up to the next pair of equal bytes, at most 128 bytes.
    size_t len = 1;
    while (i + len < n && len < 128 && !(i + len + 1 < n && row[i + len] == row[i + len + 1])) ++len;
    out.push_back(static_cast<uint8_t>(len - 1));
    out.insert(out.end(), row + i, row + i + len);
    i += len;
  }
  return out;
}

Bytes writePicture(const Picture& pic, bool compress) {
  Bytes planar(kPlanarSize, 0);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const uint8_t c = pic.pixels[static_cast<size_t>(y) * kPictureWidth + x];
      for (int p = 0; p < 4; ++p) {
        // A row takes 160 bytes, four planes of 40 one after the other. Pixel x = 10 of row 1 has
        // its colour bit 2 in byte 160 + 80 + 1 = 241, under mask 20h.
        if (c & (1 << p)) planar[static_cast<size_t>(y) * 160 + p * 40 + x / 8] |= 0x80 >> (x % 8);
      }
    }
  }
  Bytes body;
  if (compress) {
    // Each 40-byte plane row is packed separately, so no run crosses from one plane or row into
    // the next.
    for (size_t row = 0; row < kPlanarSize; row += 40) {
      const Bytes packed = packBitsRow(planar.data() + row, 40);
      body.insert(body.end(), packed.begin(), packed.end());
    }
  } else {
    body = planar;
  }
  Bytes out;
  putTag(out, "FORM");
  putBe32(out, 0);  // patched below
  putTag(out, "ILBM");
  putTag(out, "BMHD");
  putBe32(out, 20);
  putBe16(out, kPictureWidth);
  putBe16(out, kPictureHeight);
  putBe16(out, 0);
  putBe16(out, 0);
  out.push_back(4);                // planes
  out.push_back(0);                // no mask
  out.push_back(compress ? 1 : 0); // offset 30: compression
  out.push_back(0);                // pad
  putBe16(out, 0);                 // transparent colour
  out.push_back(5);                // pixel aspect 5:6 (320 x 200 on a 4:3 screen)
  out.push_back(6);
  putBe16(out, kPictureWidth);
  putBe16(out, kPictureHeight);
  putTag(out, "CMAP");
  putBe32(out, 48);
  for (const Rgb& c : pic.palette) out.insert(out.end(), {c.r, c.g, c.b});
  putTag(out, "BODY");
  putBe32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  // Chunks are padded to an even length; the pad byte is left out of the BODY length but counted
  // in the FORM length.
  if (body.size() % 2) out.push_back(0);
  // The FORM length covers what follows its own 8-byte header, so it is known only now that the
  // padding is in place.
  const uint32_t formLength = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = (formLength >> (24 - 8 * i)) & 0xFF;
  return out;
}

// Finds CMAP and BODY by searching for their letters instead of walking the chunks, and takes the
// compression from a fixed offset. Most faults are reported and reading goes on, but without a
// BODY chunk and its whole length field the picture returns with its pixels as constructed.
Picture readPicture(const Bytes& file, const std::string& name, Issues& issues) {
  Picture pic;
  if (file.size() > kFileBufferSize) {
    issues.error(name, "file is " + std::to_string(file.size()) + " bytes; the game reads at most 32000");
  }
  if (file.size() < 36 || std::memcmp(file.data(), "FORM", 4) != 0 || std::memcmp(file.data() + 8, "ILBM", 4) != 0 ||
      std::memcmp(file.data() + 12, "BMHD", 4) != 0) {
    issues.error(at(name, 0), "not an ILBM picture starting with FORM, ILBM and the BMHD chunk (the game takes "
                 "the compression from byte 30)");
  }
  const long cmap = findTag(file, "CMAP");
  if (cmap >= 0 && static_cast<size_t>(cmap) + 4 <= file.size()) {
    // Takes the fewest of 16 colours, those the chunk declares and those the file still holds; a
    // length of 48 gives 16, and a partial last triple is dropped.
    const size_t colours = std::min<size_t>(16, std::min<size_t>(be32(file, cmap), file.size() - cmap - 4) / 3);
    for (size_t c = 0; c < colours; ++c) {
      const size_t p = cmap + 4 + 3 * c;
      pic.palette[c] = {file[p], file[p + 1], file[p + 2]};
    }
    pic.hasPalette = true;
  }
  const long body = findTag(file, "BODY");
  if (body < 0) {
    issues.error(name, "no BODY chunk: the game stops with \"ERROR\"");
    return pic;
  }
  if (static_cast<size_t>(body) + 4 > file.size()) {
    issues.error(at(name, body), "BODY length runs past the end of the file");
    return pic;
  }
  const uint32_t full = be32(file, body);
  // Only the low 16 bits are used from here on, so a declared 65546 is reported and then read as
  // 10 bytes.
  size_t n = full & 0xFFFF;
  if (full > 0xFFFF) issues.error(at(name, body), "BODY length " + std::to_string(full) + " exceeds 16 bits");
  const size_t start = body + 4;
  if (start + n > file.size()) {
    issues.error(at(name, body), "BODY of " + std::to_string(n) + " bytes runs past the end of the file");
    n = file.size() - start;
  }
  const bool packed = file.size() > 30 && file[30] != 0;
  Bytes planar;
  if (packed) {
    bool overrun = false;
    // Storing stops at 64000 bytes while counting goes on, so damaged data cannot grow the buffer
    // further and the message still tells the full size.
    const auto written = unpackBits(file.data() + start, n, planar, 64000, &overrun);
    if (!written) {
      issues.error(at(name, start), "packed BODY ends inside a run; the game's decoder rejects it");
    } else if (*written != kPlanarSize) {
      issues.error(at(name, start), "packed BODY unpacks to " + std::to_string(*written) + " bytes, not 32000" +
                   (overrun ? " (more than the 64000-byte picture buffer)" : ""));
    }
  } else {
    planar.assign(file.begin() + start, file.begin() + start + n);
    if (n != kPlanarSize) {
      issues.error(at(name, start), "raw BODY of " + std::to_string(n) + " bytes, not 32000");
    }
  }
  // Brings the data to exactly 32000 bytes whatever was reported, so the loops below stay in
  // bounds; missing pixels get colour 0.
  planar.resize(kPlanarSize, 0);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      uint8_t c = 0;
      for (int p = 0; p < 4; ++p) {
        if (planar[static_cast<size_t>(y) * 160 + p * 40 + x / 8] & (0x80 >> (x % 8))) c |= 1 << p;
      }
      pic.pixels[static_cast<size_t>(y) * kPictureWidth + x] = c;
    }
  }
  return pic;
}

// ---------------------------------------------------------------- title picture and palette

Bytes writeTitlePak(const std::vector<uint8_t>& pixels) {
  if (pixels.size() != kTitlePixels) throw Error("title picture must have 64000 pixels");
  Bytes out;
  size_t i = 0;
  while (i < pixels.size()) {
    const uint8_t v = pixels[i];
    size_t run = 1;
    while (i + run < pixels.size() && run < 255 && pixels[i + run] == v) ++run;
    // A run token takes three bytes, so runs up to 3 are cheaper or equal as plain bytes. FFh
    // marks a token and must be written as one even when single: four 7s become FF 04 07, and one
    // FFh becomes FF 01 FF.
    if (v == 0xFF || run > 3) {
      out.insert(out.end(), {0xFF, static_cast<uint8_t>(run), v});
    } else {
      out.insert(out.end(), run, v);
    }
    i += run;
  }
  return out;
}

// Expands plain bytes and run tokens until 64000 pixels are there, then stops, whatever is left in
// the file. The result has 64000 entries even when the data end early; the rest are filled with 0.
std::vector<uint8_t> readTitlePak(const Bytes& file, const std::string& name, Issues& issues) {
  if (file.size() > kFileBufferSize) {
    issues.error(name, "file is " + std::to_string(file.size()) + " bytes; the game reads at most 32000");
  }
  std::vector<uint8_t> pixels;
  pixels.reserve(kTitlePixels);
  size_t s = 0;
  while (pixels.size() < kTitlePixels) {
    if (s >= file.size()) {
      issues.error(at(name, s), "data end after " + std::to_string(pixels.size()) + " of 64000 pixels");
      break;
    }
    if (file[s] != 0xFF) {
      pixels.push_back(file[s++]);
      continue;
    }
    // The count and the value must both be present, which means s + 2 has to be a valid index.
    if (s + 2 >= file.size()) {
      issues.error(at(name, s), "run token cut off by the end of the file");
      break;
    }
    // The last run is cut to the pixels still missing: a count of 200 with 63900 pixels done adds
    // only 100.
    const size_t count = std::min<size_t>(file[s + 1], kTitlePixels - pixels.size());
    pixels.insert(pixels.end(), count, file[s + 2]);
    s += 3;
  }
  // With a full picture, bytes left over are harmless to the result and so only a warning; a
  // picture that ended early has had its error already.
  if (s < file.size() && pixels.size() == kTitlePixels) {
    issues.warn(at(name, s), std::to_string(file.size() - s) + " bytes after the 64000th pixel are not used");
  }
  pixels.resize(kTitlePixels, 0);
  return pixels;
}

Bytes writeTitleDac(const std::array<Rgb, 256>& palette) {
  Bytes out;
  putTag(out, "CMAP");
  putBe32(out, 768);
  for (const Rgb& c : palette) out.insert(out.end(), {c.r, c.g, c.b});
  return out;
}

std::array<Rgb, 256> readTitleDac(const Bytes& file, const std::string& name, Issues& issues) {
  std::array<Rgb, 256> palette{};
  if (file.size() > kFileBufferSize) {
    issues.error(name, "file is " + std::to_string(file.size()) + " bytes; the game reads at most 32000");
  }
  const long cmap = findTag(file, "CMAP");
  if (cmap < 0) {
    issues.error(name, "no CMAP chunk");
    return palette;
  }
  // findTag() points behind the tag; the 4-byte length there is skipped without being used, as 256
  // colours are expected.
  const size_t p = cmap + 4;
  if (p + 768 > file.size()) issues.error(at(name, cmap), "CMAP data shorter than 256 colours (768 bytes)");
  // Takes only whole triples; colours that the file does not reach stay black.
  for (size_t e = 0; e < 256 && p + 3 * e + 2 < file.size(); ++e) {
    palette[e] = {file[p + 3 * e], file[p + 3 * e + 1], file[p + 3 * e + 2]};
  }
  return palette;
}

// ---------------------------------------------------------------- missions

Bytes writeMission(const Mission& m) {
  // The order of the calls below fixes the file's offsets: seven arrays of 320 bytes and 640 bytes
  // of links put "CMAP" at 2880, and with 8 bytes of header and 48 of colours the records start at
  // 2936. readMission() reads from these same places.
  Bytes out;
  auto put = [&](const auto& a) {
    for (auto v : a) out.push_back(static_cast<uint8_t>(v));
  };
  put(m.tile);
  put(m.shotDirs);
  put(m.targetHp);
  put(m.spawnPeriod);
  put(m.shotSpeed);
  put(m.aimed);
  put(m.shotKind);
  for (uint16_t v : m.link) putLe16(out, v);
  putTag(out, "CMAP");
  putBe32(out, m.paletteLength);
  for (const Rgb& c : m.palette) out.insert(out.end(), {c.r, c.g, c.b});
  for (const CellRecord& r : m.records) {
    putLe16(out, r.cell);
    out.insert(out.end(), r.row.begin(), r.row.end());
  }
  return out;
}

// Reads the arrays from fixed offsets, the palette from wherever the first "CMAP" stands, and cell
// records from 2936 to the end. A short file is reported but still read, with the missing bytes
// taken as 0.
Mission readMission(const Bytes& file, const std::string& name, Issues& issues) {
  Mission m;
  if (file.size() > kFileBufferSize) {
    issues.error(name, "file is " + std::to_string(file.size()) + " bytes; the game reads at most 32000");
  }
  if (file.size() < kMissionHeaderSize) {
    issues.error(name, "file is " + std::to_string(file.size()) + " bytes, shorter than the 2936 bytes of arrays "
                 "and palette");
  }
  auto byteAt = [&](size_t i) -> uint8_t { return i < file.size() ? file[i] : 0; };
  for (int c = 0; c < kCells; ++c) {
    // A missing tile becomes 255 and not 0, because 0 is a valid block number.
    m.tile[c] = file.size() > static_cast<size_t>(c) ? file[c] : 255;
    m.shotDirs[c] = byteAt(320 + c);
    m.targetHp[c] = static_cast<int8_t>(byteAt(640 + c));
    m.spawnPeriod[c] = byteAt(960 + c);
    m.shotSpeed[c] = byteAt(1280 + c);
    m.aimed[c] = byteAt(1600 + c);
    m.shotKind[c] = byteAt(1920 + c);
    m.link[c] = static_cast<uint16_t>(byteAt(2240 + 2 * c) | (byteAt(2241 + 2 * c) << 8));
  }
  const long cmap = findTag(file, "CMAP");
  if (cmap < 0) {
    // The search takes the first match, so array bytes that happen to spell the tag would hide the
    // real chunk. Subtracting 4 cannot wrap, since findTag() returns at least 4 on success.
    issues.error(name, "no CMAP chunk: the game stops when it loads the palette");
  } else if (static_cast<size_t>(cmap) - 4 < kPaletteChunkOffset) {
    issues.error(at(name, cmap - 4), "\"CMAP\" occurs before offset 2880; the game would take its palette from "
                 "there");
  } else if (static_cast<size_t>(cmap) - 4 != kPaletteChunkOffset) {
    issues.error(at(name, kPaletteChunkOffset), "no \"CMAP\" at offset 2880");
  }
  if (cmap >= 0) {
    if (static_cast<size_t>(cmap) + 4 <= file.size()) m.paletteLength = be32(file, cmap);
    for (size_t c = 0; c < 16; ++c) {
      const size_t p = cmap + 4 + 3 * c;
      m.palette[c] = {byteAt(p), byteAt(p + 1), byteAt(p + 2)};
    }
  }
  if (file.size() > kMissionHeaderSize) {
    const size_t tail = file.size() - kMissionHeaderSize;
    if (tail % kRecordSize) {
      // Points at the start of the broken record: a tail of 100 bytes holds two whole records, so
      // the offset is 2936 + 84 = 3020.
      issues.error(at(name, kMissionHeaderSize + tail / kRecordSize * kRecordSize),
                   "file ends inside a cell record (records are 42 bytes)");
    }
    for (size_t i = 0; i + kRecordSize <= tail; i += kRecordSize) {
      const size_t p = kMissionHeaderSize + i;
      CellRecord r;
      r.cell = le16(file, p);
      std::copy_n(file.begin() + p + 2, 40, r.row.begin());
      if (r.cell < 1 || r.cell > kCells) {
        issues.error(at(name, p), "cell record for cell " + std::to_string(r.cell) + ", outside 1..320");
        // Cells are numbered from 1, so 0 is refused too. The record is dropped, and a mission
        // written again from this structure will lack it.
        continue;
      }
      m.records.push_back(r);
    }
  }
  return m;
}

// Returns the row for a cell numbered from 1. When several records name the same cell the last one
// wins as a whole, and a cell without a record gives zeros.
std::array<uint8_t, kRowBytes> cellRow(const Mission& m, int cell) {
  std::array<uint8_t, kRowBytes> row{};
  for (const CellRecord& r : m.records) {
    if (r.cell == cell) std::copy(r.row.begin(), r.row.end(), row.begin());
  }
  return row;
}

// ---------------------------------------------------------------- cfg and best

Bytes writeConfig(const Config& cfg) { return {cfg.firstMission, cfg.lastMission, cfg.credits}; }

// With fewer than 3 bytes the default configuration is returned; otherwise the bytes are returned
// as read, even when a mission number is reported as out of range.
Config readConfig(const Bytes& file, const std::string& name, Issues& issues) {
  Config cfg;
  if (file.size() < 3) {
    issues.error(name, "file is " + std::to_string(file.size()) + " bytes; the game reads 3");
    return cfg;
  }
  if (file.size() > 3) issues.warn(name, "only the first 3 of " + std::to_string(file.size()) + " bytes are read");
  cfg = {file[0], file[1], file[2]};
  if (cfg.firstMission < 1 || cfg.firstMission > 10) {
    issues.error(at(name, 0), "first mission " + std::to_string(cfg.firstMission) + " is outside 1..10");
  }
  if (cfg.lastMission < 1 || cfg.lastMission > 10) {
    // The order is compared only when the last mission is itself in range, so one bad byte does
    // not bring two messages about it.
    issues.error(at(name, 1), "last mission " + std::to_string(cfg.lastMission) + " is outside 1..10");
  } else if (cfg.lastMission < cfg.firstMission) {
    issues.error(at(name, 1), "last mission comes before the first");
  }
  return cfg;
}

std::array<uint16_t, 10> readBest(const Bytes& file, const std::string& name, Issues& issues) {
  std::array<uint16_t, 10> best{};
  if (file.size() != 20) issues.error(name, "file is " + std::to_string(file.size()) + " bytes, not 20");
  // Reads only complete pairs: a 7-byte file gives three values and the other seven stay 0.
  for (size_t i = 0; i < 10 && 2 * i + 1 < file.size(); ++i) best[i] = le16(file, 2 * i);
  return best;
}

Bytes writeBest(const std::array<uint16_t, 10>& best) {
  Bytes out;
  for (uint16_t v : best) putLe16(out, v);
  return out;
}

// Decides by name alone, without opening the file, and gives "" for a name it does not know. Case
// and folder are ignored: "data/MAPL3" gives "mapl" and "data/SHIPS.SPR" gives "spr".
std::string fileKind(const std::string& path) {
  std::string n = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  auto ends = [&](const std::string& e) { return n.size() >= e.size() && n.compare(n.size() - e.size(), e.size(), e) == 0; };
  if (ends(".spr")) return "spr";
  if (ends(".fnt")) return "fnt";
  if (ends(".vzk")) return "vzk";
  if (ends(".pak")) return "pak";
  if (ends(".dac")) return "dac";
  if (n == "cfg" || n == "demo" || n == "best") return n;
  // At least one digit and nothing but digits must follow, so "mapl" and "mapl1.bak" are not taken
  // as missions.
  if (n.size() > 4 && n.compare(0, 4, "mapl") == 0 &&
      std::all_of(n.begin() + 4, n.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return "mapl";
  }
  return "";
}

}  // namespace tcdata
