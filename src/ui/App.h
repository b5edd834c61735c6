#pragma once
#include <optional>
#include <string>
#include <vector>

#include "board/LevelData.h"
#include "engine/Files.h"
#include "engine/World.h"
#include "flow/LevelScene.h"
#include "services/AdConfig.h"

class Facade;
class UIManager;
class LocalMediation;
class AdMediationManager;
class AdOverlays;
class Announcer;

// The whole app in one world: the level scene, the facade and the screens. Free of any
// platform, so the window, the headless runner and the tests build the same app.
// The language is the front end's to set up before the app is built (language::Install);
// without it the app speaks English.
struct AppOptions {
    std::string screensDir; // the folder of the screen templates (assets/screens)
    // Advertising through the local mediation, with this configuration. Without it the
    // recording stand-in takes the game's ad requests.
    std::optional<AdConfig> ads = std::nullopt;
    engine::ReadFile readFile = nullptr; // how the templates are read: the platform's
    bool canQuit = true;                 // false where the game cannot end itself (a browser tab)
};

struct App {
    LevelScene scene;
    Facade* facade = nullptr;
    UIManager* ui = nullptr;
    // With advertising on: the mediation, its manager and the overlays that show its ads.
    LocalMediation* adSdk = nullptr;
    AdMediationManager* ads = nullptr;
    AdOverlays* adOverlays = nullptr;
    Announcer* announcer = nullptr; // says what happens, for a screen reader
    std::string error; // not empty: a screen template is missing or malformed; nothing runs
};

// Builds the app into an empty world and runs its start-up (one frame of no time), after
// which the home screen is up. The level lists must not be empty.
App BuildApp(engine::World& world, std::vector<LevelConfig> normal, std::vector<LevelConfig> hard,
             const AppOptions& options);

// Goes straight to a level of the current list, past the home screen: the gameplay screen
// shown on it (a level file opened from the command line).
void StartLevel(App& app, bool hard);
