// The browser front end. main() reads the options the page took from its address, then hands
// over to the page, which reads the stored preferences and decodes the art (both asynchronous);
// once they are ready the page calls sawdust_start(), which opens the same SDL window, input,
// renderer and text as the desktop on the page's canvas and runs the browser's frame loop.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "engine/Log.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "flow/MoveAdvisor.h"
#include "platform/sdl/GameScene.h"
#include "infra/Strings.h"
#include "platform/app/LaunchOptions.h"
#include "platform/sdl/Window.h"
#include "platform/store/EventLine.h"
#include "platform/web/IndexedDbPreferenceStore.h"
#include "platform/web/PageAnnouncer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "progress/MyLevels.h"
#include "progress/PlayerData.h"
#include "services/SoundManager.h"
#include "ui/AdOverlay.h"
#include "ui/Announcer.h"
#include "ui/Editor.h"
#include "ui/Gameplay.h"
#include "ui/Home.h"
#include "ui/Keyboard.h"
#include "ui/Loading.h"
#include "ui/MoveHelp.h"
#include "ui/PlayRoom.h"
#include "ui/Result.h"
#include "ui/Script.h"
#include "ui/Transfer.h"
#include "ui/UIManager.h"
#include "worm/WormController.h"

void InstallPageClipboard(); // WebClipboard.cpp

namespace {

// The page's viewport in CSS pixels: the window fills it.
EM_JS(int, sawdust_viewport_width, (), { return Math.max(1, Math.round(window.innerWidth)); });
EM_JS(int, sawdust_viewport_height, (), { return Math.max(1, Math.round(window.innerHeight)); });
EM_JS(void, sawdust_prepare, (), { Module.sawdustPrepare(); });
// The page asks for less motion: "Reduced motion" starts on until the player chooses.
// The page's first preferred language ("de-AT"), in a buffer of `room` bytes.
EM_JS(void, sawdust_preferred_language, (char* out, int room), {
    const list = (typeof navigator === "object" && (navigator.languages || [navigator.language])) || [];
    stringToUTF8(String(list[0] || ""), out, room);
});

EM_JS(int, sawdust_prefers_reduced_motion, (), {
    return typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches ? 1 : 0;
});
EM_JS(void, sawdust_refused, (const char* message), { Module.sawdustRefused(UTF8ToString(message)); });
EM_JS(void, sawdust_fetch_sounds, (), { Module.sawdustSounds.fetch(); });
// A point of the start for the benchmark's account of where the time goes.
EM_JS(void, sawdust_mark, (const char* name), { performance.mark('sawdust-' + UTF8ToString(name)); });

sawdust::LaunchOptions g_Options;
bool g_SizeGiven = false;
std::unique_ptr<platform::IndexedDbPreferenceStore> g_Prefs;
engine::World* g_World = nullptr;
std::function<bool()> g_Settled; // the scene's own "at rest, a command may go in"
std::shared_ptr<IScriptApp> g_Script; // the screens as scripts see them, for the page's tests
std::string g_State;
std::function<void(engine::World&)> g_OpenSound; // the scene's own after-first-frame: the sound card

void Console(const engine::LogEntry& entry) {
    const std::string line = std::string("sawdust: [") + engine::ToString(entry.level) + "] " + entry.message;
    if (entry.level == engine::LogLevel::Error) {
        std::fprintf(stderr, "%s\n", line.c_str());
    } else {
        std::printf("%s\n", line.c_str());
    }
}

// The browser has no data folder to keep an event log in: each event goes to the console as
// the line the desktop would append to its events.jsonl.
class ConsoleAnalytics final : public IAnalytics {
public:
    void LogEvent(const std::string& name, const AnalyticsParams& params) override {
        m_Line = "sawdust: event ";
        platform::AppendEventLine(m_Line, platform::WallClockMs(), name, params);
        std::fputs(m_Line.c_str(), stdout);
    }

private:
    std::string m_Line;
};

void Pos(std::ostringstream& out, const GridPos& p) { out << '[' << p.x << ',' << p.y << ']'; }

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out + "\"";
}

} // namespace

extern "C" {

void sawdust_keep_sdl_helpers(); // library.js

// Called by the page once the preferences and the art are ready.
EMSCRIPTEN_KEEPALIVE void sawdust_start() {
    static const engine::ScopedLogSink sink(Console); // lives as long as the page
    g_Prefs = std::make_unique<platform::IndexedDbPreferenceStore>();
    static ConsoleAnalytics events; // lives as long as the page
    if (g_Options.analytics) Analytics::Install(&events);
    if (!g_SizeGiven) {
        g_Options.windowWidth = sawdust_viewport_width();
        g_Options.windowHeight = sawdust_viewport_height();
    }
    const sawdust::SceneBuilder build = [](engine::World& world, const sawdust::LaunchOptions& options) {
        g_World = &world;
        sawdust_mark("window");
        sawdust::SceneSetup setup = sawdust::BuildGameScene(world, options);
        sawdust_mark("built");
        InstallPageClipboard();
        // The sound card opens once the page has fetched the sounds, which it starts on after
        // the first frame: they are no part of the first download.
        g_OpenSound = std::move(setup.afterFirstFrame);
        setup.afterFirstFrame = [](engine::World&) { sawdust_fetch_sounds(); };
        g_Settled = setup.settled;
        g_Script = setup.script;
        static platform::PageAnnouncer live; // lives as long as the page
        if (Announcer* announcer = world.FindObjectOfType<Announcer>()) announcer->SetOutput(&live);
        return setup;
    };
    const int code = sawdust::RunWindow(g_Options, build, *g_Prefs);
    // Only a window that could not open (or a scene that could not be built) comes back here.
    if (code != 0) sawdust_refused("The game could not start; the browser console says why.");
}

// Stops and restarts the frame loop while the page is hidden. Hidden, the music pauses and
// everything is muted as when the desktop window loses focus; shown again, the music fades back.
EMSCRIPTEN_KEEPALIVE void sawdust_set_paused(int paused) {
    SoundManager* sound = SoundManager::HasInstance() ? SoundManager::Instance() : nullptr;
    if (paused) {
        if (sound) sound->OnApplicationFocus(false);
        emscripten_pause_main_loop();
    } else {
        emscripten_resume_main_loop();
        if (sound) sound->OnApplicationFocus(true);
    }
}

// The sounds are in /assets/audio (or could not be had: the game then plays without them).
EMSCRIPTEN_KEEPALIVE void sawdust_sounds_ready() {
    if (!g_World || !g_OpenSound) return;
    const std::function<void(engine::World&)> open = std::move(g_OpenSound);
    g_OpenSound = nullptr;
    open(*g_World);
}

// The page's sound has just been let out. Until then the playlist ran on the game's clock with
// nothing heard, so it starts again from its first track.
EMSCRIPTEN_KEEPALIVE void sawdust_audio_unlocked() {
    if (SoundManager::HasInstance()) SoundManager::Instance()->RestartPlaylist();
}

// What the page's history follows, polled in each of its frames: bit 0, the game is at rest on
// home with nothing over it (the browser's Back may leave the page); bit 1, the level shown is
// won. Read-only and allocation-free.
EMSCRIPTEN_KEEPALIVE int sawdust_status() {
    int status = 0;
    const UIManager* ui = UIManager::Instance();
    if (ui && ui->isHome && ui->pfb_Home && ui->pfb_Home->IsVisible() && !BoardInputBlocked(*ui) &&
        !(ui->pfb_Loading && ui->pfb_Loading->IsVisible()) && !(ui->pfb_Result && ui->pfb_Result->IsVisible())) {
        status |= 1;
    }
    if (GameManager::HasInstance() && GameManager::Instance()->win) status |= 2;
    return status;
}

// The page's safe-area insets (env(safe-area-inset-*)), in CSS pixels, which are the window's
// points: read before the game starts and again whenever the viewport turns or changes size.
EMSCRIPTEN_KEEPALIVE void sawdust_set_safe_area(float top, float right, float bottom, float left) {
    sawdust::SetSafeAreaPoints({top, right, bottom, left});
}

// The browser's Back (or a phone's back gesture): what Escape does.
EMSCRIPTEN_KEEPALIVE void sawdust_back() {
    if (!g_World) return;
    if (KeyControl* keys = g_World->FindObjectOfType<KeyControl>()) keys->Back();
}

// Show a move's work in the last frame, in ms: its search's slices and the memory it gives
// back (0 when it has none), for the browser bench's frame figures.
EMSCRIPTEN_KEEPALIVE double sawdust_search_ms() {
    return MoveAdvisor::HasInstance() ? MoveAdvisor::Instance()->LastFrameSeconds() * 1000.0 : 0.0;
}

// What the game shows, as JSON, for the page's tests: read-only.
EMSCRIPTEN_KEEPALIVE const char* sawdust_state() {
    std::ostringstream out;
    out << "{\"started\":" << (g_World ? "true" : "false");
    if (g_World) out << ",\"time\":" << g_World->UnscaledTime();
    out << ",\"ready\":" << (g_Settled && g_Settled() ? "true" : "false");
    out << ",\"saved\":" << (g_Prefs && g_Prefs->IsSaved() ? "true" : "false");
    if (g_Prefs) {
        out << ",\"apple\":" << Quoted(g_Prefs->GetString(PrefKey::Apple))
            << ",\"appleHard\":" << Quoted(g_Prefs->GetString(PrefKey::AppleHard))
            << ",\"myLevels\":" << Quoted(g_Prefs->GetString(MyLevelsKey::Codes));
    }
    if (const ::PlayerData* data = Facade::Data()) {
        out << ",\"reducedMotion\":" << data->ReducedMotion() << ",\"textSize\":" << data->TextSize()
            << ",\"languageSetting\":" << Quoted(data->Language());
    }
    out << ",\"language\":" << Quoted(Strings::Current().Language());
    if (g_World) out << ",\"muted\":" << (g_World->Audio().Muted() ? "true" : "false");
    if (SoundManager::HasInstance()) {
        const engine::AudioSource* music = SoundManager::Instance()->backgroundMusicSource;
        if (music) {
            out << ",\"music\":{\"playing\":" << (music->IsPlaying() ? "true" : "false") << ",\"volume\":" << music->Volume()
                << ",\"position\":" << music->Time()
                << ",\"clip\":" << Quoted(music->clip ? music->clip->name : "") << '}';
        }
    }
    if (const auto* app = dynamic_cast<const AppScript*>(g_Script.get())) {
        out << ",\"screens\":[";
        const std::vector<std::string> shown = app->VisibleScreens();
        for (size_t i = 0; i < shown.size(); ++i) out << (i ? "," : "") << Quoted(shown[i]);
        out << ']';
    }
    if (const UIManager* ui = UIManager::Instance(); ui && ui->pfb_Editor && ui->pfb_Editor->IsVisible() && ui->pfb_Editor->verdict) {
        out << ",\"editor\":" << Quoted(ui->pfb_Editor->verdict->text);
    }
    if (const UIManager* ui = UIManager::Instance(); ui && ui->pfb_Transfer && ui->pfb_Transfer->IsOpen()) {
        out << ",\"transfer\":" << Quoted(ui->pfb_Transfer->message->text);
    }
    if (GameManager::HasInstance() && WormController::HasInstance()) {
        const GameManager* game = GameManager::Instance();
        const WormController* worm = WormController::Instance();
        if (g_Prefs) {
            // The stored index: reading it through the player data would rewrite the caption.
            out << ",\"level\":" << g_Prefs->GetInt(game->hard ? PrefKey::CurrentHardLevel : PrefKey::CurrentLevel);
        }
        out << ",\"hard\":" << (game->hard ? "true" : "false") << ",\"won\":" << (game->win ? "true" : "false")
            << ",\"creating\":" << (game->creating ? "true" : "false")
            << ",\"own\":" << (game->ownLevel ? "true" : "false")
            << ",\"canMove\":" << (worm->CanMove ? "true" : "false") << ",\"worm\":[";
        Pos(out, worm->WP_Head->PosInMap);
        out << ',';
        Pos(out, worm->WP_Body->PosInMap);
        out << ',';
        Pos(out, worm->WP_Tail->PosInMap);
        out << ']';
    }
    if (UIManager::HasInstance() && UIManager::Instance()->pfb_Gameplay) {
        if (const MoveHelp* help = UIManager::Instance()->pfb_Gameplay->GetComponent<MoveHelp>()) out << ",\"help\":" << help->StateJson();
    }
    out << '}';
    g_State = out.str();
    return g_State.c_str();
}

// Where the game's screens lie, for the page's tests, in canvas pixels from the top-left as
// [x, y, w, h]: the window, its safe area (the window less the page's insets), the banner when
// shown and every shown control ("SCREEN/FIELD"). Read-only.
EMSCRIPTEN_KEEPALIVE const char* sawdust_layout() {
    if (!g_World || !g_Script) {
        g_State = "{\"error\":\"the game has not started\"}";
        return g_State.c_str();
    }
    const engine::UiSystem& ui = engine::UiSystem::Of(*g_World);
    const engine::Vec2 window = ui.ScreenSize();
    const engine::Rect safe = ui.SafeRect();
    auto rect = [](float x, float y, float w, float h) {
        std::ostringstream r;
        r << '[' << x << ',' << y << ',' << w << ',' << h << ']';
        return r.str();
    };
    std::ostringstream out;
    out << "{\"window\":" << rect(0, 0, window.x, window.y)
        << ",\"safe\":" << rect(safe.x, window.y - safe.y - safe.h, safe.w, safe.h);
    if (AdOverlays::HasInstance()) {
        const pfb_AdBanner* banner = AdOverlays::Instance()->pfb_AdBanner;
        if (banner && banner->IsVisible() && banner->strip && banner->strip->ActiveInHierarchy()) {
            if (const auto* r = banner->strip->GetComponent<engine::RectTransform>()) {
                const engine::Rect b = WindowRectAtRest(*r, window.y);
                out << ",\"banner\":" << rect(b.x, b.y, b.w, b.h);
            }
        }
    }
    if (const auto* app = dynamic_cast<const AppScript*>(g_Script.get())) {
        out << ",\"controls\":{" << app->ControlsJson(window.y) << '}';
    }
    out << '}';
    g_State = out.str();
    return g_State.c_str();
}

// Where a finger would touch a screen's control (`field` of `screen`, or with screen "list"
// the cell of level number `field`), as JSON in canvas pixels from the top-left corner:
// {"x":..,"y":..,"tappable":bool}, or {"error":"..."} when there is no such control now.
EMSCRIPTEN_KEEPALIVE const char* sawdust_control(const char* screen, const char* field) {
    std::ostringstream out;
    if (!g_Script || !g_World) {
        g_State = "{\"error\":\"the game has not started\"}";
        return g_State.c_str();
    }
    IScriptApp& target = *g_Script;
    const engine::RectTransform* rect = nullptr;
    bool tappable = false;
    std::string why;
    if (std::string(screen) == "list") {
        const IScriptApp::ListProbe probe = target.ProbeList(static_cast<int32_t>(std::atoi(field)));
        rect = probe.shown ? probe.cell : nullptr;
        tappable = rect != nullptr;
        if (!rect) why = "no cell of that level is on the list shown";
    } else if (engine::Node* control = target.FindControl(screen, field, why)) {
        rect = control->GetComponent<engine::RectTransform>();
        tappable = target.CanTap(*control) && !(target.OnGameplay(*control) && target.PlayBusy());
        if (!rect) why = "it has no rect";
    }
    if (!rect) {
        out << "{\"error\":" << Quoted(why) << '}';
    } else {
        const engine::UiSystem& ui = engine::UiSystem::Of(*g_World);
        const engine::Vec2 centre = ui.ScreenPointOf(*rect);
        // A finger lands on whatever is drawn on top there: a list still grown to nothing, or a
        // control under a panel, is not there to be tapped yet.
        const engine::Graphic* hit = ui.Raycast(centre);
        const engine::Node& node = rect->GetNode();
        if (!hit || (&hit->GetNode() != &node && !hit->GetNode().IsChildOf(&node))) tappable = false;
        out << "{\"x\":" << centre.x << ",\"y\":" << ui.ScreenSize().y - centre.y
            << ",\"tappable\":" << (tappable ? "true" : "false") << '}';
    }
    g_State = out.str();
    return g_State.c_str();
}

} // extern "C"

int main(int argc, char** argv) {
    sawdust_keep_sdl_helpers();
    const sawdust::ParsedLaunch parsed = sawdust::ParseLaunchOptions(argc, argv);
    if (!parsed.options || parsed.headless || parsed.help || parsed.version) {
        const std::string why = !parsed.options ? parsed.error : "the page plays the game in its window only";
        std::fprintf(stderr, "sawdust: %s\n", why.c_str());
        sawdust_refused(("The address asks for options the game cannot take: " + why).c_str());
        return 2;
    }
    g_Options = *parsed.options;
    PlayerData::reducedMotionDefault = sawdust_prefers_reduced_motion();
    char locale[64] = {};
    sawdust_preferred_language(locale, sizeof(locale));
    g_Options.systemLanguage = std::string(LanguageForLocale(locale));
    g_SizeGiven = std::any_of(argv, argv + argc, [](const char* a) { return std::string(a).rfind("--size", 0) == 0; });
    sawdust_prepare();
    return 0;
}
