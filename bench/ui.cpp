// The screens' cost: a frame of the home screen while a finger scrolls its level list (the
// pool re-binding rows, the scroll view's drag and fling, the UI's draw list), and the time
// from launch to the home screen's first frame. Headless, so this is the game's own CPU time,
// not the painter's.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "board/LevelData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "progress/PlayerData.h"
#include "platform/store/LevelFiles.h"

namespace {

using sawdust::ScriptedApp;

double ThreadCpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

const LevelLists& Pack() {
    static const LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    return pack;
}

engine::MemoryPreferenceStore ReturningPlayer() {
    engine::MemoryPreferenceStore store;
    store.SetInt(PrefKey::FirstOpen, 1); // no tutorial over the list
    return store;
}

// 600 frames of a finger on the list: strokes up and down of 40 frames each, let go between
// them so the list also flings and springs back at its ends. Median and 99th percentile of
// one frame's CPU time (input, tick, draw list), in microseconds.
void BM_HomeListScrollFrame(benchmark::State& state) {
    constexpr int kFrames = 600;
    constexpr int kStroke = 40;
    engine::MemoryPreferenceStore store = ReturningPlayer();
    ScriptedApp app(Pack().normal, Pack().hard, &store);
    if (!app.StartError().empty()) {
        state.SkipWithError(app.StartError().c_str());
        return;
    }
    app.Advance(2.0); // the list has grown in
    engine::World& world = app.World();
    const IScriptApp::ListProbe probe = app.Target().ProbeList(0);
    if (!probe.viewport) {
        state.SkipWithError("no level list");
        return;
    }
    const engine::Vec2 centre = engine::UiSystem::Of(world).ScreenPointOf(*probe.viewport);
    std::vector<double> frames;
    frames.reserve(kFrames);
    for (auto _ : state) {
        frames.clear();
        for (int f = 0; f < kFrames; ++f) {
            const int stroke = f / kStroke, at = f % kStroke;
            const float dir = stroke % 4 < 2 ? 1.0f : -1.0f; // two strokes down the list, two back
            const bool held = at < kStroke - 4;              // a few frames with the finger off
            const double start = ThreadCpuMicros();
            world.GetInput().SetPointer(centre + engine::Vec2{0.0f, dir * (static_cast<float>(at) * 18.0f - 300.0f)}, held);
            world.Tick(ScriptedApp::kFrame);
            benchmark::DoNotOptimize(world.BuildDrawList().items.size());
            frames.push_back(ThreadCpuMicros() - start);
        }
    }
    state.counters["frame_us_median"] = Percentile(frames, 0.5);
    state.counters["frame_us_p99"] = Percentile(frames, 0.99);
    state.counters["frames"] = kFrames;
}
BENCHMARK(BM_HomeListScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// From nothing to the home screen's first frame: the world, the level scene, the screens
// built from their templates, one frame and its draw list.
void BM_LaunchToHomeFrame(benchmark::State& state) {
    for (auto _ : state) {
        engine::MemoryPreferenceStore store = ReturningPlayer();
        auto app = std::make_unique<ScriptedApp>(Pack().normal, Pack().hard, &store);
        app->World().Tick(ScriptedApp::kFrame);
        benchmark::DoNotOptimize(app->World().BuildDrawList().items.size());
        state.PauseTiming(); // tearing the app down is not part of the launch
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToHomeFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
