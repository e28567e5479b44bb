// SPDX-License-Identifier: GPL-2.0-or-later
// PNG writing and reading with libpng; errors come back as false, never as a longjmp out.
#include "desktop/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

namespace {

// libpng's errors come back through the jump to writeRows or readRows, not as lines on stderr:
// the caller says what failed, once.
void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWarning(png_structp, png_const_charp) {}

struct File {
  FILE* f;
  ~File() {
    if (f != nullptr) std::fclose(f);
  }
};

// Runs the libpng calls of one file; a libpng error jumps back here and makes it false.
bool writeRows(png_structp png, png_infop info, FILE* f, const uint32_t* rgb, int width, int height) {
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = rgb[static_cast<size_t>(y) * width + x];
      row[3 * x] = static_cast<png_byte>(p >> 16);
      row[3 * x + 1] = static_cast<png_byte>(p >> 8);
      row[3 * x + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

bool readRows(png_structp png, png_infop info, FILE* f, std::vector<uint32_t>& rgb, int& width, int& height) {
  std::vector<png_byte> row;
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_strip_16(png);
  png_set_palette_to_rgb(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  png_read_update_info(png, info);
  width = static_cast<int>(png_get_image_width(png, info));
  height = static_cast<int>(png_get_image_height(png, info));
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 3) return false;
  row.resize(static_cast<size_t>(width) * 3);
  rgb.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < width; ++x)
      rgb[static_cast<size_t>(y) * width + x] =
          static_cast<uint32_t>(row[3 * x]) << 16 | static_cast<uint32_t>(row[3 * x + 1]) << 8 | row[3 * x + 2];
  }
  return true;
}

// The folder part of a path ("." when it has none).
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool writePngFile(const std::string& path, const uint32_t* rgb, int width, int height, std::string& error) {
  // What stands at the name is replaced only when it is a file: a FIFO, a device or a folder is
  // refused before anything is written (a FIFO would wait for a reader for ever).
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }
  // The picture is written beside the name and renamed onto it once whole: a failed write (a
  // full disk) leaves no partial file, and what stood at the name stays as it was.
  std::string temp = folderOf(path) + "/." + path.substr(path.rfind('/') + 1) + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  File file{fdopen(fd, "wb")};
  if (file.f == nullptr) {
    error = std::strerror(errno);
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  errno = 0;
  bool ok = info != nullptr && writeRows(png, info, file.f, rgb, width, height);
  png_destroy_write_struct(&png, &info);
  ok = std::fflush(file.f) == 0 && ok;
  if (!ok && errno != 0) error = std::strerror(errno);
  ok = std::fclose(file.f) == 0 && ok;
  file.f = nullptr;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    if (error.empty()) error = "the PNG could not be written";
    unlink(temp.c_str());
  }
  return ok;
}

bool readPngFile(const std::string& path, std::vector<uint32_t>& rgb, int& width, int& height) {
  File file{std::fopen(path.c_str(), "rb")};
  if (file.f == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool ok = info != nullptr && readRows(png, info, file.f, rgb, width, height);
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}
