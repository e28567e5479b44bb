// SPDX-License-Identifier: GPL-2.0-or-later
// The browser build's files: the run's file system is emscripten's (web/tcgame-pre.js mounts the
// player's files and the saved "best" from IndexedDB); this gives the page the names of the game's
// data files and the file mode a desktop process starts with.
#include <emscripten.h>
#include <sys/stat.h>

#include <string>

#include "host/files.h"

namespace {

// Emscripten starts a process with umask 0777, which would make every file the game writes
// unreadable; a desktop process starts with 022.
struct DesktopUmask {
  DesktopUmask() { umask(022); }
} desktopUmask;

}  // namespace

extern "C" {

// The names of the game's data files (those of the built-in set, and "best"), one a line, for the
// page to tell a data file from any other dropped file.
EMSCRIPTEN_KEEPALIVE const char* tcgame_data_file_names() {
  static std::string names;
  if (names.empty()) {
    uint32_t count = 0;
    const BuiltinFile* files = builtinFiles(&count);
    for (uint32_t i = 0; i < count; ++i) names += std::string(files[i].name) + "\n";
    names += "best\n";
  }
  return names.c_str();
}

}  // extern "C"
