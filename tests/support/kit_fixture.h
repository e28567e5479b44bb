// SPDX-License-Identifier: GPL-2.0-or-later
// Fixtures of the data kit's tests, made by code: a temporary directory, a complete and sound
// data set built with the kit's writers, the sources of a small data set, and running programs.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "kit/formats.h"
#include "kit/png_io.h"
#include "tests/support/program_run.h"

namespace kitfixture {

using ::TempDir;

// A sprite of w bytes x h rows whose pixels come from f(c, r): -1 transparent, else 0..15.
tcdata::Sprite makeSprite(int widthBytes, int height, const std::function<int(int, int)>& f);
int patternPixel(int c, int r);

using FileSet = std::map<std::string, tcdata::Bytes>;
// Every file of a data set that follows every rule the game relies on.
FileSet soundDataSet();
tcdata::Mission soundMission(int n);
void writeFileSet(const FileSet& files, const std::string& dir);

// Writes the sources of a small complete data set (PNG sheets, missions as text, cfg, demo) into
// dir, in the layout of data/.
void writeSources(const std::string& dir);

struct RunResult {
  int exitCode;
  std::string output;  // stdout and stderr together
};
RunResult run(const std::string& commandLine);

}  // namespace kitfixture
