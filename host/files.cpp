// SPDX-License-Identifier: GPL-2.0-or-later
// Data files: case-insensitive lookup in the current directory, then in the built-in data set;
// "best" in the current directory or the user's data directory, merged with what another game
// saved meanwhile and replaced atomically through a symbolic link of the player's own to its
// target and with its own mode, never when it could not be read or is read-only. Reads are
// bounded and refuse anything that is not a regular file.
#include "host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "host/settings.h"
#include "machine/console.h"

namespace {

constexpr const char* kBestName = "best";
constexpr const char* kMarkerName = "blocks.spr";  // a directory with this holds a data set
constexpr int kMaxLinks = 40;                       // as the kernel's own limit for a path

// The most bytes of each file that its loader can use; nothing past them is read:
//   sprite banks: the 4-byte header, 65535 two-byte offsets and a data block of up to 65535 bytes;
//   the font: 256 glyphs of 8 rows; pictures, intro.pak and intro.dac: the 65535-byte file buffer;
//   "cfg": first mission, last mission, credits; "best": ten 16-bit times.
// Missions (their cell records) and the demo (one byte a frame) are read to their end. A file
// larger than kLargestDataFile is too big to be any data file: it is reported and treated like a
// damaged one (as if it could not be read), so a stray huge file never exhausts the memory.
constexpr uint64_t kLargestDataFile = 16u << 20;
constexpr uint64_t kSpriteBankBytes = 4 + 2 * 65535 + 65535;
constexpr uint64_t kFontBytes = 256 * 8;
constexpr uint64_t kFileBufferBytes = 65535;
constexpr uint64_t kCfgBytes = 3;
constexpr uint64_t kBestBytes = 20;

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool endsWith(const std::string& name, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return name.size() >= n && sameName(name.substr(name.size() - n), suffix);
}

uint64_t mostUsedBytes(const std::string& name) {
  if (endsWith(name, ".spr")) return kSpriteBankBytes;
  if (sameName(name, "vantr.fnt")) return kFontBytes;
  if (endsWith(name, ".vzk") || sameName(name, "intro.pak") || sameName(name, "intro.dac")) return kFileBufferBytes;
  if (sameName(name, "cfg")) return kCfgBytes;
  if (sameName(name, kBestName)) return kBestBytes;
  return kLargestDataFile;
}

// A plain file name: no directory part and no way out of the directory.
bool safeName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool entryExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name matches without regard to case (an exact match first), or "".
// With anyKind, every kind of entry counts (directories, dangling links, FIFOs ...); else only
// names that lead to a regular file.
std::string findInDirectory(const std::string& dir, const std::string& name, bool anyKind = false) {
  const auto fits = [&](const std::string& path) { return anyKind ? entryExists(path) : isRegularFile(path); };
  if (fits(dir + "/" + name)) return name;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return "";
  std::string found;
  while (dirent* e = readdir(d)) {
    if (sameName(e->d_name, name) && fits(dir + "/" + e->d_name)) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

enum class ReadResult { kRead, kMissing, kUnreadable };

// Reads up to limit bytes of a regular file. Anything else (a directory, FIFO or device) is
// refused before a byte is read: the open does not wait for a FIFO's writer (O_NONBLOCK), and
// the kind is taken from the open descriptor itself.
// A file over ceiling bytes is refused as too big to be what is read (kind).
ReadResult readBounded(const std::string& path, uint64_t limit, uint64_t ceiling, const char* kind,
                       std::vector<uint8_t>& contents, uint64_t& size, std::string& why) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = std::strerror(errno);
    return errno == ENOENT ? ReadResult::kMissing : ReadResult::kUnreadable;
  }
  struct stat st;
  ReadResult result = ReadResult::kRead;
  if (fstat(fd, &st) != 0) {
    why = std::strerror(errno);
    result = ReadResult::kUnreadable;
  } else if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
    result = ReadResult::kUnreadable;
  } else if (static_cast<uint64_t>(st.st_size) > ceiling) {
    why = std::to_string(st.st_size) + " bytes, too big to be " + kind;
    result = ReadResult::kUnreadable;
  }
  std::vector<uint8_t> bytes;
  if (result == ReadResult::kRead) {
    size = static_cast<uint64_t>(st.st_size);
    bytes.resize(static_cast<size_t>(std::min(size, limit)));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::strerror(errno);
        result = ReadResult::kUnreadable;
      }
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    bytes.resize(done);  // a file that shrank while it was read
  }
  close(fd);
  if (result == ReadResult::kRead) contents = std::move(bytes);
  return result;
}

// Says once per path that a data file is unusable (it reads as missing for its loader).
void reportUnusable(const std::string& path, const std::string& why) {
  static std::set<std::string> reported;
  if (reported.insert(path).second)
    printErrorLine("tcgame: cannot use the data file \"" + path + "\" (" + why + "); it is treated as damaged");
}

const BuiltinFile* findBuiltin(const std::string& name) {
  uint32_t count = 0;
  const BuiltinFile* files = builtinFiles(&count);
  for (uint32_t i = 0; i < count; ++i)
    if (sameName(files[i].name, name)) return &files[i];
  return nullptr;
}

std::string homeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return "";
}

// Creates dir and its parents as needed.
bool makeDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isBest(const std::string& name) { return sameName(name, kBestName); }

// A name the game reads a data file by: the built-in set's names, the sprite banks and pictures,
// the font, the title's files, "cfg", "demo", "best" and the missions ("mapl" and a number).
bool isDataFileName(const std::string& name) {
  if (findBuiltin(name) != nullptr || endsWith(name, ".spr") || endsWith(name, ".vzk") || isBest(name)) return true;
  for (const char* known : {"vantr.fnt", "intro.pak", "intro.dac", "cfg", "demo"})
    if (sameName(name, known)) return true;
  return name.size() > 4 && sameName(name.substr(0, 4), "mapl") &&
         name.find_first_not_of("0123456789", 4) == std::string::npos;
}

// Where "best" lives: the current directory when it holds a data set, else the user's data
// directory (the current one when there is none).
std::string bestDirectory() {
  if (!findInDirectory(".", kMarkerName).empty()) return ".";
  const std::string data = hostUserDataDirectory();
  return data.empty() ? "." : data;
}

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The file a path leads to through its symbolic links (the path itself when it is none); the
// last target may not exist yet. "" when the links go round or are too deep. foreign, when given,
// tells whether the path is a link of which a link on the way or the file it leads to belongs to
// another user than the one running the game.
std::string followLinks(std::string path, bool* foreign = nullptr) {
  if (foreign != nullptr) *foreign = false;
  for (int depth = 0; depth < kMaxLinks; ++depth) {
    struct stat st;
    const bool found = lstat(path.c_str(), &st) == 0;
    if (foreign != nullptr && found && depth > 0 && st.st_uid != geteuid()) *foreign = true;
    if (!found || !S_ISLNK(st.st_mode)) return path;
    if (foreign != nullptr && st.st_uid != geteuid()) *foreign = true;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return "";
    target.resize(static_cast<size_t>(n));
    path = target[0] == '/' ? target : directoryOf(path) + "/" + target;
  }
  return "";
}

// Paths of "best" whose contents could not be read this run: those are never replaced, since
// the player's times in them are not known to the game. Each with whether the player shut the
// game out of it (no read permission) rather than it being no usable file (a folder, a FIFO, a
// file too big, links that go round).
std::map<std::string, bool>& unreadBest() {
  static std::map<std::string, bool> paths;
  return paths;
}

// A temporary file of ours beside "best": ".<name>." and six characters of mkstemp.
bool isOurTemporary(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  if (entry.size() != prefix.size() + 6 || !sameName(entry.substr(0, prefix.size()), prefix)) return false;
  for (size_t i = prefix.size(); i < entry.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

// Removes the temporary files a run killed while it wrote "best" left in dir. A writer holds a
// lock on its temporary file until it is renamed, so one still being written is left alone.
void removeStaleTemporaries(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    if (!isOurTemporary(e->d_name, name)) continue;
    const std::string path = dir + "/" + e->d_name;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
      unlink(path.c_str());
    close(fd);
  }
  closedir(d);
}

bool writeAll(int fd, const std::vector<uint8_t>& contents) {
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The temporary file becomes target: renamed over it, or, when it must not replace one, moved
// only while the name is free (a hard link where the filesystem has no such rename).
bool moveIntoPlace(const std::string& temp, const std::string& target, bool replace) {
  if (replace) return rename(temp.c_str(), target.c_str()) == 0;
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  if (link(temp.c_str(), target.c_str()) == 0) {
    unlink(temp.c_str());
    return true;
  }
  // A file system without hard links (the browser build's, which no other process shares):
  // the name is taken only while it is free.
  if (errno != EMLINK && errno != EPERM && errno != ENOSYS) return false;
  struct stat st;
  if (lstat(target.c_str(), &st) == 0 || errno != ENOENT) return false;
  return rename(temp.c_str(), target.c_str()) == 0;
}

// Temporary file beside target (locked while it exists under its temporary name), given the
// old file's mode and owner, written, synced, then moved into place (see moveIntoPlace), and
// the directory synced so the rename itself reaches the disk. why says what failed.
bool replaceAtomically(const std::string& target, const struct stat* old, const std::vector<uint8_t>& contents,
                       std::string& why, bool replace = true) {
  const std::string dir = directoryOf(target);
  std::string temp = dir + "/." + baseNameOf(target) + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  flock(fd, LOCK_EX);
  mode_t mode;
  if (old != nullptr) {
    mode = old->st_mode & 07777;
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Only the owner's id can be kept by an ordinary user; the mode is kept all the same.
    }
  } else {
    mode = umask(0);
    umask(mode);
    mode = 0666 & ~mode;
  }
  bool ok = fchmod(fd, mode) == 0 && writeAll(fd, contents) && fsync(fd) == 0;
  if (ok && !moveIntoPlace(temp, target, replace)) ok = false;
  if (!ok) {
    why = std::strerror(errno);
    unlink(temp.c_str());
  }
  ok = close(fd) == 0 && ok;
  if (!ok) return false;
  if (const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

// "best" left alone on purpose (the player's or the owner's choice): said, and the run ends as
// it would. A "best" that should have been written and could not be fails the run (exit code 1).
void reportBestKept(const std::string& path, const std::string& why) {
  printErrorLine("tcgame: \"" + path + "\" " + why +
                "; it is left as it is, and the best times of this run are not saved");
}

void reportBestFailed(const std::string& path, const std::string& why) {
  reportOutputFailure("tcgame: \"" + path + "\" " + why +
                      "; it is left as it is, and the best times of this run are not saved");
}

// The times the game was given at the start (0 where "best" supplied none); a mission whose time
// differs at shutdown got a new record in this run.
uint8_t bestAtStart[kBestBytes];

void rememberBestAtStart(const std::vector<uint8_t>& contents) {
  std::memset(bestAtStart, 0, sizeof bestAtStart);
  if (!contents.empty()) std::memcpy(bestAtStart, contents.data(), std::min<size_t>(contents.size(), kBestBytes));
}

uint16_t timeAt(const uint8_t* bytes, size_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }

// What is written at shutdown: the times stored now (another game may have saved records since
// this one started), each lowered by this run's record for its mission by the game's own rule
// for a new record (unsigned comparison, a stored 0 is never replaced). A time the stored file
// lacks is this run's.
std::vector<uint8_t> mergedBest(const std::vector<uint8_t>& stored, const std::vector<uint8_t>& ours) {
  std::vector<uint8_t> merged = ours;
  for (size_t at = 0; at + 1 < kBestBytes; at += 2) {
    if (at + 1 >= stored.size()) continue;
    uint16_t time = timeAt(stored.data(), at);
    const uint16_t mine = timeAt(ours.data(), at);
    if (mine != timeAt(bestAtStart, at) && time > mine) time = mine;
    merged[at] = static_cast<uint8_t>(time & 0xFF);
    merged[at + 1] = static_cast<uint8_t>(time >> 8);
  }
  return merged;
}

// An exclusive lock on a directory while "best" in it is read again and replaced, so that games
// ending together merge their records one after the other. A lock held for more than a few
// seconds is not a game's: the merge goes on without it rather than hang the shutdown.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& dir) : fd_(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    for (int tries = 0; fd_ >= 0 && tries < kLockTries; ++tries) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
      usleep(kLockPauseMicroseconds);
    }
  }
  ~DirectoryLock() {
    if (fd_ >= 0) close(fd_);
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  static constexpr int kLockTries = 500;
  static constexpr useconds_t kLockPauseMicroseconds = 10000;
  int fd_;
};

bool readBest(std::vector<uint8_t>& contents, uint64_t& size) {
  const std::string dir = bestDirectory();
  const std::string entry = findInDirectory(dir, kBestName, true);
  removeStaleTemporaries(dir, entry.empty() ? kBestName : entry);
  if (entry.empty()) return false;
  bool foreign = false;
  const std::string path = followLinks(dir + "/" + entry, &foreign);
  if (!path.empty() && !foreign && path != dir + "/" + entry)
    removeStaleTemporaries(directoryOf(path), baseNameOf(path));
  std::string why = "the symbolic links go round";
  const ReadResult result = path.empty() ? ReadResult::kUnreadable
                                         : readBounded(path, kBestBytes, kLargestDataFile, "a data file", contents,
                                                       size, why);
  if (result == ReadResult::kUnreadable)
    unreadBest()[path.empty() ? dir + "/" + entry : path] = !path.empty() && access(path.c_str(), R_OK) != 0;
  return result == ReadResult::kRead;
}

bool writeBest(const std::vector<uint8_t>& contents) {
  const std::string dir = bestDirectory();
  const std::string shown = dir + "/" + kBestName;
  if (dir != "." && !makeDirectories(dir)) {
    reportOutputFailure("tcgame: could not save the best times: cannot make the directory \"" + dir + "\"");
    return false;
  }
  // An existing entry of the name in another case is the one replaced, through its links.
  const std::string entry = findInDirectory(dir, kBestName, true);
  bool foreign = false;
  const std::string path = followLinks(dir + "/" + (entry.empty() ? kBestName : entry), &foreign);
  if (path.empty()) {
    reportBestFailed(shown, "is a symbolic link that goes round");
    return false;
  }
  // A link planted by another user (or leading to another user's file) is never written
  // through, even by root: the kernel's rule for links in shared folders.
  if (foreign) {
    reportBestKept(dir + "/" + entry, "is a symbolic link of another user or to another user's file");
    return false;
  }
  if (const auto unread = unreadBest().find(path); unread != unreadBest().end()) {
    (unread->second ? reportBestKept : reportBestFailed)(path, "could not be read at the start");
    return false;
  }
  const DirectoryLock lock(directoryOf(path));
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    reportBestFailed(path, "is not a regular file");
    return false;
  }
  if (exists && access(path.c_str(), R_OK) != 0) {
    reportBestKept(path, "cannot be read");
    return false;
  }
  // The player made it read-only (no write bit at all, or none for us): respected, even for root.
  if (exists && (access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)) {
    reportBestKept(path, "is read-only");
    return false;
  }
  std::vector<uint8_t> merged = contents;
  if (exists && contents.size() == kBestBytes) {
    std::vector<uint8_t> stored;
    uint64_t size = 0;
    std::string why;
    if (readBounded(path, kBestBytes, kLargestDataFile, "a data file", stored, size, why) != ReadResult::kRead) {
      reportBestFailed(path, "cannot be read again (" + why + ")");
      return false;
    }
    merged = mergedBest(stored, contents);
  }
  std::string why;
  if (!replaceAtomically(path, exists ? &st : nullptr, merged, why)) {
    reportOutputFailure("tcgame: could not save the best times to \"" + path + "\": " + why);
    return false;
  }
  return true;
}

}  // namespace

bool hostReadDataFile(const std::string& name, std::vector<uint8_t>& contents, uint64_t* sizeOnDisk) {
  uint64_t size = 0;
  if (sizeOnDisk != nullptr) *sizeOnDisk = 0;
  if (!safeName(name)) return false;
  bool found = false;
  if (isBest(name)) {
    // "best" is the player's own file, read where it is written. A player who has none yet (no
    // entry of the name at all) plays against the par times of the built-in set, unless the
    // directory holds a data set of its own, whose missions those times are not for.
    found = readBest(contents, size);
    const std::string dir = bestDirectory();
    const BuiltinFile* par = hostSettings.builtinData && dir != "." ? findBuiltin(name) : nullptr;
    if (!found && par != nullptr && findInDirectory(dir, kBestName, true).empty()) {
      contents.assign(par->data, par->data + par->size);
      size = par->size;
      found = true;
    }
    rememberBestAtStart(found ? contents : std::vector<uint8_t>());
  } else {
    // A local entry of the name that is not a usable file is refused with a message; only when
    // there is none (or a link to nothing) does the built-in set answer.
    ReadResult result = ReadResult::kMissing;
    if (const std::string local = findInDirectory(".", name, true); !local.empty()) {
      std::string why;
      result = readBounded(local, mostUsedBytes(name), kLargestDataFile, "a data file", contents, size, why);
      if (result == ReadResult::kUnreadable) reportUnusable(local, why);
    }
    const BuiltinFile* builtin = hostSettings.builtinData ? findBuiltin(name) : nullptr;
    if (result == ReadResult::kMissing && builtin != nullptr) {
      contents.assign(builtin->data, builtin->data + builtin->size);
      size = builtin->size;
      result = ReadResult::kRead;
    }
    found = result == ReadResult::kRead;
  }
  if (found && sizeOnDisk != nullptr) *sizeOnDisk = size;
  return found;
}

bool hostWriteDataFile(const std::string& name, const std::vector<uint8_t>& contents) {
  if (!safeName(name)) return false;
  if (isBest(name)) return writeBest(contents);
  const std::string existing = findInDirectory(".", name, true);
  std::string why;
  return replaceAtomically(existing.empty() ? name : existing, nullptr, contents, why);
}

std::string hostDataSetDescription() {
  uint32_t count = 0;
  const BuiltinFile* files = hostSettings.builtinData ? builtinFiles(&count) : nullptr;
  uint32_t local = 0;
  for (uint32_t i = 0; i < count; ++i) local += !findInDirectory(".", files[i].name).empty();
  if (count == 0 || local == count) return "the data files of the current directory";
  if (local == 0) return "the free data set built into the program";
  return "the data files of the current directory, and the free data set built into the program for the " +
         std::to_string(count - local) + " files it lacks";
}

std::string hostBestDirectory() { return bestDirectory(); }

std::string hostUserDataDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/tcgame";
  const std::string home = homeDirectory();
  return home.empty() ? "" : home + "/.local/share/tcgame";
}

std::string hostBestPath() {
  const std::string dir = bestDirectory();
  const std::string entry = findInDirectory(dir, kBestName, true);
  return dir + "/" + (entry.empty() ? kBestName : entry);
}

std::vector<std::string> hostDataFilesHere() {
  std::vector<std::string> paths;
  DIR* d = opendir(".");
  if (d == nullptr) return paths;
  while (dirent* e = readdir(d))
    if (isDataFileName(e->d_name)) paths.push_back(std::string("./") + e->d_name);
  closedir(d);
  return paths;
}

std::string hostFileBehindLinks(const std::string& path) { return followLinks(path); }

bool hostReadRegularFile(const std::string& path, uint64_t limit, const char* kind, std::vector<uint8_t>& contents,
                         std::string& why) {
  uint64_t size = 0;
  return readBounded(path, limit, limit, kind, contents, size, why) == ReadResult::kRead;
}

std::string hostHomeDirectory() { return homeDirectory(); }

namespace {

// A file written whole in a folder made as needed; replace: whether it may take an old file's place.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& contents, std::string& why, bool replace) {
  const std::string dir = directoryOf(path);
  if (!makeDirectories(dir)) {
    why = "cannot make the folder " + dir + ": " + std::strerror(errno);
    return false;
  }
  return replaceAtomically(path, nullptr, contents, why, replace);
}

}  // namespace

bool hostWriteNewFile(const std::string& path, const std::vector<uint8_t>& contents, std::string& why) {
  return writeWholeFile(path, contents, why, false);
}

const BuiltinFile* builtinFileNamed(const std::string& name) { return findBuiltin(name); }

bool hostReplaceFile(const std::string& path, const std::vector<uint8_t>& contents, std::string& why) {
  return writeWholeFile(path, contents, why, true);
}
