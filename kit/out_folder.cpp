// SPDX-License-Identifier: GPL-2.0-or-later
#include "kit/out_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kit/common.h"

namespace tcdata {
namespace {

constexpr const char* kStagingMark = ".tcdata-";
constexpr size_t kStagingRandomChars = 6;  // mkdtemp's XXXXXX

// The names of out's staging folders: "." + OUT's name + ".tcdata-" + six letters or digits.
std::string stagingPrefix(const std::string& out) {
  std::string prefix = ".";
  prefix.append(lastPartOf(out)).append(kStagingMark);
  return prefix;
}

bool isStagingName(const std::string& entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + kStagingRandomChars || entry.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < entry.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

// Removes the files of a staging folder, then the folder (which stays if anything else is in it).
void removeStagingFolder(const std::string& path) {
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string file = path + "/" + e->d_name;
      struct stat st;
      if (lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(file.c_str());
    }
    closedir(d);
  }
  rmdir(path.c_str());
}

// A build holds a lock on its staging folder while it lives: one that can be locked now belongs
// to a build that is gone, and is removed. A live build's folder is left alone.
void removeStaleStagingFolders(const std::string& out) {
  const std::string parent = parentOf(out), prefix = stagingPrefix(out);
  DIR* d = opendir(parent.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    if (!isStagingName(e->d_name, prefix)) continue;
    const std::string path = parent + "/" + e->d_name;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) removeStagingFolder(path);
    close(fd);
  }
  closedir(d);
}

// The entry of dir named name without regard to case (as the game finds its files), or "".
std::string entryOfAnyCase(const std::string& dir, const std::string& name) {
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (strcasecmp(e->d_name, name.c_str()) == 0) {
        found = e->d_name;
        break;
      }
    }
    closedir(d);
  }
  return found;
}

// Why the file cannot be moved from stage into out, or "".
std::string whyNotPlaceable(const std::string& out, const std::string& name) {
  const std::string target = out + "/" + name;
  struct stat st;
  if (lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return target + " is a folder, not a file";
  if (lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return target + " is not a regular file";
  return "";
}

// Why out cannot take files from stage at all, or "".
std::string whyOutCannotTakeFiles(const std::string& stage, const std::string& out) {
  struct stat outStat, stageStat;
  if (stat(out.c_str(), &outStat) != 0) return out + ": " + std::strerror(errno);
  if (access(out.c_str(), W_OK | X_OK) != 0) return out + ": cannot write in it: " + std::strerror(errno);
  if (stat(stage.c_str(), &stageStat) != 0 || stageStat.st_dev != outStat.st_dev)
    return out + " is on another file system than the folder beside it that the files were built in";
  return "";
}

}  // namespace

StagingFolder::StagingFolder(const std::string& out) {
  removeStaleStagingFolders(out);
  std::string pattern = parentOf(out) + "/" + stagingPrefix(out) + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr)
    throw Error(out + ": cannot make a folder beside it to build in: " + std::strerror(errno));
  path_ = pattern;
  lock_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock_ >= 0) flock(lock_, LOCK_EX);
}

StagingFolder::~StagingFolder() {
  removeStagingFolder(path_);
  if (lock_ >= 0) close(lock_);
}

bool placeBuiltFiles(const std::string& stage, const std::string& out, const std::vector<std::string>& names,
                     std::ostream& log) {
  std::vector<std::string> placed;
  for (const std::string& name : names) {
    if (name == "best") {
      if (const std::string held = entryOfAnyCase(out, "best"); !held.empty()) {
        log << "tcdata build: best: " << out << "/" << held
            << " is kept (a player's times are never replaced); the par times are not written\n";
        continue;
      }
      log << "tcdata build: best: the par times, as " << out << " had no \"best\"\n";
    }
    placed.push_back(name);
  }
  std::string why = whyOutCannotTakeFiles(stage, out);
  for (size_t i = 0; why.empty() && i < placed.size(); ++i) why = whyNotPlaceable(out, placed[i]);
  if (!why.empty()) {
    log << "tcdata build: error: " << why << "; " << out << " is left as it is\n";
    return false;
  }
  for (const std::string& name : placed) {
    const std::string from = stage + "/" + name, to = out + "/" + name;
    // "best" only while the name is free: a player's file made meanwhile is not replaced.
    const bool moved = name == "best" ? link(from.c_str(), to.c_str()) == 0 || errno == EEXIST
                                      : std::rename(from.c_str(), to.c_str()) == 0;
    if (!moved) throw Error(to + ": cannot put the new file in place: " + std::strerror(errno));
  }
  return true;
}

}  // namespace tcdata
