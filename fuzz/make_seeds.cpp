// SPDX-License-Identifier: GPL-2.0-or-later
// tcgame-fuzz-seeds DATASET OUT: the seed corpus of every fuzz target, made from the built data
// set: its files as they are, each picture once more with a raw BODY, a best-times file, a few
// key scripts and settings files, three missions as Tiled maps, the dictionary of chunk tags the
// picture and mission loaders search for and that of a Tiled map's words.
// Writes OUT/<target>/<seed>, OUT/chunks.dict and OUT/tmx.dict.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/common.h"
#include "kit/formats.h"
#include "kit/tmx.h"

namespace {

namespace fs = std::filesystem;
using tcdata::Bytes;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

void put(const fs::path& out, const std::string& target, const std::string& seed, const Bytes& bytes) {
  fs::create_directories(out / target);
  tcdata::writeFile((out / target / seed).string(), bytes);
}

void copySeed(const fs::path& dataset, const fs::path& out, const std::string& target, const std::string& file) {
  put(out, target, file, tcdata::readFile((dataset / file).string()));
}

// The picture again with its BODY raw (BMHD compression 0), as common tools write it.
void rawPictureSeed(const fs::path& dataset, const fs::path& out, const std::string& file) {
  tcdata::Issues issues;
  const tcdata::Picture picture = tcdata::readPicture(tcdata::readFile((dataset / file).string()), file, issues);
  issues.throwIfErrors();
  put(out, "picture", "raw-" + file, tcdata::writePicture(picture, false));
}

// A mission of the set as a Tiled map (the tile names are not in the built set).
void tmxSeed(const fs::path& dataset, const fs::path& out, int n) {
  tcdata::Issues issues;
  const std::string name = "mapl" + std::to_string(n);
  const tcdata::Mission m = tcdata::readMission(tcdata::readFile((dataset / name).string()), name, issues);
  const tcdata::SpriteBank blocks =
      tcdata::readSpriteBank(tcdata::readFile((dataset / "blocks.spr").string()), "blocks.spr", issues);
  issues.throwIfErrors();
  put(out, "tmx", name + ".tmx",
      bytesOf(tcdata::missionToTmx(m, static_cast<int>(blocks.sprites.size()), {}, name + "-blocks.png")));
}

// The words of a Tiled map and of the script language, as libFuzzer's dictionary entries.
void tmxDictionary(const fs::path& out) {
  std::string entries;
  for (const char* word : {"<object ", "</object>", "<property ", "<properties>", "</properties>", "<point/>",
                           "type=\"target\"", "type=\"gun\"", "type=\"hangar\"", "type=\"int\"", "type=\"bool\"",
                           "name=\"script\"", "name=\"cells\"", "name=\"cell-hp\"", "name=\"linked\"", "value=\"",
                           "width=\"", "height=\"", "x=\"", "y=\"", "<tileset ", "<layer ", "<data encoding=\"csv\">",
                           "<objectgroup ", "move ", "jump ", "fire ", "turn cw ", "byte ", "hold", "stop", "&#10;"}) {
    entries += '"';
    for (const char* c = word; *c; ++c) entries += *c == '"' ? std::string("\\\"") : std::string(1, *c);
    entries += "\"\n";
  }
  tcdata::writeFile((out / "tmx.dict").string(), bytesOf(entries));
}

// Save states: a patch list into a real state (state_file_fuzz.cpp makes the file), and the
// start of a file as the program writes it.
void stateFileSeeds(const fs::path& out) {
  put(out, "state_file", "patches", bytesOf(std::string("P\x10\x00\x00\x00\x07\x00\x01\x00\x00\x01", 11)));
  put(out, "state_file", "file-start", bytesOf(std::string("TCGSTATE\x01\x00\x00\x00\x05\x00" "1.0.0", 19)));
}

void keyScriptSeeds(const fs::path& out) {
  put(out, "key_script", "fly-and-fire",
      bytesOf("# fly up, fire, turn\n5 +up\n9 +space\n12 -space\n20 +left\n26 -left\n30 -up\n"));
  put(out, "key_script", "grey-keys", bytesOf("1 +grey-up\n3 -grey-up\n4 +grey-right\n4 -grey-right\n8 +grey-enter\n"
                                              "9 -GREY-ENTER\r\n"));
  put(out, "key_script", "scan-codes", bytesOf("2 +0x1e\n3 -0x1E\n7 +0x2a\n7 +0x01\n8 -esc\n10 +enter\n11 -0x9c\n"));
}

// A settings file with every section, comments, lists over lines and a slip or two.
void settingsFileSeeds(const fs::path& out) {
  put(out, "settings_file", "every-section",
      bytesOf("# mine\n[window]\nscale = 4          # bigger\nfullscreen = false\nfilter = \"smooth\"\n"
              "aspect = \"square\"\nvsync = true\n\n[sound]\nvolume = 60\ndevice = \"default\"\nlatency_ms = 40\n\n"
              "[keys]\nup = [\"W\", \"Keypad 8\"]\ndown = [\"S\"]\nleft = [\"A\"]\nright = [\"D\"]\n"
              "fire = [\n  \"Left Ctrl\",\n  \"X\",\n]\npause = [\"Return\"]\nquit = [\"Escape\"]\n\n"
              "[controller]\ndead_zone = 30\nup = [\"dpup\", \"-lefty\"]\nfire = [\"a\", \"righttrigger\"]\n"
              "quit = [\"back\"]\n"));
  put(out, "settings_file", "slips",
      bytesOf("[window]\nscale = = 2\nvsync = \"no\"\n[windw]\nx = 1\n[keys]\nfire = [\"Spcae\", 3]\n"
              "[controller]\nleft = [\"lefty\"]\ndead_zone = 100\n"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DATASET OUT\n", argv[0]);
    return 2;
  }
  const fs::path dataset = argv[1], out = argv[2];
  try {
    copySeed(dataset, out, "sprite_bank", "blocks.spr");
    copySeed(dataset, out, "sprite_bank", "ships.spr");
    copySeed(dataset, out, "font", "vantr.fnt");
    for (const char* picture : {"back.vzk", "final.vzk", "intro.vzk"}) {
      copySeed(dataset, out, "picture", picture);
      rawPictureSeed(dataset, out, picture);
    }
    copySeed(dataset, out, "title_picture", "intro.pak");
    copySeed(dataset, out, "title_palette", "intro.dac");
    for (int n = 1; n <= 10; ++n) copySeed(dataset, out, "mission", "mapl" + std::to_string(n));
    for (int n : {1, 5, 10}) tmxSeed(dataset, out, n);
    copySeed(dataset, out, "cfg", "cfg");
    copySeed(dataset, out, "demo", "demo");
    put(out, "best", "times", tcdata::writeBest({412, 0, 950, 1200, 65535, 3, 0, 700, 1, 30000}));
    keyScriptSeeds(out);
    stateFileSeeds(out);
    settingsFileSeeds(out);
    tcdata::writeFile((out / "chunks.dict").string(),
                      bytesOf("\"FORM\"\n\"ILBM\"\n\"BMHD\"\n\"CMAP\"\n\"BODY\"\n"));
    tmxDictionary(out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tcgame-fuzz-seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
