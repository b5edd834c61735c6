#include "platform/store/AssetDir.h"

#include <filesystem>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

std::string InstalledAssetDir(const std::string& program) {
    if (program.empty()) return {};
    std::error_code ec;
    const fs::path dir = fs::path(program).parent_path() / SAWDUST_BIN_TO_ASSETS;
    // The level pack is what every front end needs; a folder without it is not ours.
    if (!fs::is_directory(dir / "levels", ec)) return {};
    const fs::path canonical = fs::weakly_canonical(dir, ec);
    return (ec ? dir.lexically_normal() : canonical).string();
}

const std::string& AssetDir() {
    static const std::string dir = [] {
        std::error_code ec;
        // The program itself, wherever it was started from and through whichever link.
        const std::string installed = InstalledAssetDir(fs::read_symlink("/proc/self/exe", ec).string());
        return installed.empty() ? std::string(SAWDUST_BUILD_ASSET_DIR) : installed;
    }();
    return dir;
}

} // namespace platform
