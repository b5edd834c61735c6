#pragma once

namespace sawdust {

// `sawdust --export-progress [--data-dir DIR]` prints the player's progress code;
// `sawdust --import-progress CODE [--data-dir DIR]` replaces the progress with the code's, only
// once the whole code is found sound (else exit 2, the reason on stderr, nothing changed).
// AsksForProgressTool: whether the command line asks for either; RunProgressTool runs it and
// returns the exit status.
bool AsksForProgressTool(int argc, char** argv);
int RunProgressTool(int argc, char** argv);

} // namespace sawdust
