// Reading the host settings (TCGAME_*) from the environment into HostSettings, with a clear
// message naming the variable for every value that cannot be used.
#pragma once
#include <string>
#include <vector>

#include "host/host.h"

// lookup returns a variable's value or nullptr when unset; an empty value counts as unset.
using EnvironmentLookup = const char* (*)(const char* name);

// Fills settings from the environment; false when a value is invalid (errors says which).
bool readHostSettings(EnvironmentLookup lookup, HostSettings& settings, std::vector<std::string>& errors);
// The same over `base` instead of the defaults: what a variable leaves unset keeps base's value
// (the settings file's, under the environment).
bool readHostSettingsOver(EnvironmentLookup lookup, const HostSettings& base, HostSettings& settings,
                          std::vector<std::string>& errors);
// TCGAME_CAPTURE_AT: a comma list of retrace numbers; false when it is not one.
bool parseRetraceList(const std::string& text, std::vector<uint64_t>& retraces);
