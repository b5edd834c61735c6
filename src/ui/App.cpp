/*
 * Puts the whole game together inside a world handed in from outside: components, level scene,
 * optional ads, announcer, then screens. The screens are not made directly. BuildApp gives the
 * facade a callback, runs one tick of zero time in which the start-up uses it, and reads the
 * outcome from StartError. Swipes, keys and spoken focus are attached only if that is empty and
 * the gameplay screen exists. StartLevel works on the App this returns.
 */
#include "ui/App.h"

#include <memory>

#include "engine/Log.h"
#include "engine/ui/Template.h"
#include "engine/ui/UiSystem.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "services/AdMediationManager.h"
#include "services/LocalMediation.h"
#include "ui/AdManager.h"
#include "ui/AdOverlay.h"
#include "ui/Announcer.h"
#include "ui/Focus.h"
#include "progress/ConfigController.h"
#include "ui/ButtonEffect.h"
#include "ui/Gameplay.h"
#include "ui/Home.h"
#include "ui/Registry.h"
#include "ui/Keyboard.h"
#include "ui/Language.h"
#include "ui/Palette.h"
#include "ui/Swipe.h"
#include "ui/TemplateTexts.h"
#include "ui/TextSize.h"
#include "ui/UIManager.h"

using namespace engine;

App BuildApp(World& world, std::vector<LevelConfig> normal, std::vector<LevelConfig> hard, const AppOptions& options) {
    RegisterGameComponents();
    // The world runs the UI the game hands it: the screens' canvases, pointer events and draw items.
    engine::UiSystem::Of(world);
    world.SetDrawPass([](DrawList& list) { ApplyPalette(list, ActivePalette()); });
    App app;
    app.scene = BuildLevelScene(world, std::move(normal), std::move(hard));
    app.facade = Facade::Instance();
    auto loader = std::make_shared<TemplateLoader>(options.screensDir, options.readFile);
    loader->SetOnInstantiated([](Node& root, const std::string& name) { template_texts::Localize(root, name); });
    if (options.ads) {
        app.adSdk = LocalMediation::Create(world, *options.ads);
        app.ads = AdMediationManager::Create(world, *app.adSdk, *options.ads);
        app.ads->GetNode().AddComponent<AdManagerAds>();
    }
    app.announcer = world.CreateNode("Announcer")->AddComponent<Announcer>();
    // Attached ahead of the start-up tick below, so anything the rules report during that tick
    // already reaches the announcer.
    if (app.scene.worm) app.scene.worm->SetWatcher(app.announcer);
    world.CreateNode("TextSize")->AddComponent<TextSizeFollower>();
    App* out = &app;
    // `out->ui` is set before Initialize runs, so the caller has the manager even when a screen
    // fails. The ad overlays come last and only with ads on and no earlier error, since they load
    // from the same templates. An empty string means success.
    app.facade->InitializeScreens = [&world, loader, out]() -> std::string {
        auto* ui = world.CreateNode("UIManager")->AddComponent<UIManager>();
        ui->SetLoader(loader);
        out->ui = ui;
        // The words first: every screen is made in the player's language.
        if (const std::string missing = language::Apply(); !missing.empty()) {
            // Not a start-up error: the message is logged and the screens are still made.
            engine::Log::Error("language: " + missing + "; the game speaks English");
        }
        std::string error = ui->Initialize();
        if (error.empty() && out->adSdk) {
            out->adOverlays = world.CreateNode("AdOverlays")->AddComponent<AdOverlays>();
            error = out->adOverlays->Initialize(*loader, *out->adSdk);
        }
        return error;
    };
    // Has to come after the callback is set and before StartError is read.
    world.Tick(0.0f);
    app.facade->InitializeScreens = nullptr; // `out` points into this frame
    app.error = app.facade->StartError;
    if (app.error.empty() && app.ui && app.ui->pfb_Gameplay) {
        InstallSwipes(*app.ui->pfb_Gameplay);
        InstallKeys(world);
        if (FocusControl* focus = FocusControl::Of(world); focus && app.announcer) {
            Announcer* announcer = app.announcer;
            // Captures the component itself and not `app`, which is a local of this function and
            // is returned by value.
            focus->SetOnFocus([announcer](const std::string& name) { announcer->AnnounceFocus(name); });
        }
    }
    // Where there is nothing to quit (a browser tab), there is no exit button.
    if (app.error.empty() && !options.canQuit && app.ui && app.ui->pfb_Home && app.ui->pfb_Home->btnExit) {
        app.ui->pfb_Home->btnExit->GetNode().SetActive(false);
    }
    return app;
}

// Does nothing without a gameplay screen. Popups are closed and the gameplay screen is shown and
// made interactable before CreateLevel, so the level begins with its screen already up.
void StartLevel(App& app, bool hard) {
    UIManager* ui = app.ui;
    if (!ui || !ui->pfb_Gameplay) return;
    ui->DeactivateAllPopup();
    ui->isHome = false;
    ui->pfb_Gameplay->ActiveNormalPopup(true);
    ui->pfb_Gameplay->SetInteractable(true);
    app.scene.game->CreateLevel(hard);
}
