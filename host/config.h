// SPDX-License-Identifier: GPL-2.0-or-later
// The player's settings file, tcgame.toml: window, sound, keys and controller in one TOML file in
// $XDG_CONFIG_HOME/tcgame/ (~/.config/tcgame/ when that is unset). It is written with every
// setting at its default and a comment on each when it does not exist, and never over an
// existing file. A TCGAME_* variable of the environment wins over the file, the file over the
// defaults. Headless runs read no file unless TCGAME_CONFIG=FILE names one; TCGAME_CONFIG=none
// reads none. A bad setting is said as "FILE:LINE: what is wrong" and keeps its default.
#pragma once
#include <string>
#include <vector>

#include "desktop/bindings.h"
#include "host/settings.h"

// The file a run reads, or "" when it reads none; "" with a note when there is no home folder to
// hold the default one.
std::string configFilePath(EnvironmentLookup lookup, const HostSettings& fromEnvironment, std::vector<std::string>& notes);

// The file as it is written on first run: every setting at its default, a comment on each.
std::string defaultConfigText();

// Reads the text of a settings file (named `file` in the messages) onto settings and bindings.
// Each problem adds a line "FILE:LINE: what is wrong" to notes and leaves its setting as it was;
// past the twentieth, one line says how many more there are.
void applyConfigText(const std::string& text, const std::string& file, HostSettings& settings, Bindings& bindings,
                     std::vector<std::string>& notes);

// The settings of a run: the defaults, the file over them (a missing one is written later),
// the environment over both. False only when the environment holds a value that cannot be used
// (errors says which; TCGAME_CONFIG naming a folder is one); problems with the file go to notes
// and never stop the run.
bool loadSettings(EnvironmentLookup lookup, HostSettings& settings, Bindings& bindings, std::vector<std::string>& errors,
                  std::vector<std::string>& notes);

// Writes the default settings file that loadSettings found missing, if any; called when the game
// first enters a graphics mode, so that a refused command line leaves nothing behind.
void writeMissingSettingsFile(std::vector<std::string>& notes);
