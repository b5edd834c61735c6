#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace engine {

// How the game reads a whole file, given by the platform (only the platform calls the system):
// the text of PATH if it is a regular file of at most maxBytes, else nullopt with `error` saying
// why in a few words ("cannot be read: no such file", "is a FIFO, not a regular file", ...).
// It never waits on what stands in a file's place: a FIFO, a device or a folder is refused at
// once.
using ReadFile = std::function<std::optional<std::string>(const std::string& path, size_t maxBytes, std::string& error)>;

} // namespace engine
