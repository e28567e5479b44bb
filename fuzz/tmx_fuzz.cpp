// SPDX-License-Identifier: GPL-2.0-or-later
// Tiled maps, the data kit's reader (tcdata map import, tcdata build): the input as the text of a
// .tmx file. It either reads as a mission, which then exports and reads back to the same mission
// file, or fails with an error that names the map; it never crashes, hangs or reads outside the
// text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "kit/tmx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tcdata::Issues warnings;
  try {
    const tcdata::Mission m = tcdata::tmxToMission(text, "fuzz.tmx", -1, warnings);
    const tcdata::Bytes file = tcdata::writeMission(m);
    const std::string again = tcdata::missionToTmx(m, 255, {}, "fuzz-blocks.png");
    fuzzCheck(tcdata::writeMission(tcdata::tmxToMission(again, "again.tmx", -1, warnings)) == file,
              "a map that reads exports and reads back to the same mission file");
  } catch (const tcdata::Error& e) {
    fuzzCheck(std::string(e.what()).rfind("fuzz.tmx", 0) == 0, "every error names the map");
  }
  return 0;
}
