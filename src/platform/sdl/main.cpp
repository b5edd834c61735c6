// The desktop entry point, built twice. As `sawdust` it is the whole command line without a
// window: it parses the options, answers --help and --version, runs --headless, and hands
// anything that needs a window to `sawdust-window` beside it, so that those runs never load SDL,
// librsvg or the display libraries. As `sawdust-window` (SAWDUST_WINDOW_PROGRAM) it opens the
// window itself; it still takes every option, so it can be started on its own.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "platform/headless/Headless.h"
#include "platform/app/LaunchOptions.h"
#ifdef SAWDUST_WINDOW_PROGRAM
#include "platform/sdl/GameScene.h"
#include "platform/sdl/Window.h"
#include "platform/remote/RemoteAddress.h"
#include "platform/store/EventLog.h"
#include "platform/store/PlayerFolder.h"
#else
#include "platform/headless/WindowProgram.h"
#endif

namespace {

#ifdef SAWDUST_WINDOW_PROGRAM
void PrintLog(const engine::LogEntry& entry) {
    std::fprintf(stderr, "sawdust: [%s] %s\n", engine::ToString(entry.level), entry.message.c_str());
}

int OpenWindow(const sawdust::LaunchOptions& options) {
    // First in, last out: what the store logs as it closes still reaches stderr.
    const engine::ScopedLogSink sink(PrintLog);
    std::string folderError;
    const std::unique_ptr<platform::PlayerFolder> folder = platform::PlayerFolder::Open(options.dataDir, &folderError);
    if (!folder) {
        std::fprintf(stderr, "sawdust: %s\n", folderError.c_str());
        return 2;
    }
    sawdust::LaunchOptions resolved = options;
    std::string warning;
    resolved.remoteConfig = platform::ChooseRemoteConfigAddress(options.remoteConfig, folder->Path(), &warning);
    if (!warning.empty()) engine::Log::Warning("Remote config: " + warning);
    const std::string eventsDir = options.analytics ? folder->Path() : std::string();
    auto build = [&eventsDir](engine::World& world, const sawdust::LaunchOptions& o) {
        sawdust::SceneSetup setup = sawdust::BuildGameScene(world, o);
        if (setup.error.empty() && !eventsDir.empty()) platform::EventLog::Create(world, eventsDir);
        return setup;
    };
    const int code = sawdust::RunWindow(resolved, build, folder->Prefs());
    return platform::ExitStatus(folder.get(), code);
}
#endif

} // namespace

int main(int argc, char** argv) {
    const sawdust::ParsedLaunch parsed = sawdust::ParseLaunchOptions(argc, argv);
    if (parsed.headless) return sawdust::RunHeadless(argc, argv);
    if (parsed.help) {
        std::fputs(sawdust::LaunchUsage(), stdout);
        return 0;
    }
    if (parsed.version) {
        std::puts("sawdust " SAWDUST_VERSION);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "sawdust: %s\n%s", parsed.error.c_str(), parsed.showUsage ? sawdust::LaunchUsage() : "");
        return 2;
    }
#ifdef SAWDUST_WINDOW_PROGRAM
    return OpenWindow(*parsed.options);
#else
    return sawdust::RunWindowProgram(argv);
#endif
}
