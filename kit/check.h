// SPDX-License-Identifier: GPL-2.0-or-later
// `tcdata check`: checks a data set against the rules the game relies on, and `tcdata embed`:
// writes a data set as a C++ source for the program.
#pragma once
#include <map>
#include <ostream>
#include <string>

#include "kit/common.h"
#include "kit/formats.h"

namespace tcdata {

// Sprite numbers the game draws from ships.spr (besides the star, the last sprite), with whether
// it draws them only as silhouettes (which allows 7-byte widths).
std::map<int, bool> requiredShipSprites();

// The files of dir by lower-case name (the game matches names without regard to case).
std::map<std::string, std::string> listDataFiles(const std::string& dir);

Issues checkDataSet(const std::string& dir);
// Mission rules that need no other file: links and cells of multi-cell targets, shot kinds,
// enemy kinds, scripts.
void checkMissionRules(const Mission& mission, const std::string& name, Issues& issues);

// Writes OUT.cpp defining builtinFiles() with every regular file of dir.
void embedDataSet(const std::string& dir, const std::string& outCpp);

}  // namespace tcdata
