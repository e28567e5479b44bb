// SPDX-License-Identifier: GPL-2.0-or-later
// The game in this process, set up the way the program sets itself up before the first mission,
// for the data kit's playtest and for tests: the machine headless on the virtual clock, the
// tables, the work buffers, the sprite banks and the font of the data set in the current directory.
#pragma once
#include <cstdint>
#include <string>

namespace tcdata {

// The program's start-up as far as play needs it (the built-in set is off). Returns an empty
// string when it worked, else the name of the file that was missing.
std::string setUpGameInProcess();

// What the program does from loading mission n up to its first frame: loadMission, the mission
// screen (which clears the tables, sets 20 ships and the scroll), the game's tune and the play
// screen. Then each playFrame, its keyBits set before it, is the program's frame with the keys
// that arrived before that frame began (in the program: during the previous frame's wait for the
// retrace, at the retrace its trace line names).
void startMissionInProcess(uint8_t n);

}  // namespace tcdata
