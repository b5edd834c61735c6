#include "platform/sdl/GameScene.h"

#include <exception>
#include <memory>
#include <string>

#include <SDL.h>

#include "board/DailyLevel.h"
#include "board/RawBlockManager.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "infra/Strings.h"
#include "flow/GameManager.h"
#include "flow/IScreens.h"
#include "flow/LevelScene.h"
#include "platform/sdl/Audio.h"
#include "platform/app/BuiltinLevels.h"
#include "platform/sdl/LevelSharing.h"
#include "platform/remote/RemoteConfigService.h"
#include "platform/sdl/Rumble.h"
#ifndef __EMSCRIPTEN__
#include "platform/sdl/SdlClipboard.h"
#endif
#include "platform/store/AssetDir.h"
#include "platform/store/SystemClock.h"
#include "platform/headless/AppRun.h"
#include "platform/store/DataDir.h"
#include "progress/PlayerData.h"
#include "services/RemoteConfigManager.h"
#include "services/Services.h"
#include "services/SoundManager.h"
#include "services/VibrationManager.h"
#include "solver/Date.h"
#include "solver/Generator.h"
#include "ui/App.h"
#include "ui/Language.h"
#include "ui/EditorPlay.h"
#include "ui/Gameplay.h"
#include "ui/UIManager.h"
#include "worm/WormController.h"
#include "platform/store/LevelFiles.h"
#include "platform/files/RegularFile.h"

namespace sawdust {

using namespace engine;

namespace {

// A scripted command may go in: the board is at rest, no undo is under way and the level is
// not won (the commands after a win wait for the next level).
bool ReadyForScript(const App& app) {
    const UIManager* ui = app.ui;
    const bool undoing = ui && ui->pfb_Gameplay && ui->pfb_Gameplay->beingUndo;
    return SceneAtRest(app.scene) && !undoing && !app.scene.game->win;
}

// The runner's view of the app, keeping the app alive for as long as the window's script runs.
struct OwnedAppScript : AppScript {
    explicit OwnedAppScript(std::shared_ptr<App> owned) : AppScript(*owned), app(std::move(owned)) {}
    std::shared_ptr<App> app;
};

// The language the system prefers first, as SDL reads it (the desktop's LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG; the browser's navigator.languages): German or, for anything else, English.
std::string SystemLanguage() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    std::string code = "en";
    if (locales && locales[0].language) code = std::string(LanguageForLocale(locales[0].language));
    SDL_free(locales);
    return code;
}

} // namespace

SceneSetup BuildGameScene(World& world, const LaunchOptions& options) {
    SceneSetup setup;
    std::vector<LevelConfig> normal, hard;
    const bool singleLevel = !options.levelPath.empty() || !options.dailyDate.empty();
    if (!options.dailyDate.empty()) {
        const int64_t day = sawdust::solver::DayNumber(*sawdust::solver::ParseDate(options.dailyDate));
        try {
            normal = hard = {LevelConfigOf(sawdust::solver::GenerateDaily(day))};
        } catch (const std::exception& e) {
            setup.error = std::string("--daily: ") + e.what();
            return setup;
        }
        world.SetPrefs(nullptr);
        Log::Info("game: playing the level of " + options.dailyDate);
    } else if (singleLevel) {
        LevelLoad loaded = LoadLevelFile(options.levelPath);
        if (!loaded) {
            setup.error = "--level: " + loaded.error;
            return setup;
        }
        normal = hard = {*loaded.level};
        // One file played on its own must not move the player's progress or marks.
        world.SetPrefs(nullptr);
        Log::Info("game: playing " + options.levelPath);
    } else {
        GameLevels levels = LoadGameLevels(platform::AssetDir() + "/levels");
        if (!levels.error.empty()) {
            setup.error = "the level pack is damaged: " + levels.error;
            return setup;
        }
        if (levels.builtinNormal || levels.builtinHard) {
            Log::Warning(std::string("game: no level files in assets/levels/") +
                         (levels.builtinNormal && levels.builtinHard ? "normal or hard"
                          : levels.builtinNormal                     ? "normal"
                                                                     : "hard") +
                         "; playing the built-in levels instead");
        }
        normal = std::move(levels.normal);
        hard = std::move(levels.hard);
    }

    const bool startHard = singleLevel ? normal.front().LevelData.hard : false;
    AppOptions appOptions;
    appOptions.screensDir = options.screensDir.empty() ? platform::AssetDir() + "/screens" : options.screensDir;
    appOptions.readFile = platform::RegularFileReader();
    language::Install({appOptions.readFile, platform::AssetDir() + "/lang", options.language,
                       options.systemLanguage.empty() ? SystemLanguage() : options.systemLanguage});
#ifdef __EMSCRIPTEN__
    appOptions.canQuit = false; // a page is closed by the browser
#endif
    appOptions.ads = ReadAdConfig(options.dataDir.empty() ? platform::DefaultDataDir() : options.dataDir);
    auto app = std::make_shared<App>(BuildApp(world, std::move(normal), std::move(hard), appOptions));
    if (!app->error.empty()) {
        setup.error = "a screen cannot be built: " + app->error;
        return setup;
    }
    if (options.textSize && app->scene.playerData) app->scene.playerData->UseTextSizeForRun(options.textSize);
    // The rate prompt's days are the device's days.
    static platform::SystemClock clock;
    Services::Install(&clock);
#ifndef __EMSCRIPTEN__
    Clipboard::Install(&SdlClipboard()); // the page installs its own
#endif
    LevelShare::Install(&PlatformLevelShare());
    // The sound card and the rumble, kept by the window's callbacks below so they go with them,
    // after the scene. They open once the first frame is on screen: opening the device and
    // decoding the music is the slowest part of a start, and the first picture makes no sound.
    struct Devices {
        std::shared_ptr<SdlAudioDevice> audio;
        std::shared_ptr<IHapticsDevice> rumble;
    };
    auto devices = std::make_shared<Devices>();
    setup.afterFirstFrame = [devices, app](World& w) {
        devices->audio = SdlAudioDevice::Open(AudioFolder());
        w.Audio().SetDevice(devices->audio.get());
        SoundManager::Create(w, app->scene.playerData);
        devices->rumble = OpenHaptics();
        VibrationManager::Create(w, app->scene.playerData, devices->rumble.get());
    };
    std::shared_ptr<platform::LocalRemoteConfig> remote = platform::InstallRemoteConfig(world, options.remoteConfig);
    RemoteConfigManager::Create(world);
    // A level file opened on its own goes straight to the gameplay screen on it; so do scripted
    // moves, on the player's current level, since moves are made on a board.
    // A level from a code is played as the player's own, over the whole game: leaving it offers
    // to keep it in My levels, and it marks nothing of the pack.
    if (options.codeLevel) {
        Log::Info("game: playing the level of code " + options.levelCode);
        OpenCodeLevel(*options.codeLevel);
    } else if (singleLevel) {
        StartLevel(*app, startHard);
    } else if (!options.moves.empty()) {
        StartLevel(*app, app->scene.game->hard);
    }
    setup.settled = [app, devices, remote] { return ReadyForScript(*app); };
    setup.script = std::make_shared<OwnedAppScript>(app);
    if (!options.moves.empty()) {
        // Scripted commands press the keys a player would, for one frame each, one command
        // each time the board has come to rest: U, D, L, R are the arrows, Z is Space, Y is Y.
        struct Script {
            std::string moves;
            size_t next = 0;
            Key held = Key::Unknown;
        };
        auto script = std::make_shared<Script>();
        script->moves = options.moves;
        setup.beforeTick = [script, app](World& w) {
            Input& input = w.GetInput();
            if (script->held != Key::Unknown) input.SetKey(script->held, false);
            script->held = Key::Unknown;
            if (script->next >= script->moves.size() || !ReadyForScript(*app)) return;
            switch (script->moves[script->next++]) {
            case 'U': script->held = Key::Up; break;
            case 'D': script->held = Key::Down; break;
            case 'L': script->held = Key::Left; break;
            case 'R': script->held = Key::Right; break;
            case 'Y': script->held = Key::Y; break;
            default: script->held = Key::Space; break;
            }
            input.SetKey(script->held, true);
        };
    }
    return setup;
}

} // namespace sawdust
