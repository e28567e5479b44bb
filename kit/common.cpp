// SPDX-License-Identifier: GPL-2.0-or-later
#include "kit/common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace tcdata {

// Gathers the problems that readers and checks report, appends numbers and tags to byte buffers,
// and reads and writes whole files. Issues keeps entries in the order they were reported; only
// those not marked as warnings count as errors, and throwIfErrors() turns the first of them into
// an exception. The file functions throw Error with the path in front of the message. readFile()
// and replaceFile() hold a raw descriptor, so they keep a failure's text in a string, close the
// descriptor and only then throw.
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

// Warnings standing before the first error are skipped, and later errors are not mentioned; text()
// gives the full list.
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

// Copies exactly four bytes, so tag must have at least four characters; no terminator is written.
void putTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// Compares at every byte position, not only at chunk boundaries, so a tag's letters inside earlier
// data match too. With "CMAP" at offset 2880 the result is 2884, where the chunk's length begins.
long findTag(const Bytes& b, const char* tag) {
  const size_t n = std::strlen(tag);
  if (b.size() < n) return -1;
  for (size_t i = 0; i + n <= b.size(); ++i) {
    if (std::memcmp(b.data() + i, tag, n) == 0) return static_cast<long>(i + n);
  }
  return -1;
}

// Inputs of the kit are data files and their sources, all far below this; a larger file is not one.
constexpr off_t kLargestInput = 64 << 20;

Bytes readFile(const std::string& path) {
  // O_NONBLOCK: a FIFO without a writer is refused below rather than waited for.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw Error(path + ": cannot open: " + std::strerror(errno));
  struct stat st;
  std::string why;
  if (fstat(fd, &st) != 0) why = std::strerror(errno);
  else if (!S_ISREG(st.st_mode)) why = "not a regular file";
  else if (st.st_size > kLargestInput) why = std::to_string(st.st_size) + " bytes, too big to be a data file or source";
  Bytes data;
  if (why.empty()) {
    // The size comes from fstat on the open descriptor, so it belongs to the very file being read,
    // whatever happens to the path meanwhile.
    data.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = read(fd, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) why = std::string("read error: ") + std::strerror(errno);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // A file that shrank after fstat ends the loop early; this cuts off the zero bytes that were
    // never filled.
    data.resize(done);
  }
  close(fd);
  if (!why.empty()) throw Error(path + ": cannot use: " + why);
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
  // Closing flushes the stream's buffer, so a full disk may show only here; the test must come
  // after it.
  out.close();
  if (!out) throw Error(path + ": write error");
}

namespace {

// Writes all of data to fd; "" or what went wrong.
std::string writeAll(int fd, const Bytes& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so it is reported as EIO instead of looping forever.
    if (n <= 0) return std::strerror(n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  return "";
}

}  // namespace

void replaceFile(const std::string& path, const Bytes& data) {
  struct stat st, link;
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) throw Error(path + ": not a regular file; nothing is written");
  // stat() follows links and lstat() does not, so only a link whose target cannot be reached gets
  // here.
  if (!exists && lstat(path.c_str(), &link) == 0)
    throw Error(path + ": a symbolic link to nothing or a place that cannot be reached; nothing is written");
  // Through a symbolic link, the file it leads to is replaced, beside itself.
  std::string target = path;
  if (char* real = exists ? realpath(path.c_str(), nullptr) : nullptr) {
    target = real;
    std::free(real);
  }
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  // The temporary file is in the target's own folder because rename() cannot cross file systems.
  // For "/a/b" it is "/a/.b.XXXXXX"; for a bare name slash is npos, and slash + 1 wraps to 0,
  // which takes the whole name.
  std::string temp = dir + "/." + target.substr(slash + 1) + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw Error(path + ": cannot create a file beside it: " + std::strerror(errno));
  // The umask can only be read by setting it, so it is put back at once. It is needed because
  // mkostemp creates the file with mode 0600.
  mode_t mode = umask(0);
  umask(mode);
  mode = exists ? st.st_mode & 07777 : 0666 & ~mode;
  std::string why = fchmod(fd, mode) == 0 ? writeAll(fd, data) : std::strerror(errno);
  // The data must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  if (why.empty() && fsync(fd) != 0) why = std::strerror(errno);
  if (close(fd) != 0 && why.empty()) why = std::strerror(errno);
  if (why.empty() && std::rename(temp.c_str(), target.c_str()) != 0) why = std::strerror(errno);
  if (!why.empty()) {
    unlink(temp.c_str());
    throw Error(path + ": cannot write: " + why + "; what stood there is left as it was");
  }
}

std::string parentOf(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

// Without a slash, rfind gives npos and npos + 1 is 0, so the whole name is returned; "a/b/" gives
// "b" and "/" gives an empty string.
std::string lastPartOf(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p.substr(p.rfind('/') + 1);
}

// Only the low byte is shown: 5 gives "05h" and 0x1AB gives "ABh".
std::string hex2(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02Xh", v & 0xFF);
  return buf;
}

}  // namespace tcdata
