#include "platform/sdl/Window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <time.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/ui/UiSystem.h"
#include "platform/store/AssetDir.h"
#include "platform/sdl/ArtCache.h"
#include "platform/sdl/Keys.h"
#include "platform/sdl/Pads.h"
#include "platform/sdl/Painter.h"
#include "platform/sdl/PinLibraries.h"
#include "platform/sdl/TextCache.h"
#include "platform/app/View.h"
#include "services/SoundManager.h"

namespace sawdust {

namespace {

// Taken during static initialisation, as close to the launch as the program can see.
const auto kLaunchTime = std::chrono::steady_clock::now();

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr float kMaxFrameSeconds = 0.1f; // a stall (drag, breakpoint) must not jump the game ahead
// At rest the loop sleeps until input or the next due work (a timer, or a component that
// counts time in its Update and asked the world to wake it), however long that is.
// Frames in a row that showed nothing new before the loop dares to sleep.
constexpr int kStillFramesBeforeSleep = 3;

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

// Away from the window (focus lost or minimised) the music pauses and everything is muted.
void FocusChanged(Uint8 windowEvent) {
    const bool away = windowEvent == SDL_WINDOWEVENT_FOCUS_LOST || windowEvent == SDL_WINDOWEVENT_MINIMIZED;
    const bool back = windowEvent == SDL_WINDOWEVENT_FOCUS_GAINED || windowEvent == SDL_WINDOWEVENT_RESTORED;
    if ((away || back) && SoundManager::HasInstance()) SoundManager::Instance()->OnApplicationFocus(back);
}

// Where rasterized art is kept between launches: the user's cache folder. Empty (no disk
// cache) where there is none.
std::string ArtDiskCacheDir() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') return std::string(cache) + "/sawdust/art";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/sawdust/art";
    return {};
#endif
}

// Without a GPU (a virtual X display, a machine without graphics) OpenGL is Mesa's llvmpipe:
// hundreds of milliseconds and tens of MiB to start, and a frame of the game no faster than
// SDL's software renderer, which also keeps its picture between frames so that only what
// changed is drawn again. There the software renderer it is, drawing straight into the
// window (no GL-backed window surface either). SDL_RENDER_DRIVER and
// SDL_FRAMEBUFFER_ACCELERATION in the environment still decide over this.
// SDL opens X's input method in the user's locale, and for a UTF-8 locale Xlib first parses
// half a megabyte of compose sequences (a quarter of the time to the first frame). The game
// reads keys, never typed text: the input method opens in the C locale, and the environment
// is put back right after.
int StartVideo() {
    constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
#ifdef __EMSCRIPTEN__
    return SDL_Init(kSubsystems);
#else
    const char* set = std::getenv("LC_ALL");
    const std::string kept = set ? set : "";
    setenv("LC_ALL", "C", 1);
    const int result = SDL_Init(kSubsystems);
    if (set) {
        setenv("LC_ALL", kept.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    return result;
#endif
}

void PickRenderer() {
#ifndef __EMSCRIPTEN__
    bool gpu = false;
    for (int node = 128; node < 136 && !gpu; ++node) {
        gpu = access(("/dev/dri/renderD" + std::to_string(node)).c_str(), R_OK | W_OK) == 0;
    }
    if (gpu) return;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#endif
}

// Writes a surface as PNG; the empty string on success, else why not. SDL_image is linked in,
// built with PNG alone (tools/deps.sh), so it maps nothing of its own.
std::string SavePng(SDL_Surface* surface, const std::string& path) {
    return IMG_SavePNG(surface, path.c_str()) == 0 ? std::string() : std::string(IMG_GetError());
}

// SDL's libraries, shut down in reverse order of start-up.
struct SdlLibraries {
    bool sdl = false;
    bool ttf = false;
    ~SdlLibraries() {
        if (ttf) TTF_Quit();
        if (sdl) SDL_Quit();
    }
};

// The insets the next frame applies, in window points.
engine::Insets g_SafeAreaPoints{};

class DesktopWindow {
public:
    DesktopWindow(const LaunchOptions& options, engine::IPreferenceStore& prefs) : m_Options(options), m_Prefs(prefs) {}

    ~DesktopWindow() {
        // The scene goes first, while everything it might touch still exists.
        m_Script.reset();
        m_ScriptApp.reset();
        m_World.reset();
        m_Pads.reset();
        m_Painter.reset();
        m_Text.reset();
        m_Art.reset();
        if (m_Renderer) SDL_DestroyRenderer(m_Renderer);
        if (m_Window) SDL_DestroyWindow(m_Window);
    }

    bool Open();
    // Empty on success, else why the scene could not be built.
    std::string BuildScene(const SceneBuilder& buildScene);
    int RunInteractive();
    // One frame of the interactive loop; false once the game is to end.
    bool Frame();
    int RunScreenshot();
    // A script that stopped on a step it could not do; says why on stderr.
    bool ScriptFailed() const;
    int RunBench();

private:
    // Pixels of the picture on screen, drawn piece by piece, that a whole repaint of the same
    // frame draws otherwise; the screen holds the whole repaint after.
    size_t RedrawDiffers();
    std::vector<Uint32> m_Partial, m_Whole;
    void HandleEvents(bool acceptInput);
    void Step(float dt);
    void HandleEvent(const SDL_Event& event);
    // Builds the frame's draw list; false when it would paint what is already on screen.
    bool FrameChanged();
    void Render();
    void Paint();
    void Present();
    // How long the interactive loop may sleep before the next frame; 0 to keep the frame pace.
    double IdleSeconds() const;
    engine::Vec2 WindowPointToPixel(float x, float y) const;
    void ToggleFullscreen();

    LaunchOptions m_Options;
    engine::IPreferenceStore& m_Prefs;
    std::function<void(engine::World&)> m_BeforeTick;
    std::function<bool()> m_Settled;
    std::function<void(engine::World&)> m_AfterFirstFrame;
    void AfterFirstFrame();
    std::shared_ptr<IScriptApp> m_ScriptApp;
    std::unique_ptr<ScriptRunner> m_Script;
    int m_ExitCode = 0; // of the interactive loop: a script that failed ends it with its code
    std::function<void(engine::Vec2)> m_CanvasChanged;
    engine::Vec2 m_Canvas{0.0f, 0.0f};
    SDL_Window* m_Window = nullptr;
    SDL_Renderer* m_Renderer = nullptr;
    std::unique_ptr<ArtCache> m_Art;
    std::unique_ptr<TextCache> m_Text;
    std::unique_ptr<Painter> m_Painter;
    std::unique_ptr<GamePads> m_Pads;
    std::unique_ptr<engine::World> m_World;
    // The fit of the last frame drawn: what the player saw when they pointed.
    engine::Camera m_LastCamera;
    engine::Vec2 m_LastScreenSize{1080.0f, 1920.0f};
    bool m_Running = true;
    Uint64 m_FrameStart = 0; // the interactive loop's clock at the start of the last frame
    bool m_Ticked = false;   // the first frame starts the scene before any time passes
    float m_MaxFrameDt = kMaxFrameSeconds; // raised while the loop sleeps on purpose
    uint64_t m_ShownDigest = 0; // of the draw list on screen
    bool m_Shown = false;       // false: the screen needs painting whatever the digest says
    int m_StillFrames = 0;
    bool m_MouseHeld = false;
    bool m_FingerDown = false;
    bool m_Presented = false;
    double m_FirstPresentSeconds = 0.0;
};

bool DesktopWindow::Open() {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    m_Window = SDL_CreateWindow("Sawdust", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_Options.windowWidth,
                                m_Options.windowHeight, flags);
    if (!m_Window) {
        std::fprintf(stderr, "sawdust: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(m_Window, 180, 320);

    // Vsync paces the interactive loop; timing runs measure the frames themselves.
    const Uint32 vsync = m_Options.Benchmarks() ? 0 : SDL_RENDERER_PRESENTVSYNC;
    m_Renderer = SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!m_Renderer) {
        engine::Log::Warning(std::string("window: no accelerated renderer (") + SDL_GetError() +
                             "), drawing in software");
        m_Renderer = SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m_Renderer) {
        std::fprintf(stderr, "sawdust: cannot create a renderer: %s\n", SDL_GetError());
        return false;
    }
    PinLoadedLibraries();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_Renderer, &info);
    engine::Log::Info(std::string("window: ") + SDL_GetCurrentVideoDriver() + " video, renderer " + info.name +
                      ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? " with vsync" : ""));

    m_Art = std::make_unique<ArtCache>(m_Renderer, platform::AssetDir() + "/art", ArtDiskCacheDir());
    m_Text = std::make_unique<TextCache>(m_Renderer, SAWDUST_FONT_DIR, SAWDUST_FALLBACK_FONT);
    m_Painter = std::make_unique<Painter>(m_Renderer, *m_Art, *m_Text);
    m_Pads = std::make_unique<GamePads>();

    m_World = std::make_unique<engine::World>();
    m_World->SetVersion(SAWDUST_VERSION);
    m_World->SetPrefs(&m_Prefs);
    engine::UiSystem::Of(*m_World).SetTextMetrics(m_Text.get());
    return true;
}

std::string DesktopWindow::BuildScene(const SceneBuilder& buildScene) {
    if (!buildScene) return {};
    SceneSetup setup = buildScene(*m_World, m_Options);
    m_BeforeTick = std::move(setup.beforeTick);
    m_Settled = std::move(setup.settled);
    m_AfterFirstFrame = std::move(setup.afterFirstFrame);
    m_CanvasChanged = std::move(setup.canvasChanged);
    if (!setup.error.empty()) return setup.error;
    if (!m_Options.script.empty()) {
        if (!setup.script) return "--script: this scene takes no scripted input";
        m_ScriptApp = std::move(setup.script);
        m_Script = std::make_unique<ScriptRunner>(ParseScript(m_Options.script).steps, *m_ScriptApp);
        if (std::string error = m_Script->Check(); !error.empty()) return "--script: " + error;
    }
    return {};
}

void DesktopWindow::AfterFirstFrame() {
    if (!m_AfterFirstFrame) return;
    auto run = std::move(m_AfterFirstFrame);
    m_AfterFirstFrame = nullptr;
    run(*m_World);
    m_Art->TrimDisk(ArtCache::kDiskBudgetBytes);
}

bool DesktopWindow::ScriptFailed() const {
    if (!m_Script || !m_Script->Failed()) return false;
    std::fprintf(stderr, "sawdust: --script: %s\n", m_Script->Error().c_str());
    return true;
}

void DesktopWindow::Step(float dt) {
    if (m_CanvasChanged) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_Renderer, &w, &h);
        const engine::Vec2 canvas = View::Fit(m_World->GetCamera(), m_LastScreenSize, w, h).canvasSize;
        if (canvas != m_Canvas) {
            m_Canvas = canvas;
            m_CanvasChanged(canvas);
        }
    }
    if (m_Script && !m_Script->Done()) {
        // Window points (as `tap X,Y` gives them) to the drawable's pixels.
        int winW = 1, winH = 1, pixW = 1, pixH = 1;
        SDL_GetWindowSize(m_Window, &winW, &winH);
        SDL_GetRendererOutputSize(m_Renderer, &pixW, &pixH);
        m_Script->SetPointScale(static_cast<float>(pixW) / static_cast<float>(std::max(winW, 1)),
                                static_cast<float>(pixH));
        m_Script->Feed(*m_World);
    }
    if (m_BeforeTick) m_BeforeTick(*m_World);
    {
        // The canvases scale to the drawable's pixels before the frame lays them out, and fit
        // into what the safe-area insets (in points) leave of them.
        int w = 0, h = 0, winW = 1, winH = 1;
        SDL_GetRendererOutputSize(m_Renderer, &w, &h);
        SDL_GetWindowSize(m_Window, &winW, &winH);
        engine::UiSystem::Of(*m_World).SetScreenSize(w, h);
        const float sx = static_cast<float>(w) / static_cast<float>(std::max(winW, 1));
        const float sy = static_cast<float>(h) / static_cast<float>(std::max(winH, 1));
        const engine::Insets in = g_SafeAreaPoints;
        engine::UiSystem::Of(*m_World).SetSafeInsets({in.top * sy, in.right * sx, in.bottom * sy, in.left * sx});
    }
    m_World->Tick(dt);
}

engine::Vec2 DesktopWindow::WindowPointToPixel(float x, float y) const {
    // Window points to drawable pixels, flipped so y runs up as the UI's does.
    int winW = 1, winH = 1, pixW = 1, pixH = 1;
    SDL_GetWindowSize(m_Window, &winW, &winH);
    SDL_GetRendererOutputSize(m_Renderer, &pixW, &pixH);
    const float px = x * static_cast<float>(pixW) / static_cast<float>(std::max(winW, 1));
    const float py = y * static_cast<float>(pixH) / static_cast<float>(std::max(winH, 1));
    return {px, static_cast<float>(pixH) - py};
}

void DesktopWindow::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(m_Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void DesktopWindow::HandleEvents(bool acceptInput) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            m_Running = false;
        } else if (acceptInput) {
            HandleEvent(event);
        }
    }
}

void DesktopWindow::HandleEvent(const SDL_Event& event) {
    engine::Input& input = m_World->GetInput();
    if (m_Pads && m_Pads->Handle(event, input)) return;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        // Uncovered, resized or moved to another display: what was on screen is gone.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
            m_Shown = false;
            m_Painter->Invalidate();
        }
        // Keys released while another window has focus never reach us.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            input.ReleaseAll();
            m_MouseHeld = false;
            m_FingerDown = false;
        }
        FocusChanged(event.window.event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        const SDL_Keycode key = event.key.keysym.sym;
        if (down && event.key.repeat) break; // held keys stay held; the game paces its own repeats
        if (key == SDLK_F11) {
            if (down) ToggleFullscreen();
            break;
        }
        const engine::Key mapped = ToEngineKey(key);
        if (mapped != engine::Key::Unknown) input.SetKey(mapped, down);
        break;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        input.SetPointer(WindowPointToPixel(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)),
                         m_MouseHeld);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        m_MouseHeld = event.type == SDL_MOUSEBUTTONDOWN;
        input.SetPointer(WindowPointToPixel(static_cast<float>(event.button.x), static_cast<float>(event.button.y)),
                         m_MouseHeld);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Every finger is its own pointer; positions are fractions of the window.
        const bool pressed = event.type != SDL_FINGERUP;
        int winW = 1, winH = 1;
        SDL_GetWindowSize(m_Window, &winW, &winH);
        input.SetTouch(static_cast<int64_t>(event.tfinger.fingerId),
                       WindowPointToPixel(event.tfinger.x * static_cast<float>(winW),
                                          event.tfinger.y * static_cast<float>(winH)),
                       pressed);
        break;
    }
    default: break;
    }
}

void DesktopWindow::Render() {
    m_World->BuildDrawList();
    Paint();
}

bool DesktopWindow::FrameChanged() {
    const uint64_t digest = m_World->BuildDrawList().Digest();
    const bool changed = !m_Shown || digest != m_ShownDigest;
    m_ShownDigest = digest;
    m_Shown = true;
    return changed;
}

void DesktopWindow::Paint() {
    // The list last built by the world.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_Renderer, &w, &h);
    const engine::DrawList& list = m_World->LastDrawList();
    m_LastCamera = list.camera;
    m_LastScreenSize = list.screenSize;
    m_Painter->Draw(list, w, h);
}

void DesktopWindow::Present() {
    SDL_RenderPresent(m_Renderer);
    if (!m_Presented) {
        m_Presented = true;
        m_FirstPresentSeconds = SecondsSince(kLaunchTime);
    }
}

bool DesktopWindow::Frame() {
    HandleEvents(true);
    if (!m_Running || m_World->QuitRequested()) return false;
    const Uint64 now = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const float elapsed = static_cast<float>(static_cast<double>(now - m_FrameStart) / frequency);
    m_FrameStart = now;
    Step(m_Ticked ? std::min(elapsed, m_MaxFrameDt) : 0.0f);
    m_Ticked = true;
    m_MaxFrameDt = kMaxFrameSeconds;
    if (ScriptFailed()) {
        m_ExitCode = m_Script->ErrorCode();
        return false;
    }
    // A frame that shows nothing new is neither painted nor presented.
    if (FrameChanged()) {
        Paint();
        Present();
        m_StillFrames = 0;
    } else {
        ++m_StillFrames;
    }
    if (m_Presented) AfterFirstFrame();
    return true;
}

double DesktopWindow::IdleSeconds() const {
    if (m_StillFrames < kStillFramesBeforeSleep) return 0.0;
    if (m_Script && !m_Script->Done()) return 0.0;
    engine::Input& input = m_World->GetInput();
    if (m_MouseHeld || m_FingerDown || input.AnyHeld()) return 0.0; // a held key or finger paces itself
    // SDL's wait takes whole milliseconds in an int: a day is as good as forever.
    return std::min(m_World->SecondsUntilWork(), 86400.0);
}


int DesktopWindow::RunInteractive() {
    m_FrameStart = SDL_GetPerformanceCounter();
    m_Ticked = false;
#ifdef __EMSCRIPTEN__
    // The browser calls each frame on its own display refresh, from after this returns for as
    // long as the page lives.
    emscripten_set_main_loop_arg(
        [](void* self) {
            if (!static_cast<DesktopWindow*>(self)->Frame()) emscripten_cancel_main_loop();
        },
        this, 0, false);
    return 0;
#else
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    double deadline = static_cast<double>(m_FrameStart) / frequency;
    while (Frame()) {
        double now = static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
        if (const double idle = IdleSeconds(); idle > 0.0) {
            // Nothing moves: sleep until input arrives or the next work falls due.
            const int ms = static_cast<int>(std::ceil(idle * 1000.0));
            SDL_WaitEventTimeout(nullptr, std::max(ms, 1));
            m_MaxFrameDt = static_cast<float>(idle) + kMaxFrameSeconds;
            deadline = static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
            continue;
        }
        // Vsync usually holds us to the display; where it does not, sleep to 60 frames a second.
        deadline += kFrameSeconds;
        now = static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
        if (now < deadline - 0.001) {
            SDL_Delay(static_cast<Uint32>((deadline - now) * 1000.0));
        } else if (now > deadline + kFrameSeconds) {
            deadline = now; // far behind: do not try to catch up
        }
    }
    if (!m_World->QuitRequested()) m_World->Quit();
    return m_ExitCode;
#endif
}

int DesktopWindow::RunScreenshot() {
    // Simulated time at fixed steps, so the same command always yields the same picture.
    const int steps = static_cast<int>(std::lround(m_Options.screenshotAfter / kFrameSeconds));
    Step(0.0f);
    AfterFirstFrame();
    // A script plays to its end first; --after counts from there. Each step has its own
    // patience, so this ends.
    while (m_Script && !m_Script->Done() && m_Running && !m_World->QuitRequested()) {
        HandleEvents(false);
        Step(static_cast<float>(kFrameSeconds));
    }
    if (ScriptFailed()) {
        m_World->Quit();
        return m_Script->ErrorCode();
    }
    for (int i = 0; i < steps && m_Running && !m_World->QuitRequested(); ++i) {
        HandleEvents(false);
        Step(static_cast<float>(kFrameSeconds));
    }
    Render();

    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_Renderer, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    int code = 0;
    if (!shot || SDL_RenderReadPixels(m_Renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0) {
        std::fprintf(stderr, "sawdust: cannot read the window's pixels: %s\n", SDL_GetError());
        code = 1;
    } else {
        // The window has no meaningful alpha; the picture is opaque.
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) + y * shot->pitch);
            for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
        }
        if (const std::string error = SavePng(shot, m_Options.screenshotPath); !error.empty()) {
            std::fprintf(stderr, "sawdust: cannot write %s: %s\n", m_Options.screenshotPath.c_str(), error.c_str());
            code = 1;
        }
    }
    if (shot) SDL_FreeSurface(shot);
    Present();
    m_World->Quit();
    return code;
}

int DesktopWindow::RunBench() {
    std::vector<double> cpu, wall;
    cpu.reserve(static_cast<size_t>(m_Options.benchFrames));
    wall.reserve(static_cast<size_t>(m_Options.benchFrames));
    Step(0.0f);
    Render();
    Present();
    AfterFirstFrame();
    // A script plays out drawn frame by frame (each step has its own patience, so this ends);
    // then, within reason, until the scene has settled (boards carried in, art rasterized).
    int warmup = 0;
    size_t differ = 0;
    while (m_Script && !m_Script->Done() && m_Running && !m_World->QuitRequested()) {
        HandleEvents(false);
        Step(static_cast<float>(kFrameSeconds));
        Render();
        if (m_Options.checkRedraw) differ += RedrawDiffers();
        Present();
        ++warmup;
    }
    if (ScriptFailed()) {
        m_World->Quit();
        return m_Script->ErrorCode();
    }
    constexpr int kMaxWarmupFrames = 20 * 60;
    for (int settling = 0; m_Settled && !m_Settled() && settling < kMaxWarmupFrames && m_Running; ++settling) {
        HandleEvents(false);
        Step(static_cast<float>(kFrameSeconds));
        Render();
        if (m_Options.checkRedraw) differ += RedrawDiffers();
        Present();
        ++warmup;
    }
    for (int i = 0; i < m_Options.benchFrames && m_Running; ++i) {
        const double cpuStart = ThreadCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        HandleEvents(false);
        Step(static_cast<float>(kFrameSeconds));
        Render();
        Present();
        cpu.push_back((ThreadCpuSeconds() - cpuStart) * 1000.0);
        wall.push_back(SecondsSince(wallStart) * 1000.0);
        if (m_Options.checkRedraw) differ += RedrawDiffers(); // after the frame's figures
    }
    // The last frame as drawn piece by piece against the same frame drawn whole: a renderer
    // that redraws only what changed must end on the same picture.
    differ += RedrawDiffers();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_Renderer, &w, &h);
    // A baseline for the figures: copying a whole window's picture to it and presenting it.
    std::vector<double> copy;
    if (SDL_Texture* picture = SDL_CreateTexture(m_Renderer, SDL_GetWindowPixelFormat(m_Window),
                                                 SDL_TEXTUREACCESS_STATIC, w, h)) {
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_RenderSetClipRect(m_Renderer, nullptr);
        for (int i = 0; i < 30; ++i) {
            const double cpuStart = ThreadCpuSeconds();
            SDL_RenderCopy(m_Renderer, picture, nullptr, nullptr);
            SDL_RenderPresent(m_Renderer);
            copy.push_back((ThreadCpuSeconds() - cpuStart) * 1000.0);
        }
        SDL_DestroyTexture(picture);
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_Renderer, &info);
    std::printf("{\"bench\":\"window\",\"renderer\":\"%s\",\"pixels\":\"%dx%d\",\"warmup_frames\":%d,\"frames\":%zu,"
                "\"draw_items\":%zu,\"cpu_ms_median\":%.4f,\"cpu_ms_p99\":%.4f,\"wall_ms_median\":%.4f,"
                "\"wall_ms_p90\":%.4f,\"wall_ms_p99\":%.4f,\"frames_over_16ms\":%zu,\"first_frame_ms\":%.2f,"
                "\"rasterizations\":%d,\"copy_ms_median\":%.4f,\"redraw_differs\":%zu}\n",
                info.name, w, h, warmup, cpu.size(), m_World->BuildDrawList().items.size(), Percentile(cpu, 0.5),
                Percentile(cpu, 0.99), Percentile(wall, 0.5), Percentile(wall, 0.9), Percentile(wall, 0.99),
                static_cast<size_t>(std::count_if(wall.begin(), wall.end(), [](double ms) { return ms > 1000.0 / 60.0; })),
                m_FirstPresentSeconds * 1000.0,
                m_Art->Rasterizations(), Percentile(copy, 0.5), differ);
    std::fflush(stdout);
    m_World->Quit();
    return 0;
}

size_t DesktopWindow::RedrawDiffers() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_Renderer, &w, &h);
    const size_t pixelCount = static_cast<size_t>(w) * static_cast<size_t>(h);
    m_Partial.resize(pixelCount);
    m_Whole.resize(pixelCount);
    SDL_RenderReadPixels(m_Renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, m_Partial.data(), w * 4);
    m_Painter->Invalidate();
    Paint();
    SDL_RenderReadPixels(m_Renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, m_Whole.data(), w * 4);
    // Blending a piece rounds a level differently now and then; a wrong piece is far off.
    auto far = [](Uint32 a, Uint32 b) {
        for (int shift = 0; shift < 24; shift += 8) {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) return true;
        }
        return false;
    };
    size_t differ = 0;
    for (size_t i = 0; i < pixelCount; ++i) differ += far(m_Partial[i], m_Whole[i]) ? 1 : 0;
    return differ;
}

} // namespace

void SetSafeAreaPoints(engine::Insets insets) { g_SafeAreaPoints = insets; }

int RunWindow(const LaunchOptions& options, const SceneBuilder& buildScene, engine::IPreferenceStore& prefs) {
    g_SafeAreaPoints = options.safeArea;
    // Touch arrives as finger events; the synthesized mouse copies would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    PickRenderer();

    // On the heap: in a browser the frame loop runs on after this returns, and owns them then.
    auto libraries = std::make_unique<SdlLibraries>();
    libraries->sdl = StartVideo() == 0;
    if (!libraries->sdl) {
        std::fprintf(stderr, "sawdust: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    libraries->ttf = TTF_Init() == 0;
    if (!libraries->ttf) engine::Log::Warning(std::string("text: SDL_ttf did not start: ") + TTF_GetError());

    int code = 1;
    auto window = std::make_unique<DesktopWindow>(options, prefs);
    if (window->Open()) {
        if (const std::string error = window->BuildScene(buildScene); !error.empty()) {
            std::fprintf(stderr, "sawdust: %s\n", error.c_str());
            code = 2;
        } else if (options.TakesScreenshot()) {
            code = window->RunScreenshot();
        } else if (options.Benchmarks()) {
            code = window->RunBench();
        } else {
            code = window->RunInteractive();
#ifdef __EMSCRIPTEN__
            (void)window.release(); // the page's frame loop holds them now
            (void)libraries.release();
#endif
        }
    }
    // The window (and the world in it) goes before the libraries shut down and before the
    // store it writes to.
    window.reset();
    return code;
}

} // namespace sawdust
