#pragma once
#include <string>

namespace platform {

// Where the game keeps the player's files when no --data-dir is given:
// $XDG_DATA_HOME/sawdust, else $HOME/.local/share/sawdust, else ./sawdust-data.
std::string DefaultDataDir();

// Creates the directory and its missing parents. Returns false, with a readable reason in
// *error when given, if it cannot be created or the path names something else.
bool EnsureDirectory(const std::string& path, std::string* error);

} // namespace platform
