// Picture files and chunk search: the two work buffers, findTag over fileBuffer, big-endian
// numbers, ByteRun1 unpacking, the 16-colour "vzk" pictures and the 256-colour "intro.pak".
#pragma once
#include <cstdint>
#include <string>

constexpr uint16_t kFileBufferSize = 32000;
constexpr uint32_t kPictureBufferSize = 64000;

extern uint8_t* fileBuffer;      // 32000 bytes
extern uint16_t fileBufferLength;
extern uint8_t* pictureBuffer;   // 64000 bytes

// Allocates the two work buffers (start-up).
void allocatePictureBuffer();
void allocateFileBuffer();
// Reads a whole file into fileBuffer (at most 32000 bytes); false when it cannot be opened.
bool readFileBuffer(const std::string& fileName);
int32_t findTag(const char* tag);
uint32_t readBigEndian(int32_t position, int count);
uint16_t unpackBits(const uint8_t* source, uint8_t* destination, uint16_t length);
void loadPicture(const std::string& fileName);
void unpackTitlePicture();
