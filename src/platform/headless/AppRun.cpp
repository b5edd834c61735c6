/*
 * Runs the whole app without a window, one fixed frame at a time, and reports its state as JSON.
 * The constructor enters a game context and builds a world and the app in it; the destructor takes
 * them down while that context is still entered. Run and Advance both move time through Step, so a
 * remote fetch holds the simulated clock in either. Methods that reach the game's managers open a
 * GameContext::Scope first, so that lookups land in this app's game. ResultJson and LayoutJson
 * read the state as it stands and run no frames.
 */
#include "platform/headless/AppRun.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/ui/UiSystem.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "progress/PlayerData.h"
#include "flow/LevelScene.h"
#include "board/RawBlockManager.h"
#include "worm/WormController.h"
#include "ui/AdOverlay.h"
#include "ui/Gameplay.h"
#include "ui/PlayRoom.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIManager.h"
#include "platform/app/View.h"
#include "platform/headless/Replay.h"
#include "platform/headless/SpokenJson.h"
#include "platform/remote/RemoteConfigService.h"
#include "platform/store/AssetDir.h"
#include "platform/files/RegularFile.h"
#include "services/RemoteConfigManager.h"
#include "platform/store/DataDir.h"
#include "ui/Language.h"

namespace sawdust {

AdConfig ReadAdConfig(const std::string& folder) {
    if (folder.empty()) return AdConfig::Defaults();
    std::string error;
    const std::optional<std::string> text = platform::ReadDataFile(folder, AdConfig::kFileName, &error);
    if (!error.empty()) {
        engine::Log::Warning("ads: " + error + "; using the default ad settings");
        return AdConfig::Defaults();
    }
    // May be reached without text: an empty optional that came with no error is left for Read to
    // settle.
    return AdConfig::Read(text, folder + "/" + AdConfig::kFileName);
}

ScriptedApp::ScriptedApp(std::vector<LevelConfig> normal, std::vector<LevelConfig> hard,
                         engine::IPreferenceStore* store, int width, int height, const std::string& remoteConfig,
                         std::optional<AdConfig> ads, const std::string& screensDir, const std::string& language,
                         const engine::TextMetrics* metrics)
    : m_Context(std::make_unique<GameContext>()), m_Width(width), m_Height(height) {
    // Paired with Leave at the end of the destructor; the world is made after this and destroyed
    // before that.
    m_Context->Enter();
    m_World = std::make_unique<engine::World>();
    const GameContext::Scope in(*m_Context, m_World.get());
    // Store, screen size and text metrics go in before BuildApp, so they are in place while the
    // screens are built.
    if (store) m_World->SetPrefs(store);
    engine::UiSystem::Of(*m_World).SetScreenSize(width, height);
    if (metrics) engine::UiSystem::Of(*m_World).SetTextMetrics(metrics);
    AppOptions options;
    options.screensDir = screensDir.empty() ? platform::AssetDir() + "/screens" : screensDir;
    options.readFile = platform::RegularFileReader();
    // Also ahead of BuildApp, so that the run's language is already chosen when the screens are
    // made.
    language::Install({options.readFile, platform::AssetDir() + "/lang", language, {}});
    options.ads = std::move(ads);
    m_App = BuildApp(*m_World, std::move(normal), std::move(hard), options);
    // A failed build skips the remote configuration; the caller learns of the failure from
    // StartError.
    if (!remoteConfig.empty() && m_App.error.empty()) {
        m_Remote = platform::InstallRemoteConfig(*m_World, remoteConfig);
        RemoteConfigManager::Create(*m_World);
    }
    m_Target = std::make_unique<AppScript>(m_App);
}

ScriptedApp::~ScriptedApp() {
    engine::World* world = m_World.get();
    // Teardown runs with this world current; the one it displaces is remembered so that it can be
    // put back.
    engine::World* before = engine::World::MakeCurrent(world);
    {
        const GameContext::Scope in(*m_Context);
        // The script target goes first, since it was made over m_App, which was built in the
        // world.
        m_Target.reset();
        m_World.reset();
        m_Remote.reset();
    }
    // Back to the world current before, unless it was this one: then to the one its end restored.
    if (before != world) engine::World::MakeCurrent(before);
    m_Context->Leave();
}

void ScriptedApp::SetSafeArea(engine::Insets insets) { engine::UiSystem::Of(*m_World).SetSafeInsets(insets); }

void ScriptedApp::SetTextSize(int32_t percent) {
    const GameContext::Scope in(*m_Context, m_World.get());
    if (::PlayerData* data = Facade::Data()) data->UseTextSizeForRun(percent);
}

void ScriptedApp::Step() {
    // The wait passes in real time and comes before the tick, so it adds nothing to the simulated
    // clock.
    if (m_Remote) m_Remote->WaitForFetch();
    m_World->Tick(kFrame);
}

void ScriptedApp::Advance(double seconds) {
    const GameContext::Scope in(*m_Context, m_World.get());
    // The small slack absorbs rounding: a sum of frames that ends a hair under the target does not
    // cost one more frame. A span of zero runs none.
    const double until = m_World->UnscaledTime() + seconds - 1e-9;
    while (m_World->UnscaledTime() < until) Step();
}

int ScriptedApp::Run(std::vector<ScriptStep> steps, std::string& error) {
    const GameContext::Scope in(*m_Context, m_World.get());
    ScriptRunner runner(std::move(steps), *m_Target);
    runner.SetPointScale(1.0f, static_cast<float>(m_Height));
    // The script is checked before the first frame, so one that is refused here has not moved the
    // game.
    error = runner.Check();
    if (!error.empty()) return 2;
    while (!runner.Done()) {
        runner.Feed(*m_World);
        Step();
    }
    // Added before the failure check, so the commands of a failed run count too; the total carries
    // over from one Run to the next.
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
        // A won level counts as busy until its stage reaches Result, even when the play itself is
        // at rest.
        return m_Target->PlayBusy() || (game && game->win && game->Stage() < GameManager::WinStage::Result);
    };
    while (settling() && m_World->UnscaledTime() < giveUp) Step();
    return 0;
}

namespace {

// Each edge rounded on its own, so that rectangles which only touch are reported touching: a
// rounded width put a box's right edge a point past a neighbour that bounds it.
std::string RectJson(float left, float top, float right, float bottom) {
    // Edges 10.6 and 20.4 become 11 and 20, a width of 9. Rounding the width 9.8 to 10 instead
    // would end the box at 21.
    const long l = std::lround(left), t = std::lround(top), r = std::lround(right), b = std::lround(bottom);
    return "[" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r - l) + "," + std::to_string(b - t) + "]";
}

} // namespace

std::string ScriptedApp::LayoutJson() const {
    const GameContext::Scope in(*m_Context, m_World.get());
    const float w = static_cast<float>(m_Width), h = static_cast<float>(m_Height);
    std::string out = "\"layout\":{\"window\":" + RectJson(0.0f, 0.0f, w, h);
    const engine::Rect safe = engine::UiSystem::Of(*m_World).SafeRect();
    // The safe rectangle counts y from the bottom, the output from the top. With h 1920, y 100 and
    // height 1700, the top is 1920 - 100 - 1700 = 120 and the bottom 1820.
    out += ",\"safe\":" + RectJson(safe.x, h - safe.y - safe.h, safe.x + safe.w, h - safe.y);
    const LevelScene& scene = m_App.scene;
    const GameManager* game = scene.game;
    const bool playing = m_App.ui && m_App.ui->pfb_Gameplay && m_App.ui->pfb_Gameplay->IsVisible() && game &&
                         game->CurrentLevelConfig;
    if (playing) {
        // The world as the window paints it: the same fit of the camera into the window.
        const View view = View::Fit(m_World->GetCamera(), {1080.0f, 1920.0f}, m_Width, m_Height);
        auto worldRect = [&](engine::Vec2 a, engine::Vec2 b) {
            // The corners may swap order on the way to pixels, as when y turns over, so min and
            // max sort them again.
            const engine::Vec2 p = view.WorldToPixel(a), q = view.WorldToPixel(b);
            return RectJson(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
        };
        const LevelData& level = game->CurrentLevelConfig->LevelData;
        const WorldRect area = LevelPlayArea(level);
        out += ",\"play\":" + worldRect(area.min, area.max);
        if (const WormController* worm = scene.worm) {
            // Starts inside out, so the first piece sets both corners: one at (3, 4) gives 2.5 to
            // 3.5 by 3.5 to 4.5. With no piece lo stays above hi, and the "worm" field is left
            // out.
            engine::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
            for (const WormPiece* piece : {worm->WP_Head, worm->WP_Body, worm->WP_Tail}) {
                if (!piece) continue;
                const engine::Vec3 c = piece->GetNode().Position();
                lo = {std::min(lo.x, c.x - 0.5f), std::min(lo.y, c.y - 0.5f)};
                hi = {std::max(hi.x, c.x + 0.5f), std::max(hi.y, c.y + 0.5f)};
            }
            if (lo.x <= hi.x) out += ",\"worm\":" + worldRect(lo, hi);
        }
        if (const RawBlockManager* wood = scene.wood) {
            // Cell (x, y) spans x - 1 .. x and y - 1 .. y from the wood's origin.
            const engine::Vec3 o = wood->GetNode().Position();
            out += ",\"board\":" + worldRect({o.x, o.y}, {o.x + static_cast<float>(level.Width), o.y + static_cast<float>(level.Height)});
        }
    }
    if (const AdOverlays* ads = m_App.adOverlays; ads && ads->pfb_AdBanner && ads->pfb_AdBanner->IsVisible()) {
        if (const engine::Node* strip = ads->pfb_AdBanner->strip) {
            // The page being visible is not enough: the strip itself must be active too, or no
            // "banner" field is written.
            if (const auto* rect = strip->GetComponent<engine::RectTransform>(); rect && strip->ActiveInHierarchy()) {
                // Used without the flip the safe area needs, since the window height is already
                // handed to WindowRectAtRest.
                const engine::Rect r = WindowRectAtRest(*rect, h);
                out += ",\"banner\":" + RectJson(r.x, r.y, r.x + r.w, r.y + r.h);
            }
        }
    }
    out += ",\"controls\":{" + m_Target->ControlsJson(h) + "}}";
    return out;
}

std::string ScriptedApp::ResultJson() const {
    const GameContext::Scope in(*m_Context, m_World.get());
    // The helpers return bare fields without outer braces; the braces and the commas between them
    // are added here.
    return "{" + PlayJsonFields(m_App.scene, m_Commands, m_World->UnscaledTime()) + "," + m_Target->StateJson() + "," +
           LayoutJson() + "," + AnnouncedJson(m_App.announcer) + "," + TextsJson(m_World->BuildDrawList()) + "}";
}

} // namespace sawdust
