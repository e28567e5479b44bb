// SPDX-License-Identifier: GPL-2.0-or-later
// tcdata: builds, shows, checks and embeds the data files of the game.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "kit/build.h"
#include "kit/check.h"
#include "kit/contrast.h"
#include "kit/playtest.h"
#include "kit/show.h"
#include "kit/tmx.h"

namespace {

// Turns one command line into one call of the kit's library and hands the outcome back as the exit
// code. main takes the first argument as the command; each branch checks the number and form of
// its own arguments before it calls the library, so a badly formed line starts no work. Commands
// with more to parse or print go through helpers that receive the same argument list, command word
// included, so their operands start at index 1. A wrong command line ends in usage with code 2, an
// exception in main's handlers with code 1, and otherwise the command's own result is returned.
const char* const kHelp =
    "tcdata: the data kit of tcgame\n"
    "\n"
    "  tcdata build [--allow-missing] SRC OUT\n"
    "                                 compile the sources in SRC (the layout of data/) into a data set in OUT;\n"
    "                                 OUT changes only when every file was built (--allow-missing: a file\n"
    "                                 whose source is absent is left out instead of failing the build, an\n"
    "                                 old one in OUT kept); a \"best\" in OUT is kept, par times go only\n"
    "                                 where there is none; a mission is read from its Tiled map\n"
    "                                 missions/maplN.tmx where there is one, else from missions/maplN.txt\n"
    "  tcdata show FILE [--ega] [-o OUT.png]\n"
    "                                 render a data file as PNG (default FILE.png): sprite banks, the font,\n"
    "                                 pictures, intro.pak, intro.dac and missions (drawn with the blocks.spr\n"
    "                                 beside them); cfg, demo and best are printed as text. --ega: a sprite\n"
    "                                 bank, picture or mission in the colours of the EGA path\n"
    "  tcdata check DIR               check a data set against the rules the game relies on; exit code 0\n"
    "                                 only when it is sound\n"
    "  tcdata embed DIR OUT.cpp       write every file of DIR into a C++ source for the program\n"
    "  tcdata playtest DIR [MISSION...] [--pilot person|expert] [--seeds N] [--keys FILE]\n"
    "                 [--demo SECONDS] [--par FILE]\n"
    "                                 play the missions of the data set in DIR (default: all) in the game's\n"
    "                                 own code, headless, and print a table: runs won, frames, time points,\n"
    "                                 ships lost (median and worst; to shots, to rams), credits taken,\n"
    "                                 enemy shots and enemies on the screen, bonuses, the contrast of shots\n"
    "                                 and enemies against the ground (VGA/EGA); then the whole game as cfg\n"
    "                                 sets it. The pilot plays as a person: it reacts after about 12\n"
    "                                 frames, decides every 8 to 10, overshoots and corrects, dodges what\n"
    "                                 comes near; N seeds (default 5) play N games a mission. --pilot\n"
    "                                 expert: the sharper pilot, one game. --keys writes the keys of one\n"
    "                                 mission (the first seed's), a byte a frame; --demo plays it as the\n"
    "                                 demo game, for at most SECONDS; --par writes par times (best.txt)\n"
    "                                 from the median times of all ten. Exit code 0 when every run was won\n"
    "  tcdata icon SHIPS SIZE OUT.png draw the ship of the sprite bank SHIPS (ships.spr) as a SIZE x SIZE\n"
    "                                 icon (1..1024 pixels) in the colours of the mapl1 beside it\n"
    "  tcdata map export MISSION OUT_DIR [--names BLOCKS.txt]\n"
    "                                 write the mission file MISSION as a Tiled map OUT_DIR/NAME.tmx with its\n"
    "                                 tileset OUT_DIR/NAME-blocks.png (the blocks.spr beside MISSION in the\n"
    "                                 mission's colours; --names: the tile names of a blocks.txt)\n"
    "  tcdata map import MAP.tmx OUT  write the Tiled map MAP.tmx back as the mission file OUT, its blocks\n"
    "                                 those of the blocks.spr beside OUT where there is one (OUT changes only\n"
    "                                 when the map is sound)\n"
    "  tcdata --help                  this text\n"
    "\n"
    "The source formats are described in data/README.md.\n";

// Returns the code as well as printing, so a caller can reject its arguments with a single return
// statement. Code 2 keeps a wrong command line apart from 1, a command that ran and failed. The
// text goes to the error stream, so redirected output stays free of it.
int usage(const std::string& why) {
  std::cerr << "tcdata: " << why << "\n\n" << kHelp;
  return 2;
}

// Prints whatever the issues hold before the verdict, but only errors decide the exit code: a data
// set with remarks that are not errors still ends with 0.
int check(const std::string& dir) {
  const tcdata::Issues issues = tcdata::checkDataSet(dir);
  std::cout << issues.text();
  if (issues.hasErrors()) {
    std::cout << "tcdata check: " << issues.errorCount() << " problem(s) in " << dir << "\n";
    return 1;
  }
  std::cout << "tcdata check: " << dir << " is sound\n";
  return 0;
}

// Counts include the word "map" itself: a plain export is map, export, MISSION, OUT_DIR, which
// makes 4, and --names with its file makes 6.
int mapCommand(const std::vector<std::string>& args) {
  // Left empty when nothing follows "map", so that neither comparison matches and the call ends in
  // the usage message.
  const std::string what = args.size() > 1 ? args[1] : "";
  // The size is tested before args[4] is read. Five arguments, such as --names without its file,
  // match neither size and are refused.
  if (what == "export" && (args.size() == 4 || (args.size() == 6 && args[4] == "--names"))) {
    return tcdata::exportMissionMap(args[2], args[3], args.size() == 6 ? args[5] : "", std::cerr);
  }
  if (what == "import" && args.size() == 4) return tcdata::importMissionMap(args[2], args[3], std::cerr);
  return usage("map needs 'export MISSION OUT_DIR [--names BLOCKS.txt]' or 'import MAP.tmx OUT'");
}

// A whole number lo..hi, or -1 when the text is not one.
int wholeNumber(const std::string& text, int lo, int hi) {
  // Digits alone rule out signs, spaces and fractions, and the limit of four characters keeps
  // std::stoi from overflowing. Leading zeros count towards it: "0005" is 5, "00005" is refused.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int v = std::stoi(text);
  // -1 can stand for failure only while lo is not negative; the callers here all pass 1.
  return v >= lo && v <= hi ? v : -1;
}

// SIZE of `tcdata icon`: whole pixels 1..1024, or 0 when the text is not one.
int iconSize(const std::string& text) { return std::max(0, wholeNumber(text, 1, 1024)); }

// Options and mission numbers may come in any order after DIR. A repeated option overwrites the
// earlier value, while repeated missions are all kept, in the order given.
int playtestCommand(const std::vector<std::string>& args) {
  if (args.size() < 2) return usage("playtest needs DIR");
  std::vector<int> missions;
  tcdata::PlaytestFiles files;
  tcdata::PlaytestOptions options;
  // Remembers that the option was present, since the value in options.seeds cannot tell a default
  // from the same number typed by the user.
  bool seedsGiven = false;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool takesValue = a == "--keys" || a == "--par" || a == "--demo" || a == "--pilot" || a == "--seeds";
    // One test for all options with a value, which is what keeps each args[++i] below in range.
    if (takesValue && i + 1 >= args.size()) return usage(a + " needs a value");
    if (a == "--keys" || a == "--par") {
      (a == "--keys" ? files.keys : files.par) = args[++i];
    } else if (a == "--demo") {
      options.demoSeconds = wholeNumber(args[++i], 1, 9999);
      // i has already moved on to the value, so args[i] quotes what the user typed, not the
      // option.
      if (options.demoSeconds < 0) return usage("--demo needs a number of seconds, not '" + args[i] + "'");
    } else if (a == "--seeds") {
      options.seeds = wholeNumber(args[++i], 1, 99);
      if (options.seeds < 0) return usage("--seeds needs a number of runs 1..99, not '" + args[i] + "'");
      seedsGiven = true;
    } else if (a == "--pilot") {
      const std::string& v = args[++i];
      if (v != "person" && v != "expert") return usage("--pilot is person or expert, not '" + v + "'");
      options.pilot = v == "expert" ? tcdata::PilotKind::expert : tcdata::PilotKind::person;
    } else {
      // Whatever is not a known option lands here, so a misspelt one such as "--seed" is reported
      // as a bad mission number.
      const int n = wholeNumber(a, 1, 10);
      if (n < 0) return usage("a mission is a number 1..10, not '" + a + "'");
      missions.push_back(n);
    }
  }
  // Tested after the loop because --pilot may come before or after --seeds.
  if (seedsGiven && options.pilot == tcdata::PilotKind::expert)
    return usage("--seeds is for the person-like pilot; the expert plays one game");
  return tcdata::playtest(args[1], missions, files, options, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage("no command");
  const std::string& cmd = args[0];
  try {
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
      std::cout << kHelp;
      return 0;
    }
    if (cmd == "build") {
      // The flag is recognised only directly after "build" and with both folders behind it.
      const bool allowMissing = args.size() == 4 && args[1] == "--allow-missing";
      if (args.size() != (allowMissing ? 4u : 3u)) return usage("build needs [--allow-missing] SRC and OUT");
      // Counting from the end finds SRC and OUT with or without the flag: indexes 2 and 3 of four
      // arguments, 1 and 2 of three.
      return tcdata::buildDataSet(args[args.size() - 2], args[args.size() - 1], std::cerr, allowMissing);
    }
    if (cmd == "show") {
      // A copy, since args is const and --ega is cut out to let it stand anywhere: "a.spr --ega -o
      // b.png" becomes a.spr, -o, b.png, which the size test below expects.
      std::vector<std::string> rest(args.begin() + 1, args.end());
      const auto ega = std::find(rest.begin(), rest.end(), "--ega");
      // Must be worked out before the erase, which invalidates the iterator.
      const bool inEga = ega != rest.end();
      if (inEga) rest.erase(ega);
      std::string out;
      if (rest.size() == 3 && rest[1] == "-o") {
        out = rest[2];
      } else if (rest.size() != 1) {
        return usage("show needs FILE [--ega] [-o OUT.png]");
      }
      // Held in a local because showFile gets a pointer to it; a null pointer says that --ega was
      // not given.
      const std::array<tcdata::Rgb, 16> egaColours = tcdata::egaColours();
      return tcdata::showFile(rest[0], out, std::cout, std::cerr, inEga ? &egaColours : nullptr);
    }
    if (cmd == "check") {
      if (args.size() != 2) return usage("check needs DIR");
      return check(args[1]);
    }
    if (cmd == "icon") {
      if (args.size() != 4) return usage("icon needs SHIPS, SIZE and OUT.png");
      const int size = iconSize(args[2]);
      // 0 lies outside the accepted sizes, so it can mark every refused text, "0" included.
      if (size == 0) return usage("icon SIZE must be a whole number of pixels from 1 to 1024, not \"" + args[2] + "\"");
      return tcdata::writeIcon(args[1], size, args[3], std::cerr);
    }
    if (cmd == "embed") {
      if (args.size() != 3) return usage("embed needs DIR and OUT.cpp");
      // Gives no result that is looked at here, so only an exception can turn this command's exit
      // code into a failure.
      tcdata::embedDataSet(args[1], args[2]);
      return 0;
    }
    if (cmd == "playtest") return playtestCommand(args);
    if (cmd == "map") return mapCommand(args);
  } catch (const tcdata::Error& e) {
    // No help text here: the command line was accepted and the work itself failed, for example
    // when no staging folder could be made beside OUT.
    std::cerr << "tcdata: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "tcdata: " << e.what() << "\n";
    return 1;
  }
  // Reached only when no command matched, since every branch above returns.
  return usage("unknown command '" + cmd + "'");
}
