#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "engine/Files.h"

namespace platform {

// Every file the game or its tools open goes through here. A FIFO, a device or a folder where a
// file should be would block `open` for good (a FIFO without a writer) or read forever
// (/dev/zero), so the file is opened without blocking and checked before anything is read or
// written; such a thing is refused at once with a few words saying what it is.

// The whole text of a regular file of at most maxBytes, or nullopt with `error` ("cannot be
// read: no such file", "is a FIFO, not a regular file", "is larger than 1 MiB", ...).
// *missing, when given, tells a file that is not there from one that is there but unusable.
std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes, std::string& error,
                                           bool* missing = nullptr);

// ReadRegularFile as the game's engine::ReadFile.
engine::ReadFile RegularFileReader();

// Opens PATH for appending, creating it (mode 0644) when missing: a descriptor on a regular
// file, in blocking mode, or -1 with `error` ("is a FIFO, not a regular file", "Permission
// denied").
int OpenRegularFileForAppend(const std::string& path, std::string& error);

// For a library that opens the file by its name itself (SDL_mixer, librsvg): whether PATH is a
// regular file, checked as above (opened without blocking), else false with `error`. What
// stands there could still change before the library opens it; a file put in place by the
// game's own installer or cache does not.
bool CheckRegularFile(const std::string& path, std::string& error, bool* missing = nullptr);

// A few words for what is at PATH when it is not a regular file ("is a FIFO, not a regular
// file"); empty for a regular file or nothing at all.
std::string DescribeNotRegular(const std::string& path);

} // namespace platform
