// SPDX-License-Identifier: GPL-2.0-or-later
// PNG files of 0x00RRGGBB pictures (captures, screenshots) through libpng.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes width x height pixels as an 8-bit RGB PNG; false (error says why) when it cannot. The
// file is written beside path and renamed onto it once whole, so a failure leaves no partial
// file and what stood there as it was; a path that is there and no regular file (a FIFO, a
// device, a folder) is refused before anything is written.
bool writePngFile(const std::string& path, const uint32_t* rgb, int width, int height, std::string& error);
// Reads an 8-bit RGB or RGBA PNG back into 0x00RRGGBB pixels; false when it cannot.
bool readPngFile(const std::string& path, std::vector<uint32_t>& rgb, int& width, int& height);
