// The cost of one command of the real game (the step, its grouping pass and every fall until
// the board rests, driven frame by frame through Tick) and how fast a replay runs.
#include <benchmark/benchmark.h>

#include "board/LevelData.h"
#include "platform/headless/Replay.h"

namespace {

LevelConfig Board(int side) {
    LevelConfig level;
    level.LevelData.Width = side;
    level.LevelData.Height = side;
    level.LevelData.ListPosBluePrintBlock = {{1, 0}}; // never won: the bench keeps playing
    return level;
}

// A bite into the bottom row that lets the column above settle on the head, then its undo.
void BM_CommandUntilRest(benchmark::State& state) {
    sawdust::GameReplay game(Board(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        game.Apply('R');
        game.Apply('Z');
    }
    state.SetItemsProcessed(2 * static_cast<int64_t>(state.iterations()));
    state.SetLabel("items = commands");
}
BENCHMARK(BM_CommandUntilRest)->Arg(5)->Arg(8)->Unit(benchmark::kMicrosecond);

// A walk that eats up a column, climbs off the side, falls and is fetched back, replayed
// from a fresh scene each time: simulated seconds per wall-clock second.
void BM_ReplaySpeed(benchmark::State& state) {
    double simulated = 0.0;
    for (auto _ : state) {
        sawdust::GameReplay game(Board(8));
        const double start = game.SimSeconds();
        for (char c : std::string("RUUUULLLLLLLRRRRZZ")) game.Apply(c);
        game.WaitForRest();
        simulated += game.SimSeconds() - start;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplaySpeed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
