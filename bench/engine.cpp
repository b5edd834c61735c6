// Per-frame cost of the engine and the cost of one event dispatch. Heap allocations are
// counted by this program's operator new: a steady frame should make none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/World.h"
#include "infra/EventHandler.h"

#include "CountingNew.h"

namespace {

// Allocations per iteration of a benchmark's loop, after a few warm-up frames.
void CountAllocations(benchmark::State& state, uint64_t before) {
    // The right side is evaluated before the map lookup on the left, so inserting the counter adds
    // nothing to its own figure. The floor of 1 keeps the division defined when no iteration ran;
    // 50 allocations over 200 iterations give 0.25.
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_Allocations.load() - before) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

// Turns its node by a fixed step per update, whatever the frame time, so each tick has a real
// transform change to process.
class Spinner : public engine::Component {
protected:
    void Update() override {
        engine::Node& n = GetNode();
        n.SetLocalRotation(n.LocalRotation() + 1.0f);
    }
};

// 1,000 nodes (a tenth of them with an updating component, all with a sprite), 200 tweens
// running at any time: each finished tween is replaced, as in play.
void BM_TickScene(benchmark::State& state) {
    engine::World world;
    const engine::Sprite* sprite = engine::SpriteLibrary::Get("wood_fill");
    std::vector<engine::Node*> nodes;
    engine::Node* root = world.CreateNode("root");
    for (int i = 0; i < 1000; ++i) {
        // Every tenth node hangs from the root, the others from node i / 10, which already exists
        // because i / 10 < i: node 57 goes under node 5, node 60 under the root.
        engine::Node* n = world.CreateNode("n", i % 10 == 0 ? root : nodes.empty() ? root : nodes[static_cast<size_t>(i / 10)]);
        n->AddComponent<engine::SpriteRenderer>(sprite, i % 7);
        if (i % 10 == 0) n->AddComponent<Spinner>();
        nodes.push_back(n);
    }
    const int tweens = static_cast<int>(state.range(0));
    std::function<void(int)> launch = [&](int i) {
        // 37 shares no factor with 1000, so any 1000 consecutive values of i pick different nodes.
        // A relaunch with i + 1000 lands on the same node, but its duration moves on: 0.2, 0.3,
        // 0.4, then 0.2 again for i = 0.
        engine::Node* n = nodes[static_cast<size_t>((i * 37) % 1000)];
        world.GetTweens()
            .LocalMove(n, {static_cast<float>(i % 9), static_cast<float>(i % 5), 0}, 0.2f + 0.01f * (i % 30))
            .OnComplete([&launch, i] { launch(i + 1000); });
    };
    for (int i = 0; i < tweens; ++i) launch(i);
    // These 120 frames cover 2 s, while the longest tween lasts 0.49 s, so every starting tween
    // has been replaced before counting begins.
    for (int i = 0; i < 120; ++i) world.Tick(1.0f / 60.0f);
    const uint64_t before = g_Allocations.load();
    for (auto _ : state) {
        world.Tick(1.0f / 60.0f);
        benchmark::DoNotOptimize(world.BuildDrawList().items.size());
    }
    CountAllocations(state, before);
    // Seconds per frame (printed with an SI prefix, e.g. 40u = 40 microseconds).
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Ticks parentless nodes without sprites and builds no draw list, which leaves updates and tweens
// as the measured work. All tweens last 0.25 s, so those launched together end together, about
// every 15 frames.
void BM_TickOnly(benchmark::State& state) {
    engine::World world;
    std::vector<engine::Node*> nodes;
    for (int i = 0; i < 1000; ++i) {
        engine::Node* n = world.CreateNode("n");
        if (i % 10 == 0) n->AddComponent<Spinner>();
        nodes.push_back(n);
    }
    std::function<void(int)> launch = [&](int i) {
        engine::Node* n = nodes[static_cast<size_t>((i * 37) % 1000)];
        world.GetTweens().LocalMove(n, {1, 2, 0}, 0.25f).OnComplete([&launch, i] { launch(i + 1000); });
    };
    for (int i = 0; i < 200; ++i) launch(i);
    for (int i = 0; i < 120; ++i) world.Tick(1.0f / 60.0f);
    const uint64_t before = g_Allocations.load();
    for (auto _ : state) world.Tick(1.0f / 60.0f);
    CountAllocations(state, before);
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Listener {
    void OnEvent() { ++hits; }
    int hits = 0;
};

// Handlers are bound to raw listener pointers: each listener has its own heap block, so its
// address survives growth of the vector, and the closing reset drops the handlers before the
// listeners die. The opening reset keeps handlers from an earlier run out of the count.
void BM_ExecuteEvent(benchmark::State& state) {
    EventHandler::ResetForTests();
    const int handlers = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < handlers; ++i) {
        listeners.push_back(std::make_unique<Listener>());
        EventHandler::RegisterEvent("bench_event", Action<>::Bind(listeners.back().get(), &Listener::OnEvent));
    }
    for (auto _ : state) EventHandler::ExecuteEvent("bench_event");
    state.SetItemsProcessed(state.iterations() * handlers);
    // Inverted rate, so time per handler call: 10 dispatches to 500 handlers in 5 ms give 1
    // microsecond.
    state.counters["per_handler"] = benchmark::Counter(
        static_cast<double>(state.iterations() * handlers), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    EventHandler::ResetForTests();
}

} // namespace

BENCHMARK(BM_TickScene)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExecuteEvent)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
