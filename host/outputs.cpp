// SPDX-License-Identifier: GPL-2.0-or-later
// Telling the run's files apart by what they are on the disk, so an output never replaces an
// input or another output.
#include "host/outputs.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "host/files.h"
#include "machine/console.h"

namespace {

// A file as the disk knows it: device and inode when it exists; else the place it would be made
// (its folder resolved, through the links that lead to it), so two outputs not made yet still
// clash when they would be one file.
struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string place;
  bool operator==(const Identity& o) const {
    return exists == o.exists && (exists ? device == o.device && inode == o.inode : place == o.place);
  }
};

std::string resolvedPlace(const std::string& path) {
  const std::string behind = hostFileBehindLinks(path);
  const std::string file = behind.empty() ? path : behind;
  const size_t slash = file.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(dir.c_str(), nullptr), &std::free);
  return (real ? std::string(real.get()) : dir) + "/" + file.substr(slash + 1);
}

Identity identityOf(const std::string& path) {
  Identity id;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
  } else {
    id.place = resolvedPlace(path);
  }
  return id;
}

struct KnownFile {
  RunFile file;
  Identity id;
};

std::vector<KnownFile> known;

const KnownFile* findKnown(const Identity& id) {
  for (const KnownFile& k : known)
    if (k.id == id) return &k;
  return nullptr;
}

void remember(const RunFile& file) {
  if (!file.path.empty()) known.push_back({file, identityOf(file.path)});
}

}  // namespace

void protectRunInputs(const std::vector<RunFile>& more) {
  known.clear();
  remember({"\"best\"", hostBestPath()});
  for (const std::string& path : hostDataFilesHere()) remember({"the data file " + path, path});
  for (const RunFile& f : more) remember(f);
}

bool claimRunOutputs(const std::vector<RunFile>& outputs) {
  for (const RunFile& out : outputs) {
    if (out.path.empty()) continue;
    const Identity id = identityOf(out.path);
    if (const KnownFile* clash = findKnown(id)) {
      printErrorLine("tcgame: " + out.what + ": \"" + out.path + "\" is the same file as " + clash->file.what +
                     (clash->file.path == out.path ? "" : " (" + clash->file.path + ")") +
                     "; nothing is written, choose another name");
      return false;
    }
    known.push_back({{"the output of " + out.what, out.path}, id});
  }
  return true;
}

std::string runFileAt(const std::string& path) {
  const KnownFile* k = findKnown(identityOf(path));
  return k != nullptr ? k->file.what : "";
}
