#include "platform/headless/WindowProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace sawdust {

int RunWindowProgram(char** argv) {
    // The program's own file, not argv[0]: a copy started through PATH or a symbolic link still
    // finds the window program that was built or installed with it.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::fprintf(stderr, "sawdust: cannot find the window program: /proc/self/exe: %s\n", ec.message().c_str());
        return 1;
    }
    const std::string window = (self.parent_path() / "sawdust-window").string();
    std::fflush(nullptr);
    execv(window.c_str(), argv);
    std::fprintf(stderr, "sawdust: cannot start the window program '%s': %s\n", window.c_str(), std::strerror(errno));
    return 1;
}

} // namespace sawdust
