// Placeholder until this area lands: names defined, no behaviour yet.
#include "gfx/pictures.h"

uint8_t* fileBuffer;
uint16_t fileBufferLength;
uint8_t* pictureBuffer;
void allocatePictureBuffer() { pictureBuffer = new uint8_t[kPictureBufferSize](); }
void allocateFileBuffer() { fileBuffer = new uint8_t[kFileBufferSize](); }
bool readFileBuffer(const std::string&) { return false; }
int32_t findTag(const char*) { return -1; }
uint32_t readBigEndian(int32_t, int) { return 0; }
uint16_t unpackBits(const uint8_t*, uint8_t*, uint16_t) { return 0; }
void loadPicture(const std::string&) {}
void unpackTitlePicture() {}
