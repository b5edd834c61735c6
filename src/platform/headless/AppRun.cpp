#include "platform/headless/AppRun.h"

#include "engine/Log.h"
#include "engine/ui/UiSystem.h"
#include "flow/GameManager.h"
#include "platform/headless/Replay.h"
#include "platform/remote/RemoteConfigService.h"
#include "platform/store/AssetDir.h"
#include "platform/files/RegularFile.h"
#include "services/RemoteConfigManager.h"
#include "platform/store/DataDir.h"

namespace sawdust {

AdConfig ReadAdConfig(const std::string& folder) {
    if (folder.empty()) return AdConfig::Defaults();
    std::string error;
    const std::optional<std::string> text = platform::ReadDataFile(folder, AdConfig::kFileName, &error);
    if (!error.empty()) {
        engine::Log::Warning("ads: " + error + "; using the default ad settings");
        return AdConfig::Defaults();
    }
    return AdConfig::Read(text, folder + "/" + AdConfig::kFileName);
}

ScriptedApp::ScriptedApp(std::vector<LevelConfig> normal, std::vector<LevelConfig> hard,
                         engine::IPreferenceStore* store, int width, int height, const std::string& remoteConfig,
                         std::optional<AdConfig> ads, const std::string& screensDir)
    : m_Height(height) {
    CleanProcessState();
    m_World = std::make_unique<engine::World>();
    if (store) m_World->SetPrefs(store);
    m_World->Ui().SetScreenSize(width, height);
    AppOptions options;
    options.screensDir = screensDir.empty() ? platform::AssetDir() + "/screens" : screensDir;
    options.readFile = platform::RegularFileReader();
    options.ads = std::move(ads);
    m_App = BuildApp(*m_World, std::move(normal), std::move(hard), options);
    if (!remoteConfig.empty() && m_App.error.empty()) {
        m_Remote = platform::InstallRemoteConfig(*m_World, remoteConfig);
        RemoteConfigManager::Create(*m_World);
    }
    m_Target = std::make_unique<AppScript>(m_App);
}

ScriptedApp::~ScriptedApp() {
    m_Target.reset();
    m_World.reset();
    m_Remote.reset();
    CleanProcessState();
}

void ScriptedApp::Step() {
    if (m_Remote) m_Remote->WaitForFetch();
    m_World->Tick(kFrame);
}

void ScriptedApp::Advance(double seconds) {
    const double until = m_World->UnscaledTime() + seconds - 1e-9;
    while (m_World->UnscaledTime() < until) Step();
}

int ScriptedApp::Run(std::vector<ScriptStep> steps, std::string& error) {
    ScriptRunner runner(std::move(steps), *m_Target);
    runner.SetPointScale(1.0f, static_cast<float>(m_Height));
    error = runner.Check();
    if (!error.empty()) return 2;
    while (!runner.Done()) {
        runner.Feed(*m_World);
        Step();
    }
    m_Commands += runner.Commands();
    if (runner.Failed()) {
        error = runner.Error();
        return runner.ErrorCode();
    }
    // What the last step set going plays out: the board comes to rest, a win reaches its
    // result screen.
    const double giveUp = m_World->UnscaledTime() + kSettleSeconds;
    auto settling = [this] {
        const GameManager* game = m_App.scene.game;
        return m_Target->PlayBusy() || (game && game->win && game->Stage() < GameManager::WinStage::Result);
    };
    while (settling() && m_World->UnscaledTime() < giveUp) Step();
    return 0;
}

std::string ScriptedApp::ResultJson() const {
    return "{" + PlayJsonFields(m_App.scene, m_Commands, m_World->UnscaledTime()) + "," + m_Target->StateJson() + "}";
}

} // namespace sawdust
