// SPDX-License-Identifier: GPL-2.0-or-later
// Data files: looked up by name without regard to case, first in the current directory, then
// (unless TCGAME_BUILTIN=off) in the free data set built into the program. "best" is kept in the
// current directory when it holds a "blocks.spr", else in $XDG_DATA_HOME/tcgame/; a player who has
// no "best" there yet gets the par times of the built-in set.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads the file, up to the most its loader can use (sizeOnDisk, when given, is its whole size);
// false when no file of that name exists in either place, or when the one found cannot be used
// (unreadable, not a regular file, too big to be a data file: said once on stderr).
bool hostReadDataFile(const std::string& name, std::vector<uint8_t>& contents, uint64_t* sizeOnDisk = nullptr);
// Replaces a file that the game writes ("best") atomically: temporary file, then rename, through
// a symbolic link to its target and with the old file's mode. "best" is read again under a lock
// on its directory and merged: each mission keeps the better of the stored time and this run's
// record, so games ending in any order keep each other's records. It is left alone when it could
// not be read at the start, cannot be read now, is read-only, or is a symbolic link of which a
// link or the target belongs to another user. Returns false (and leaves any old file whole) when
// it was not written; for "best" a line on stderr says why, and a failed write (not a file left
// alone on purpose) makes the run end with exit code 1.
bool hostWriteDataFile(const std::string& name, const std::vector<uint8_t>& contents);
// Which data set runs, for the console: "free data set", "data files in <dir>", or a mix.
std::string hostDataSetDescription();

// Host side: the directory where "best" is read and written (see above), and its path there.
std::string hostBestDirectory();
// Host side: the user's data folder, $XDG_DATA_HOME/tcgame (when absolute) or
// ~/.local/share/tcgame; "" when there is no home folder.
std::string hostUserDataDirectory();
std::string hostBestPath();
// Host side: the entries of the current directory named like a data file of the game ("./NAME").
std::vector<std::string> hostDataFilesHere();
// Host side: the file a path leads to through its symbolic links ("" when they go round).
std::string hostFileBehindLinks(const std::string& path);
// Host side: reads a whole input file of the host (key script, settings) of at most limit bytes;
// a longer one is refused as too big to be kind ("a key script"). Refuses, without waiting, what
// is not a regular file (directory, FIFO, device). why says why it was refused.
bool hostReadRegularFile(const std::string& path, uint64_t limit, const char* kind, std::vector<uint8_t>& contents,
                         std::string& why);
// Host side: the user's home folder ("" when unknown); a new file written whole (temporary file,
// synced, then moved into place only while the name is free, its folders made as needed), which
// never replaces a file of the name: false with why when it was not written.
std::string hostHomeDirectory();
bool hostWriteNewFile(const std::string& path, const std::vector<uint8_t>& contents, std::string& why);
// Host side: a file written whole and put in place of the old one of the name, if any, in one
// step (temporary file, synced, renamed; folders made as needed): false with why when not written.
bool hostReplaceFile(const std::string& path, const std::vector<uint8_t>& contents, std::string& why);

// The data set built into the program: name and bytes of each file.
struct BuiltinFile {
  const char* name;
  const uint8_t* data;
  uint32_t size;
};
const BuiltinFile* builtinFiles(uint32_t* count);
// The built-in file of that name (any case), or nullptr; whatever TCGAME_BUILTIN says.
const BuiltinFile* builtinFileNamed(const std::string& name);
