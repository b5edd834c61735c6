#pragma once
#include <string>

namespace platform {

// The folder the game's assets (levels, art) are read from. An installed game keeps them
// beside its program, in <prefix>/share/sawdust for <prefix>/bin/sawdust; a game run from its
// build folder has none there and reads the source tree's assets/ instead. Worked out once.
const std::string& AssetDir();

// The rule above for a given program path; "" when nothing is installed beside it.
std::string InstalledAssetDir(const std::string& program);

} // namespace platform
