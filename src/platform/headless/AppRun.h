#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/LevelData.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "infra/GameContext.h"
#include "services/AdConfig.h"
#include "ui/App.h"
#include "ui/Script.h"

namespace engine {
class TextMetrics;
}
namespace platform {
class LocalRemoteConfig;
}

namespace sawdust {

// The advertising settings of a data folder: its ads.json read over the defaults, or the
// defaults when there is none (or no folder); a file that cannot be read or used is named in
// one log line.
AdConfig ReadAdConfig(const std::string& folder);

// The whole app (home, list, levels, result and the rest) in simulated time, driven by a
// script as a finger would drive it. Each is a game of its own, as a replay is: it owns the
// game context its managers, screens and services live in and runs every call in it; between
// calls the thread stays in the context of the latest one made that still exists.
class ScriptedApp {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    // After the script, how long the app may take to come to rest before the line is printed.
    static constexpr double kSettleSeconds = 30.0;

    // Progress goes to `store` when given (not owned), else to an in-memory store. The window
    // size is the simulated screen, in pixels. With a remote configuration address the app
    // fetches its pacing values from there; while a fetch runs the simulated clock waits for
    // it, so a run plays the same however long the read takes. Ads run through the local
    // mediation with `ads` (none: the recording stand-in takes the requests). The screen
    // templates come from `screensDir` (empty: the shipped ones). `language` is the run's
    // --lang (empty: the stored setting, else English: a scripted run never asks the system).
    // Texts are measured by `metrics` when given (not owned; a window's real font), else by the
    // approximation.
    ScriptedApp(std::vector<LevelConfig> normal, std::vector<LevelConfig> hard, engine::IPreferenceStore* store,
                int width = 1080, int height = 1920, const std::string& remoteConfig = {},
                std::optional<AdConfig> ads = AdConfig::Defaults(), const std::string& screensDir = {},
                const std::string& language = {}, const engine::TextMetrics* metrics = nullptr);
    ~ScriptedApp();
    ScriptedApp(const ScriptedApp&) = delete;
    ScriptedApp& operator=(const ScriptedApp&) = delete;

    // Not empty: the app could not start (a screen template missing or broken).
    const std::string& StartError() const { return m_App.error; }

    // Plays the steps to the end, then lets the board come to rest. 0 when done; otherwise
    // the exit code (2: the script names what the app has not, 1: it never got there) and
    // `error` says why.
    int Run(std::vector<ScriptStep> steps, std::string& error);
    // The bands of the simulated screen a phone's notch, corners and home indicator cover, in
    // pixels: the screens and the board fit into what they leave. None unless told.
    void SetSafeArea(engine::Insets insets);
    // The controls' and texts' size for this run (100, 125 or 150 percent), nothing stored.
    void SetTextSize(int32_t percent);
    // Runs frames for this many simulated seconds.
    void Advance(double seconds);

    // The closing line: the play, the screens shown and each list's current level.
    std::string ResultJson() const;
    // `"layout":{...}`: the window, its safe area ("safe", the window less the insets), and while a level is on screen its play area, the worm's
    // cells and the wood, as [x, y, w, h] in window points from the top-left (a point is one
    // pixel of this simulated window), and every shown control ("SCREEN/FIELD").
    std::string LayoutJson() const;

    engine::World& World() { return *m_World; }
    App& GetApp() { return m_App; }
    AppScript& Target() { return *m_Target; }

private:
    void Step();

    std::unique_ptr<GameContext> m_Context; // made first, gone last
    std::shared_ptr<platform::LocalRemoteConfig> m_Remote; // outlives the world
    std::unique_ptr<engine::World> m_World;
    App m_App;
    std::unique_ptr<AppScript> m_Target;
    int m_Width = 0;
    int m_Height = 0;
    int m_Commands = 0;
};

} // namespace sawdust
