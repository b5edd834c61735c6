#pragma once
// Level files (assets/levels/FORMAT.md): reading with field-by-field checks, and writing.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "solver/Model.h"

namespace sawdust::solver {

// A level file that cannot be used; names the file and the field at fault.
class LevelError : public std::runtime_error {
public:
    LevelError(std::string file, std::string field, const std::string& problem);
    const std::string& File() const { return m_File; }
    const std::string& Field() const { return m_Field; }

private:
    std::string m_File;
    std::string m_Field;
};

// Level files and level sources are small; anything bigger is not one.
inline constexpr size_t kMaxInputBytes = size_t{1} << 20;

// The whole text of a regular file of at most kMaxInputBytes. Throws LevelError for anything
// else (missing, a folder, a pipe or device, too big, unreadable), so that nothing blocks on a
// FIFO or reads /dev/zero for ever.
std::string ReadInputFile(const std::filesystem::path& path);

bool IsValidUtf8(std::string_view text);

// source names the text in messages (usually its path).
Level ParseLevel(std::string_view json, const std::string& source);
Level LoadLevel(const std::filesystem::path& path);

// The file text: one field per line, arrays kept on one line each.
std::string FormatLevel(const Level& level);
void SaveLevel(const Level& level, const std::filesystem::path& path);

// Writes the text under a temporary name beside the target and renames it over the target
// only once it is complete, so a failure leaves an existing file as it was. Throws
// std::runtime_error naming the file.
void WriteFileReplacing(const std::filesystem::path& path, std::string_view text);

} // namespace sawdust::solver
