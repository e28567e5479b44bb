// Data files: case-insensitive lookup in the current directory, then in the built-in data set;
// "best" in the current directory or the user's data directory, replaced atomically.
#include "host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "host/host.h"

namespace {

constexpr const char* kBestName = "best";
constexpr const char* kMarkerName = "blocks.spr";  // a directory with this holds a data set

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// A plain file name: no directory part and no way out of the directory.
bool safeName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry of dir whose name matches without regard to case (an exact match first), or "".
std::string findInDirectory(const std::string& dir, const std::string& name) {
  if (isRegularFile(dir + "/" + name)) return name;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return "";
  std::string found;
  while (dirent* e = readdir(d)) {
    if (sameName(e->d_name, name) && isRegularFile(dir + "/" + e->d_name)) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& contents) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  close(fd);
  if (ok) contents = std::move(bytes);
  return ok;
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

// True when dir holds an entry of that name (any case, any type), or cannot be searched.
bool entryExists(const std::string& dir, const std::string& name) {
  struct stat st;
  if (lstat((dir + "/" + name).c_str(), &st) == 0) return true;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return errno != ENOENT;
  bool found = false;
  while (dirent* e = readdir(d)) found = found || sameName(e->d_name, name);
  closedir(d);
  return found;
}

// Where "best" lives: the current directory when it holds a data set, else the user's data
// directory ($XDG_DATA_HOME/tcgame, which must be absolute, or ~/.local/share/tcgame).
std::string bestDirectory() {
  if (!findInDirectory(".", kMarkerName).empty()) return ".";
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/tcgame";
  const std::string home = homeDirectory();
  return home.empty() ? "." : home + "/.local/share/tcgame";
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

// Temporary file in dir, written, synced, then renamed over dir/name.
bool replaceAtomically(const std::string& dir, const std::string& name, const std::vector<uint8_t>& contents) {
  std::string temp = dir + "/." + name + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  ok = ok && writeAll(fd, contents) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), (dir + "/" + name).c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  if (const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    fsync(dfd);  // the rename itself reaches the disk
    close(dfd);
  }
  return true;
}

}  // namespace

bool hostReadDataFile(const std::string& name, std::vector<uint8_t>& contents) {
  if (!safeName(name)) return false;
  if (isBest(name)) {
    // "best" is the player's own file, read where it is written. A player who has none yet plays
    // against the par times of the built-in set, unless the directory holds a data set of its own
    // (whose missions those times are not for) or an entry of that name that is no regular file.
    const std::string dir = bestDirectory();
    const std::string found = findInDirectory(dir, name);
    if (!found.empty()) return readWholeFile(dir + "/" + found, contents);
    if (dir == "." || !hostSettings.builtinData || entryExists(dir, name)) return false;
    const BuiltinFile* par = findBuiltin(name);
    if (par == nullptr) return false;
    contents.assign(par->data, par->data + par->size);
    return true;
  }
  const std::string found = findInDirectory(".", name);
  if (!found.empty()) return readWholeFile(found, contents);
  if (!hostSettings.builtinData) return false;
  const BuiltinFile* builtin = findBuiltin(name);
  if (builtin == nullptr) return false;
  contents.assign(builtin->data, builtin->data + builtin->size);
  return true;
}

bool hostWriteDataFile(const std::string& name, const std::vector<uint8_t>& contents) {
  if (!safeName(name)) return false;
  const std::string dir = isBest(name) ? bestDirectory() : ".";
  if (dir != "." && !makeDirectories(dir)) return false;
  // An existing file of the name in another case is the one replaced.
  const std::string existing = findInDirectory(dir, name);
  return replaceAtomically(dir, existing.empty() ? name : existing, contents);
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
