#pragma once
#include <optional>
#include <string>

#include "board/LevelData.h"
#include "engine/Math.h"

namespace sawdust {

// What the command line asked of the desktop build.
struct LaunchOptions {
    // Bounds of the numbers the command line takes.
    static constexpr double kMaxAfterSeconds = 3600.0; // an hour of play, about 216000 frames
    static constexpr int kMaxBenchFrames = 100000;
    static constexpr int kMinSide = 64;
    static constexpr int kMaxSide = 8192;

    std::string dataDir;         // --data-dir: where progress and settings live (empty: the default)
    std::string screenshotPath;  // --screenshot: write one PNG of the window and exit
    double screenshotAfter = 1.0; // --after: simulated seconds before the screenshot
    std::string screensDir;      // --screens: the folder of the screen templates (empty: the shipped ones)
    std::string levelPath;       // --level: a level record to open straight away
    std::string levelCode;       // --level-code: a level code to open straight away
    std::optional<LevelConfig> codeLevel; // the level of levelCode, read and proven while parsing
    std::string dailyDate;       // --daily: play the level generated for this day (YYYY-MM-DD, checked)
    std::string moves;           // --moves: U, D, L, R (Z undoes), one each time the scene rests
    std::string script;          // --script: steps of scripted input, checked when parsed
    int benchFrames = 0;         // --bench-frames: time this many frames and print them as JSON
    bool checkRedraw = false;    // --check-redraw: with --bench-frames, every frame against a whole repaint
    std::string remoteConfig;    // --remote-config: where the remote configuration is read (empty: the
                                 // data folder's remote_config.json, if any)
    bool analytics = true;       // --no-analytics: no event log in the data folder
    engine::Insets safeArea{};   // --safe-area T,R,B,L: bands kept free of the game, in points
    int textSize = 0;            // --scale PCT: the controls' and texts' size for the run (0: the stored one)
    std::string language;        // --lang: "en" or "de" for this run (empty: the setting, else the system's)
    std::string systemLanguage;  // the system's language as the front end found it ("de" or "en")
    int windowWidth = 540;       // --size WxH: window size in points
    int windowHeight = 960;

    bool TakesScreenshot() const { return !screenshotPath.empty(); }
    bool Benchmarks() const { return benchFrames > 0; }
};

struct ParsedLaunch {
    std::optional<LaunchOptions> options; // empty: the command line was wrong
    std::string error;                    // what was wrong, for the user
    bool showUsage = true;                // false when the options were right but what they name is not
    bool headless = false;                // --headless: hand the whole command line on
    bool help = false;
    bool version = false;                 // --version: print "sawdust VERSION"
};

ParsedLaunch ParseLaunchOptions(int argc, char** argv);
const char* LaunchUsage();

} // namespace sawdust
