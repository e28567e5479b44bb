// SPDX-License-Identifier: GPL-2.0-or-later
#include "kit/png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace tcdata {
namespace {

// Moves images between PNG files and memory through libpng, in two ways. Indexed and grey files
// are decoded with the low-level reader, which keeps palette indices as they are; its errors
// travel through a PngMessage and a longjmp back to decodePng, and readIndexedPng turns them into
// an Error naming the path. RGB reading and both kinds of writing use libpng's simplified
// png_image interface, which reports failure by return value. Both writers fill in a png_image and
// hand it to writeImage, which encodes it and writes the file.
struct PngMessage {
  char text[256] = "";
};

// libpng requires that an error handler does not return, hence the jump to decodePng's setjmp. The
// text is copied first, cut to 255 characters if longer, so that it outlives the read struct.
void onPngError(png_structp png, png_const_charp message) {
  auto* m = static_cast<PngMessage*>(png_get_error_ptr(png));
  std::snprintf(m->text, sizeof m->text, "%s", message);
  png_longjmp(png, 1);
}

// Given to libpng so that warnings are dropped instead of printed to stderr by its default
// handler.
void onPngWarning(png_structp, png_const_charp) {}

// Borrows the file's bytes and keeps the place reached; the bytes must stay alive until decoding
// ends.
struct MemoryReader {
  const Bytes* data;
  size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // png_error does not return, so a read past the end never reaches the memcpy.
  if (r->pos + n > r->data->size()) png_error(png, "file ends early");
  std::memcpy(out, r->data->data() + r->pos, n);
  r->pos += n;
}

// Decodes into image; returns false with message set on failure. No object with a destructor is
// created between setjmp and the end of this function, so the longjmp of an error is safe.
bool decodePng(const Bytes& file, IndexedImage& image, PngMessage& message) {
  // The length is tested first because png_sig_cmp looks at 8 bytes. The reader starts at byte 0
  // all the same, as libpng checks the signature again itself.
  if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) {
    std::snprintf(message.text, sizeof message.text, "not a PNG file");
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Catches a failure of either create call: info is null as well when png is.
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(message.text, sizeof message.text, "out of memory");
    return false;
  }
  MemoryReader reader{&file, 0};
  png_bytepp rows = nullptr;
  // Passes with 0 the first time; an error in a libpng call further down arrives here with 1,
  // after onPngError has filled in message.
  if (setjmp(png_jmpbuf(png))) {
    png_free(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, readFromMemory);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  if ((type != PNG_COLOR_TYPE_PALETTE && type != PNG_COLOR_TYPE_GRAY) || depth > 8) {
    png_error(png, "not an indexed (palette) or grey PNG of at most 8 bits per pixel");
  }
  if (w > 4096 || h > 4096) png_error(png, "image larger than 4096 x 4096");
  // Grey values are scaled to the full range, palette indices just unpacked: a 2-bit grey 1
  // becomes 85, a 2-bit index 1 stays 1. Either way a pixel then takes one byte, which the row
  // pointers below count on.
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (type == PNG_COLOR_TYPE_PALETTE && depth < 8) png_set_packing(png);
  png_read_update_info(png, info);
  image.width = static_cast<int>(w);
  image.height = static_cast<int>(h);
  image.grey = type == PNG_COLOR_TYPE_GRAY;
  // Must have its final size before the row pointers are taken, since they point straight into it.
  image.pixels.assign(static_cast<size_t>(w) * h, 0);
  rows = static_cast<png_bytepp>(png_malloc(png, sizeof(png_bytep) * (h ? h : 1)));
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = image.pixels.data() + static_cast<size_t>(y) * w;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_colorp plte = nullptr;
  int entries = 0;
  if (type == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &plte, &entries)) {
    // plte and trans point into memory owned by the info struct, so their entries are copied
    // before it is destroyed.
    for (int i = 0; i < entries; ++i) image.palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
    png_bytep trans = nullptr;
    int count = 0;
    if (png_get_tRNS(png, info, &trans, &count, nullptr)) image.alpha.assign(trans, trans + count);
  }
  png_free(png, rows);
  rows = nullptr;
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The PNG is made in memory, then written as one output (kit/common.h: replaceFile), so a failed
// write never leaves a partial file nor removes what stood at path.
void writeImage(const std::string& path, png_image& image, const void* pixels, const void* colormap) {
  png_alloc_size_t size = 0;
  Bytes png;
  // Called without a buffer, libpng only works out the size needed; the second call encodes into a
  // buffer of that size. The row stride of 0 means rows packed without gaps.
  bool made = png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap) != 0;
  if (made) {
    png.resize(size);
    made = png_image_write_to_memory(&image, png.data(), &size, 0, pixels, 0, colormap) != 0;
    png.resize(size);
  }
  if (!made) {
    std::string why = image.message;
    png_image_free(&image);
    throw Error(path + ": cannot make the PNG: " + why);
  }
  replaceFile(path, png);
}

}  // namespace

IndexedImage readIndexedPng(const std::string& path) {
  const Bytes file = readFile(path);
  IndexedImage image;
  PngMessage message;
  if (!decodePng(file, image, message)) throw Error(path + ": " + message.text);
  if (!image.grey) {
    // Lets callers look up any pixel in the palette without a check of their own. Grey images have
    // no palette and are left out.
    for (uint8_t p : image.pixels) {
      if (p >= image.palette.size()) throw Error(path + ": pixel index beyond the palette");
    }
  }
  return image;
}

void writeIndexedPng(const std::string& path, const IndexedImage& img) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(img.width);
  image.height = static_cast<png_uint_32>(img.height);
  image.format = PNG_FORMAT_RGBA_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(img.palette.size());
  std::vector<uint8_t> map;
  for (size_t i = 0; i < img.palette.size(); ++i) {
    // Four bytes an entry, to match the RGBA colormap format. Entries beyond the alpha list are
    // opaque: with 2 alpha values and 16 colours, entries 2 to 15 get 255.
    map.insert(map.end(), {img.palette[i].r, img.palette[i].g, img.palette[i].b,
                           static_cast<uint8_t>(i < img.alpha.size() ? img.alpha[i] : 255)});
  }
  writeImage(path, image, img.pixels.data(), map.data());
}

void writeRgbPng(const std::string& path, const RgbImage& img) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(img.width);
  image.height = static_cast<png_uint_32>(img.height);
  image.format = PNG_FORMAT_RGB;
  // Pixels are passed as they lie in memory, three bytes each, and no colormap is needed for this
  // format.
  writeImage(path, image, img.pixels.data(), nullptr);
}

RgbImage readRgbPng(const std::string& path, Rgb background) {
  const Bytes file = readFile(path);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    throw Error(path + ": cannot read the PNG: " + image.message);
  }
  // Set between the two read calls: the first fills in the file's own format, and the second
  // converts to the one found here. As RGB has no alpha, transparent pixels are blended onto
  // ground.
  image.format = PNG_FORMAT_RGB;
  RgbImage out(static_cast<int>(image.width), static_cast<int>(image.height));
  static_assert(sizeof(Rgb) == 3, "an RgbImage row is the PNG's RGB row");
  png_color ground{background.r, background.g, background.b};
  if (!png_image_finish_read(&image, &ground, out.pixels.data(), 0, nullptr)) {
    const std::string why = image.message;
    png_image_free(&image);
    throw Error(path + ": cannot read the PNG: " + why);
  }
  return out;
}

}  // namespace tcdata
