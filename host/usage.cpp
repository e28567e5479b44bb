// SPDX-License-Identifier: GPL-2.0-or-later
// --help and --version.
#include "host/usage.h"

#include <cstdio>
#include <cstring>
#include <string>

#ifndef TCGAME_VERSION
// Answers a lone --help, -h or --version on standard output and leaves any other command line to
// the caller. The return value says whether the request was handled, and exitCode whether the text
// was written. The build may define the version; this is the fallback.
#define TCGAME_VERSION "unknown"
#endif

namespace {

// The program's name as it was started (tcgame or tcgame-endless), without its folder.
std::string programName(const char* argv0) {
  // argv[0] may be null or empty, and the usage text still needs a name.
  if (argv0 == nullptr || argv0[0] == '\0') return "tcgame";
  const char* slash = std::strrchr(argv0, '/');
  return slash != nullptr ? slash + 1 : argv0;
}

std::string usageText(const std::string& name) {
  // The name appears twice; the seven spaces on the next line match the width of "Usage: ".
  return "Usage: " + name + " [v | e]\n"
         "       " + name + " --help | --version\n"
         "\n"
         "The game's command line is at most one letter:\n"
         "  v   VGA / MCGA path: 256-colour title, fading mission palettes (the default)\n"
         "  e   EGA path: 16 fixed colours\n"
         "Anything else is refused with exit code 2.\n"
         "\n"
         "Keys: arrows steer, Space fires, Enter pauses, Esc quits, Alt+Enter full screen,\n"
         "F12 screenshot.\n"
         "\n"
         "Settings from the environment (they win over the settings file for one run):\n"
         "  TCGAME_SCALE=N                      window size at start, 1 to 16 times 320x200\n"
         "  TCGAME_FULLSCREEN=1                 start in full screen\n"
         "  TCGAME_FILTER=sharp|nearest|smooth  how the picture is enlarged\n"
         "  TCGAME_ASPECT=4:3|square            the picture's pixel shape\n"
         "  TCGAME_AUDIO=device|none|wav:FILE   where the sound goes\n"
         "  TCGAME_VIDEO=window|none            none: no window (headless)\n"
         "  TCGAME_BUILTIN=on|off               off: data files only from the current directory\n"
         "  TCGAME_CONFIG=FILE|none             another settings file, or none\n"
         "\n"
         "Settings file: ~/.config/tcgame/tcgame.toml ($XDG_CONFIG_HOME/tcgame/tcgame.toml when\n"
         "that is set), written with the defaults on the first run in a window.\n"
         "Data files in the current directory are played instead of the built-in free data set.\n"
         "\n"
         "Everything else: man tcgame\n";
}

}  // namespace

bool hostAnswersInformationRequest(int argc, char** argv, int& exitCode) {
  // Exactly one argument is required, so argv[1] exists below; on false, exitCode is left unset.
  if (argc != 2) return false;
  const std::string option = argv[1];
  std::string text;
  if (option == "--help" || option == "-h") text = usageText(programName(argv[0]));
  else if (option == "--version") text = programName(argv[0]) + " " TCGAME_VERSION "\n";
  else return false;
  // fputs may only fill the buffer, so a full disk can first show at the flush; both must succeed.
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  exitCode = written ? 0 : 1;
  return true;
}
