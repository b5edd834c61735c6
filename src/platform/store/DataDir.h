#pragma once
#include <optional>
#include <string>

namespace platform {

// Where the game keeps the player's files when no --data-dir is given:
// $XDG_DATA_HOME/sawdust, else $HOME/.local/share/sawdust, else ./sawdust-data.
std::string DefaultDataDir();

// Creates the directory and its missing parents. Returns false, with a readable reason in
// *error when given, if it cannot be created or the path names something else.
bool EnsureDirectory(const std::string& path, std::string* error);

// The text of a file the player or a tester may put in the data folder (ads.json, ...). Nullopt
// when there is none; when one is there but cannot be read, nullopt with *error saying why.
std::optional<std::string> ReadDataFile(const std::string& folder, const std::string& name, std::string* error);

} // namespace platform
