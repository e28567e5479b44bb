// SPDX-License-Identifier: GPL-2.0-or-later
// Shared pieces of the data kit: byte buffers, colours, little/big-endian access, whole-file I/O and
// the list of problems that readers, the source compiler and the checker report.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tcdata {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// A failure that stops the current command: the message names the file and the place.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Issue {
  std::string where;  // "file", "file: offset 12", "file: cell 27"
  std::string what;
  bool warning = false;
};

// Problems found while reading or checking; errors make a file unusable, warnings do not.
class Issues {
 public:
  void error(const std::string& where, const std::string& what) { list_.push_back({where, what, false}); }
  void warn(const std::string& where, const std::string& what) { list_.push_back({where, what, true}); }
  bool hasErrors() const;
  size_t errorCount() const;
  const std::vector<Issue>& list() const { return list_; }
  void append(const Issues& other);
  // "where: what" lines, warnings marked "warning:".
  std::string text() const;
  // Throws Error with the first error's text when there is one.
  void throwIfErrors() const;

 private:
  std::vector<Issue> list_;
};

inline uint16_t le16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline uint32_t be32(const Bytes& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
void putLe16(Bytes& b, uint16_t v);
void putBe16(Bytes& b, uint16_t v);
void putBe32(Bytes& b, uint32_t v);
void putTag(Bytes& b, const char* tag);

// The game's tag search: position just after the first occurrence of the 4-letter tag, or -1.
long findTag(const Bytes& b, const char* tag);

Bytes readFile(const std::string& path);  // throws Error
bool fileExists(const std::string& path);
void writeFile(const std::string& path, const Bytes& data);  // throws Error
// An output the user named: written beside it and renamed onto it once whole (through a symbolic
// link, onto the file it leads to, with that file's mode), so a failure leaves what stood there
// as it was and no partial file; a FIFO, device or folder in its place is refused before anything
// is written. Throws Error.
void replaceFile(const std::string& path, const Bytes& data);

// A path's folder ("." for a bare name, "/" for one in the root) and its last part, trailing
// slashes aside.
std::string parentOf(const std::string& path);
std::string lastPartOf(const std::string& path);

std::string hex2(unsigned v);

}  // namespace tcdata
