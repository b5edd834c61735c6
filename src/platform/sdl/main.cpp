// The desktop front end: parses the command line and hands over to the window or to the
// headless runner. Nothing here touches SDL, so `--headless` never opens a display.
#include <cstdio>

#include "platform/headless/Headless.h"
#include "platform/sdl/GameScene.h"
#include "platform/sdl/LaunchOptions.h"
#include "platform/sdl/Window.h"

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
    return sawdust::RunWindow(*parsed.options, sawdust::BuildGameScene);
}
