#include "kit/common.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace tcdata {

bool Issues::hasErrors() const { return errorCount() > 0; }

size_t Issues::errorCount() const {
  size_t n = 0;
  for (const Issue& i : list_) n += i.warning ? 0 : 1;
  return n;
}

void Issues::append(const Issues& other) { list_.insert(list_.end(), other.list_.begin(), other.list_.end()); }

std::string Issues::text() const {
  std::string out;
  for (const Issue& i : list_) out += i.where + ": " + (i.warning ? "warning: " : "") + i.what + "\n";
  return out;
}

void Issues::throwIfErrors() const {
  for (const Issue& i : list_) {
    if (!i.warning) throw Error(i.where + ": " + i.what);
  }
}

void putLe16(Bytes& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}

void putBe16(Bytes& b, uint16_t v) {
  b.push_back(v >> 8);
  b.push_back(v & 0xFF);
}

void putBe32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back((v >> s) & 0xFF);
}

void putTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

long findTag(const Bytes& b, const char* tag) {
  const size_t n = std::strlen(tag);
  if (b.size() < n) return -1;
  for (size_t i = 0; i + n <= b.size(); ++i) {
    if (std::memcmp(b.data() + i, tag, n) == 0) return static_cast<long>(i + n);
  }
  return -1;
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(path + ": cannot open: " + std::strerror(errno));
  Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Error(path + ": read error");
  return data;
}

bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void writeFile(const std::string& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw Error(path + ": cannot create: " + std::strerror(errno));
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  out.close();
  if (!out) throw Error(path + ": write error");
}

std::string hex2(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02Xh", v & 0xFF);
  return buf;
}

}  // namespace tcdata
