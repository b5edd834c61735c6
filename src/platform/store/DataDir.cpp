#include "platform/store/DataDir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

std::string DefaultDataDir() {
    auto env = [](const char* name) {
        const char* value = std::getenv(name);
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
    if (path.empty())
        ec = std::make_error_code(std::errc::invalid_argument);
    else if (!fs::create_directories(path, ec) && !ec && !fs::is_directory(path, ec))
        ec = std::make_error_code(std::errc::not_a_directory);
    if (!ec) return true;
    if (error) *error = "cannot create directory " + path + ": " + ec.message();
    return false;
}

} // namespace platform
