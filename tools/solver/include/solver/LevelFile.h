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

// source names the text in messages (usually its path).
Level ParseLevel(std::string_view json, const std::string& source);
Level LoadLevel(const std::filesystem::path& path);

// The file text: one field per line, arrays kept on one line each.
std::string FormatLevel(const Level& level);
void SaveLevel(const Level& level, const std::filesystem::path& path);

} // namespace sawdust::solver
