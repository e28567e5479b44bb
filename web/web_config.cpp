// SPDX-License-Identifier: GPL-2.0-or-later
// The browser build's settings: the environment only. The page is the browser's settings file: it
// passes its picture filter and the TCGAME_* values of its address into the run's environment
// (web/tcgame-page.js), and it maps the keyboard, its touch controls and controllers to the game's
// scan codes itself, with the player's bindings from its settings panel (by the desktop's key names
// and with its defaults), so the desktop's tcgame.toml has no part here.
#include "host/config.h"

bool loadSettings(EnvironmentLookup lookup, HostSettings& settings, Bindings& bindings, std::vector<std::string>& errors,
                  std::vector<std::string>&) {
  bindings = Bindings{};
  return readHostSettings(lookup, settings, errors);
}

// The page translates keys before they reach the run; there is nothing to bind in here.
void bindingsUse(const Bindings&) {}

// The page keeps no settings file.
void writeMissingSettingsFile(std::vector<std::string>&) {}

// Nor does it read one.
std::string configFilePath(EnvironmentLookup, const HostSettings&, std::vector<std::string>&) { return ""; }
