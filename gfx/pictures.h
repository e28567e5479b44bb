// SPDX-License-Identifier: GPL-2.0-or-later
// Picture files and chunk search: the two work buffers, findTag over fileBuffer, big-endian
// numbers, ByteRun1 unpacking, the 16-colour "vzk" pictures and the 256-colour "intro.pak".
// Every reader here stays inside the file held in fileBuffer and inside its destination buffer.
#pragma once
#include <cstdint>
#include <string>

// The data files are made to fit 32000 bytes, but a picture written raw by common tools is a
// little longer (32000 bytes of BODY plus its chunk headers). fileBuffer therefore holds as much
// as its 16-bit length can count; of a longer file only the first 65535 bytes are read.
constexpr uint16_t kFileBufferSize = 65535;
constexpr uint32_t kPictureBufferSize = 64000;
constexpr uint16_t kPlanarPictureBytes = 32000;  // 200 lines x 4 planes x 40 bytes

extern uint8_t* fileBuffer;      // kFileBufferSize bytes
extern uint16_t fileBufferLength;
extern uint8_t* pictureBuffer;   // 64000 bytes
// Counts the reads of a file into fileBuffer: everything that writes either buffer reads its file
// first, so the buffers are as they were while this stands (the run's state copies them then).
extern uint32_t workBufferWrites;

// Allocates the two work buffers (start-up); a second call keeps the buffer already there.
void allocatePictureBuffer();
void allocateFileBuffer();
// Reads a whole file into fileBuffer; false when it cannot be opened, and then fileBuffer and
// fileBufferLength stay as the last file left them. Of a file longer than the buffer only the
// first kFileBufferSize bytes are read (and a line on standard error says so).
bool readFileBuffer(const std::string& fileName);
// Byte position of the file held in fileBuffer; 0 for a position outside the file.
uint8_t fileByte(int32_t position);
// Position just after the first occurrence of tag in the file in fileBuffer, or -1.
int32_t findTag(const char* tag);
// count bytes of the file from position as a big-endian number (bytes outside the file are 0).
uint32_t readBigEndian(int32_t position, int count);
// ByteRun1: decodes length source bytes into destination, writing at most capacity bytes (the
// rest of a longer output is dropped). Returns the bytes written, or 0 for malformed input.
uint16_t unpackBits(const uint8_t* source, uint8_t* destination, uint16_t length, uint16_t capacity);
void loadPicture(const std::string& fileName);
void unpackTitlePicture();
// The stop for a file without a chunk it must have: keyboard and timer handlers removed, text
// mode, "ERROR" on standard output when printError, a line naming file and chunk on standard
// error, exit code 1.
[[noreturn]] void stopForMissingChunk(const std::string& fileName, const char* tag, bool printError);
