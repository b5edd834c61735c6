// The desktop front end: parses the command line and hands over to the window or to the
// headless runner. Nothing here touches SDL, so `--headless` never opens a display.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "platform/headless/Headless.h"
#include "platform/sdl/GameScene.h"
#include "platform/sdl/LaunchOptions.h"
#include "platform/sdl/Window.h"
#include "platform/store/PlayerFolder.h"

namespace {

void PrintLog(const engine::LogEntry& entry) {
    std::fprintf(stderr, "sawdust: [%s] %s\n", engine::ToString(entry.level), entry.message.c_str());
}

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
        std::fprintf(stderr, "sawdust: %s\n%s", parsed.error.c_str(), sawdust::LaunchUsage());
        return 2;
    }
    // First in, last out: what the store logs as it closes still reaches stderr.
    const engine::ScopedLogSink sink(PrintLog);
    std::string folderError;
    const std::unique_ptr<platform::PlayerFolder> folder =
        platform::PlayerFolder::Open(parsed.options->dataDir, &folderError);
    if (!folder) {
        std::fprintf(stderr, "sawdust: %s\n", folderError.c_str());
        return 2;
    }
    return sawdust::RunWindow(*parsed.options, sawdust::BuildGameScene, folder->Prefs());
}
