#pragma once
#include <string>

#include "board/LevelData.h"

// The level pack's files, read through the platform (platform/files/RegularFile.h): a FIFO,
// a device or a folder where a level file should be is refused with one message, never
// waited on.

// One level file. Never throws: a bad file yields one message naming the file and the fault.
LevelLoad LoadLevelFile(const std::string& path);

// Every *.json of a folder in file-name order. Each level's `Level` must be its place in the
// list and its `hard` flag must match the list, or the marks and thumbnails would go astray.
LevelListLoad LoadLevelList(const std::string& folder, bool hard);

// assets/levels/normal and assets/levels/hard.
LevelLists LoadLevelLists(const std::string& levelsFolder);
