/*
 * Picks the player's data folder from the environment, creates folders on request and reads small
 * files out of them, reporting failures as text instead of throwing filesystem errors.
 */
#include "platform/store/DataDir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files/RegularFile.h"

namespace platform {
namespace fs = std::filesystem;

std::string DefaultDataDir() {
    auto env = [](const char* name) {
        const char* value = std::getenv(name);
        // getenv gives null for an unset variable, which std::string must not be built from; unset
        // and empty then count the same.
        return std::string(value ? value : "");
    };
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (std::string xdg = env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        return (fs::path(xdg) / "sawdust").string();
    if (std::string home = env("HOME"); !home.empty())
        return (fs::path(home) / ".local/share/sawdust").string();
    return "./sawdust-data";
}

bool EnsureDirectory(const std::string& path, std::string* error) {
    std::error_code ec;
    // create_directories also returns false, with no error, when the folder already exists, so
    // only the is_directory check tells that success from a path naming something else.
    if (path.empty())
        ec = std::make_error_code(std::errc::invalid_argument);
    else if (!fs::create_directories(path, ec) && !ec && !fs::is_directory(path, ec))
        ec = std::make_error_code(std::errc::not_a_directory);
    if (!ec) return true;
    if (error) *error = "cannot create directory " + path + ": " + ec.message();
    return false;
}

std::optional<std::string> ReadDataFile(const std::string& folder, const std::string& name, std::string* error) {
    // Player files are small; anything past this is not one of ours.
    constexpr size_t kMaxSize = 1 << 20;
    const std::string path = (fs::path(folder) / name).string();
    std::string why;
    bool missing = false;
    std::optional<std::string> text = ReadRegularFile(path, kMaxSize, why, &missing);
    // A missing file leaves *error untouched, so callers should pass an empty string to tell
    // absent from unreadable.
    if (!text && !missing && error) *error = "cannot read " + path + ": " + why;
    return text;
}

} // namespace platform
