// Data files: looked up by name without regard to case, first in the current directory, then
// (unless TCGAME_BUILTIN=off) in the free data set built into the program. "best" is kept in the
// current directory when it holds a "blocks.spr", else in $XDG_DATA_HOME/tcgame/; a player who has
// no "best" there yet gets the par times of the built-in set.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file; false when no file of that name exists in either place.
bool hostReadDataFile(const std::string& name, std::vector<uint8_t>& contents);
// Replaces a file that the game writes ("best") atomically: temporary file, then rename.
// Returns false (and leaves any old file whole) when it cannot be written.
bool hostWriteDataFile(const std::string& name, const std::vector<uint8_t>& contents);
// Which data set runs, for the console: "free data set", "data files in <dir>", or a mix.
std::string hostDataSetDescription();

// Host side: the directory where "best" is read and written (see above).
std::string hostBestDirectory();

// The data set built into the program: name and bytes of each file.
struct BuiltinFile {
  const char* name;
  const uint8_t* data;
  uint32_t size;
};
const BuiltinFile* builtinFiles(uint32_t* count);
