#pragma once

#include <string>

namespace tonvale {

// Where the desktop app keeps its settings: $XDG_CONFIG_HOME/tonvale/settings.json,
// or ~/.config/tonvale/settings.json when that variable is unset, empty or not an
// absolute path (as the XDG base directory rules say). The home folder is $HOME,
// else the user's entry in the password database. Empty when there is no home.
std::string settingsPathFrom(const char* xdgConfigHome, const char* home);
// The same for this process's environment.
// main thread
std::string defaultSettingsPath();

}  // namespace tonvale
