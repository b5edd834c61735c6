// The solver on the shipped pack: search throughput on its hardest level (the one whose search
// visits the most resting states) and the wall time to solve every level of the pack.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "solver/LevelFile.h"
#include "solver/Pack.h"
#include "solver/Solver.h"

namespace {

using namespace sawdust::solver;

const std::vector<PackFile>& Pack() {
    static const std::vector<PackFile> pack = [] {
        try {
            return LoadPack(std::filesystem::path(SAWDUST_ASSET_DIR) / "levels");
        } catch (const LevelError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return std::vector<PackFile>{};
        }
    }();
    return pack;
}

// Found once by solving the whole pack; the bench then times that level alone.
const PackFile* Hardest() {
    static const PackFile* hardest = [] {
        const PackFile* best = nullptr;
        size_t most = 0;
        for (const PackFile& f : Pack()) {
            const size_t visited = Solve(Model(f.level)).visited;
            if (visited > most) most = visited, best = &f;
        }
        return best;
    }();
    return hardest;
}

// Arg: worker threads (0 = one per core).
void BM_SolveHardest(benchmark::State& state) {
    const PackFile* level = Hardest();
    if (!level) {
        state.SkipWithError("no levels in assets/levels");
        return;
    }
    const Model model(level->level);
    const SolveLimits limits{.threads = static_cast<unsigned>(state.range(0))};
    size_t states = 0;
    for (auto _ : state) {
        const SolveResult r = Solve(model, limits);
        benchmark::DoNotOptimize(r.solution.data());
        states += r.visited;
    }
    state.counters["states_per_s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
    state.SetLabel(level->path.string() + " \"" + level->level.name + "\"");
}
BENCHMARK(BM_SolveHardest)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every level one after the other, each search on all cores.
void BM_SolvePack(benchmark::State& state) {
    if (Pack().empty()) {
        state.SkipWithError("no levels in assets/levels");
        return;
    }
    size_t states = 0;
    for (auto _ : state) {
        for (const PackFile& f : Pack()) states += Solve(Model(f.level)).visited;
    }
    state.counters["levels"] = static_cast<double>(Pack().size());
    state.counters["states_per_s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolvePack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
