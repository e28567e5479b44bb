// tcdata: builds, shows, checks and embeds the data files of the game.
#include <iostream>
#include <string>
#include <vector>

#include "kit/build.h"
#include "kit/check.h"
#include "kit/playtest.h"
#include "kit/show.h"

namespace {

const char* const kHelp =
    "tcdata: the data kit of tcgame\n"
    "\n"
    "  tcdata build [--allow-missing] SRC OUT\n"
    "                                 compile the sources in SRC (the layout of data/) into a data set in OUT;\n"
    "                                 OUT changes only when every file was built (--allow-missing: a file\n"
    "                                 whose source is absent is left out instead of failing the build, an\n"
    "                                 old one in OUT kept); a \"best\" in OUT is kept, par times go only\n"
    "                                 where there is none\n"
    "  tcdata show FILE [-o OUT.png]  render a data file as PNG (default FILE.png): sprite banks, the font,\n"
    "                                 pictures, intro.pak, intro.dac and missions (drawn with the blocks.spr\n"
    "                                 beside them); cfg, demo and best are printed as text\n"
    "  tcdata check DIR               check a data set against the rules the game relies on; exit code 0\n"
    "                                 only when it is sound\n"
    "  tcdata embed DIR OUT.cpp       write every file of DIR into a C++ source for the program\n"
    "  tcdata playtest DIR [MISSION...] [--keys FILE] [--demo SECONDS] [--par FILE]\n"
    "                                 play the missions of the data set in DIR (default: all) with the\n"
    "                                 reference pilot, in the game's own code, headless, and print a table:\n"
    "                                 won, frames, time points, ships lost (to shots, to rams), credits\n"
    "                                 taken, enemy shots and enemies on the screen (average/peak), bonuses\n"
    "                                 dropped and taken; then the whole game as cfg sets it. The pilot sees\n"
    "                                 only the screen, reacts after 12 frames, dodges, aims; the same set\n"
    "                                 gives the same table. --keys writes the keys of one mission, a byte a\n"
    "                                 frame; --demo plays it as the demo game, for at most SECONDS; --par\n"
    "                                 writes par times (best.txt) from the pilot's times of all ten.\n"
    "                                 Exit code 0 when every mission was won\n"
    "  tcdata icon SHIPS SIZE OUT.png draw the ship of the sprite bank SHIPS (ships.spr) as a SIZE x SIZE\n"
    "                                 icon (1..1024 pixels) in the colours of the mapl1 beside it\n"
    "  tcdata --help                  this text\n"
    "\n"
    "The source formats are described in data/README.md.\n";

int usage(const std::string& why) {
  std::cerr << "tcdata: " << why << "\n\n" << kHelp;
  return 2;
}

// SIZE of `tcdata icon`: whole pixels 1..1024, or 0 when the text is not one.
int iconSize(const std::string& text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const int size = std::stoi(text);
  return size <= 1024 ? size : 0;
}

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

int playtestCommand(const std::vector<std::string>& args) {
  if (args.size() < 2) return usage("playtest needs DIR");
  std::vector<int> missions;
  tcdata::PlaytestFiles files;
  int demoSeconds = 0;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--keys" || a == "--par" || a == "--demo") && i + 1 < args.size()) {
      if (a == "--keys" || a == "--par") {
        (a == "--keys" ? files.keys : files.par) = args[++i];
        continue;
      }
      const std::string& v = args[++i];
      if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || v.size() > 4 || std::stoi(v) < 1)
        return usage("--demo needs a number of seconds, not '" + v + "'");
      demoSeconds = std::stoi(v);
      continue;
    }
    if (a.empty() || a.find_first_not_of("0123456789") != std::string::npos || a.size() > 2 ||
        std::stoi(a) < 1 || std::stoi(a) > 10)
      return usage("a mission is a number 1..10, not '" + a + "'");
    missions.push_back(std::stoi(a));
  }
  return tcdata::playtest(args[1], missions, files, demoSeconds, std::cout);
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
      const bool allowMissing = args.size() == 4 && args[1] == "--allow-missing";
      if (args.size() != (allowMissing ? 4u : 3u)) return usage("build needs [--allow-missing] SRC and OUT");
      return tcdata::buildDataSet(args[args.size() - 2], args[args.size() - 1], std::cerr, allowMissing);
    }
    if (cmd == "show") {
      std::string out;
      if (args.size() == 4 && args[2] == "-o") {
        out = args[3];
      } else if (args.size() != 2) {
        return usage("show needs FILE [-o OUT.png]");
      }
      return tcdata::showFile(args[1], out, std::cout, std::cerr);
    }
    if (cmd == "check") {
      if (args.size() != 2) return usage("check needs DIR");
      return check(args[1]);
    }
    if (cmd == "icon") {
      if (args.size() != 4) return usage("icon needs SHIPS, SIZE and OUT.png");
      const int size = iconSize(args[2]);
      if (size == 0) return usage("icon SIZE must be a whole number of pixels from 1 to 1024, not \"" + args[2] + "\"");
      return tcdata::writeIcon(args[1], size, args[3], std::cerr);
    }
    if (cmd == "embed") {
      if (args.size() != 3) return usage("embed needs DIR and OUT.cpp");
      tcdata::embedDataSet(args[1], args[2]);
      return 0;
    }
    if (cmd == "playtest") return playtestCommand(args);
  } catch (const tcdata::Error& e) {
    std::cerr << "tcdata: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "tcdata: " << e.what() << "\n";
    return 1;
  }
  return usage("unknown command '" + cmd + "'");
}
