/*
 * Picks the folder for the player's files, makes sure a folder exists, and reads small optional
 * files from it. The functions share no state; callers pass the folder path along, and file system
 * failures come back as return values with an optional message.
 */
#include "platform/store/DataDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

std::string DefaultDataDir() {
    // An unset variable and an empty one both come back as "", so either falls through to the next
    // choice.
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
    // create_directories also returns false, without an error, for a folder that already exists;
    // is_directory then tells that case from a file of the same name.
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
    constexpr std::uintmax_t kMaxSize = 1 << 20;
    const fs::path path = fs::path(folder) / name;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || status.type() == fs::file_type::not_found) return std::nullopt;
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot read " + path.string() + ": " + why;
        return std::nullopt;
    };
    // Tested before the open below, since opening a FIFO for reading would wait for a writer.
    if (!fs::is_regular_file(status)) return fail("not a file");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return fail(ec.message());
    // The limit is inclusive: 1048576 bytes pass, 1048577 do not.
    if (size > kMaxSize) return fail("larger than 1 MiB");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be opened");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("read error");
    return text;
}

} // namespace platform
