// SPDX-License-Identifier: GPL-2.0-or-later
// The browser build writes no PNG files: captures (TCGAME_CAPTURE) are a desktop feature, and the
// page saves pictures of its canvas itself.
#include "desktop/png_file.h"

bool writePngFile(const std::string& path, const uint32_t*, int, int, std::string& error) {
  error = "the browser build writes no PNG files (" + path + ")";
  return false;
}

bool readPngFile(const std::string&, std::vector<uint32_t>&, int&, int&) { return false; }
