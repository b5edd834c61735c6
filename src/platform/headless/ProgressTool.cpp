/*
 * Carries a player's progress between devices as a single line of text. The command line is parsed
 * in full first, then an imported code is decoded, and only then is the data folder opened, so a
 * wrong option or a damaged code ends the run before the stored progress is reached. An export
 * prints the code on stdout, while messages go to stderr and cannot mix with it.
 */
#include "platform/headless/ProgressTool.h"

#include <cstdio>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "platform/store/PlayerFolder.h"
#include "progress/ProgressCode.h"

namespace sawdust {

namespace {

constexpr const char* kUsage =
    "usage: sawdust --export-progress [--data-dir DIR]\n"
    "       sawdust --import-progress CODE [--data-dir DIR]\n"
    "  --export-progress prints the progress of DIR (else the default data folder) as one line:\n"
    "  a code to paste into the settings' \"Import progress\" on another device. --import-progress\n"
    "  replaces that progress with the code's, settings included, once the whole code is checked;\n"
    "  a damaged code changes nothing and exits with 2.\n";

// Returns the exit code, so a caller can report and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "sawdust: %s\n%s", message.c_str(), kUsage);
    return 2;
}

void PrintStoreProblems(const engine::LogEntry& entry) {
    if (entry.level == engine::LogLevel::Info) return;
    std::fprintf(stderr, "sawdust: [%s] %s\n", engine::ToString(entry.level), entry.message.c_str());
}

} // namespace

bool AsksForProgressTool(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--export-progress" || arg == "--import-progress") return true;
    }
    return false;
}

int RunProgressTool(int argc, char** argv) {
    bool exportIt = false, importIt = false;
    std::string code, dataDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") continue;
        if (arg == "--export-progress") {
            exportIt = true;
        } else if (arg == "--import-progress" || arg == "--data-dir") {
            // No code starts with "--": that is the next option, the code left out.
            if (i + 1 >= argc || std::string(argv[i + 1]).starts_with("--")) return Fail(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--data-dir") {
                // An empty dataDir stands for the default folder, so an explicit empty value, as
                // from an unset shell variable, is refused rather than exporting or replacing the
                // progress of a folder the player did not mean.
                if (value.empty()) return Fail("--data-dir needs a value, not an empty one");
                dataDir = value;
            } else {
                importIt = true;
                code = value;
            }
        } else {
            return Fail("unknown option " + engine::Quoted(arg) + " for --export-progress or --import-progress");
        }
    }
    // When AsksForProgressTool was true, one of the two is set by now, since an option is never
    // swallowed as another's value. That is why the else of the export branch below can stand for
    // an import.
    if (exportIt && importIt) return Fail("--export-progress and --import-progress do not mix");
    // Checked before the folder is even opened: a bad code touches nothing.
    progress_code::Decoded decoded;
    if (importIt) {
        decoded = progress_code::Decode(code);
        if (!decoded.ok) {
            std::fprintf(stderr, "sawdust: %s; nothing was changed\n", decoded.error.c_str());
            return 2;
        }
    }
    // Declared before the folder so that it outlives it: problems logged while the folder opens,
    // is written or is destroyed still reach PrintStoreProblems.
    const engine::ScopedLogSink sink(PrintStoreProblems);
    std::string error;
    const std::unique_ptr<platform::PlayerFolder> folder = platform::PlayerFolder::Open(dataDir, &error);
    if (!folder) {
        std::fprintf(stderr, "sawdust: %s\n", error.c_str());
        return 2;
    }
    if (exportIt) {
        std::printf("%s\n", progress_code::Encode(progress_code::Read(folder->Prefs())).c_str());
    } else {
        progress_code::Write(folder->Prefs(), decoded.progress);
        std::fprintf(stderr, "sawdust: progress imported\n");
    }
    return platform::ExitStatus(folder.get(), 0);
}

} // namespace sawdust
