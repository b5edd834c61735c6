// The solver on the shipped pack: the wall time to solve every level, the level whose search
// visits the most resting states, and a search as big as the hardest ever shipped, each on one
// thread, two threads and all cores. A summary at the end sets the figures beside their targets
// (the pack in under 10 s, the hardest level in under a second on all cores) and beside one
// thread. For the two-core figure run it under `taskset -c 0,1` (tools/bench.sh does).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cpu/UsableCores.h"
#include "solver/InGame.h"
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

// A board whose blueprint asks for one cell per column prunes almost nothing, so its search
// grows without end; cut at this many states it is as big as the old hardest level's.
constexpr uint64_t kWideStates = 6'000'000;
const Model& Wide() {
    static const Model wide = [] {
        Level level;
        level.width = level.height = kMaxSide;
        for (int x = 1; x <= kMaxSide; ++x) level.blueprint.push_back({x, 1});
        return Model(level);
    }();
    return wide;
}

// Every core this process may run on (under taskset, the pinned ones).
unsigned AllCores() { return platform::UsableCores(); }

// Wall seconds of every timed run, by row and thread count, for the summary.
std::map<std::string, std::map<unsigned, std::vector<double>>>& Times() {
    static std::map<std::string, std::map<unsigned, std::vector<double>>> times;
    return times;
}

unsigned Threads(const benchmark::State& state) {
    return state.range(0) ? static_cast<unsigned>(state.range(0)) : AllCores();
}

// Times one run by hand, so that the summary sees each run.
template <typename Run>
void Timed(benchmark::State& state, const std::string& row, Run run) {
    const auto began = std::chrono::steady_clock::now();
    run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    state.SetIterationTime(seconds);
    Times()[row][Threads(state)].push_back(seconds);
}

// Arg: worker threads (0 = one per core).
void BM_SolveHardest(benchmark::State& state) {
    const PackFile* level = Hardest();
    if (!level) {
        state.SkipWithError("no levels in assets/levels");
        return;
    }
    const Model model(level->level);
    const SolveLimits limits{.threads = Threads(state)};
    size_t states = 0;
    for (auto _ : state) {
        Timed(state, "hardest", [&] {
            const SolveResult r = Solve(model, limits);
            benchmark::DoNotOptimize(r.solution.data());
            states += r.visited;
        });
    }
    state.counters["states_per_s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
    state.SetLabel(level->path.string() + " \"" + level->level.name + "\"");
}
BENCHMARK(BM_SolveHardest)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();

// Every level one after the other, each search on the given threads.
void BM_SolvePack(benchmark::State& state) {
    if (Pack().empty()) {
        state.SkipWithError("no levels in assets/levels");
        return;
    }
    const SolveLimits limits{.threads = Threads(state)};
    size_t states = 0;
    for (auto _ : state) {
        Timed(state, "pack", [&] {
            for (const PackFile& f : Pack()) states += Solve(Model(f.level), limits).visited;
        });
    }
    state.counters["levels"] = static_cast<double>(Pack().size());
    state.counters["states_per_s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolvePack)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// What `sawdust-pack check` does: the levels solved side by side, each stored solution replayed
// in the real game for its hint mask.
void BM_CheckPack(benchmark::State& state) {
    const auto dir = std::filesystem::path(SAWDUST_ASSET_DIR) / "levels";
    for (auto _ : state) {
        Timed(state, "check", [&] {
            std::ostringstream out, err;
            if (RunPack("check", dir, out, err, GameHintMask) != 0) state.SkipWithError(err.str().c_str());
        });
    }
    state.counters["levels"] = static_cast<double>(Pack().size());
}
BENCHMARK(BM_CheckPack)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Search throughput where the layers are wide and the visited set is big.
void BM_SolveWide(benchmark::State& state) {
    const SolveLimits limits{.maxStates = kWideStates, .threads = Threads(state)};
    size_t states = 0;
    for (auto _ : state) {
        Timed(state, "wide", [&] {
            const SolveResult r = Solve(Wide(), limits);
            if (!r.gaveUp) state.SkipWithError("the wide search ended before its limit");
            states += r.visited;
        });
    }
    state.counters["states_per_s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
    state.SetLabel("8x8, one cell per column kept, cut at " + std::to_string(kWideStates / 1'000'000) + "M states");
}
BENCHMARK(BM_SolveWide)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One line per row: the median time on each thread count that ran, and all cores against one.
void Summary(const char* what, const std::string& row, double target) {
    const auto found = Times().find(row);
    if (found == Times().end()) return;
    std::printf("  %-40s", what);
    for (const auto& [threads, times] : found->second)
        std::printf("  %u thread%s %8.1f ms", threads, threads == 1 ? ": " : "s:", 1e3 * Median(times));
    const auto& byThreads = found->second;
    const auto one = byThreads.find(1), all = byThreads.find(AllCores());
    if (one != byThreads.end() && all != byThreads.end() && all != one)
        std::printf("  (all cores %.2fx one thread)", Median(one->second) / Median(all->second));
    if (target > 0 && all != byThreads.end())
        std::printf("  %s %.0f s on all cores", Median(all->second) < target ? "under" : "NOT under", target);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::AddCustomContext("solver threads on all cores", std::to_string(AllCores()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nsolver figures (median wall time; all cores = %u threads):\n", AllCores());
    const std::string hardest = Hardest() ? "hardest level, " + Hardest()->path.string() : "hardest level";
    Summary(("whole pack, " + std::to_string(Pack().size()) + " levels").c_str(), "pack", 10.0);
    Summary("sawdust-pack check, levels side by side", "check", 10.0);
    Summary(hardest.c_str(), "hardest", 1.0);
    Summary(("wide search, " + std::to_string(kWideStates / 1'000'000) + "M states").c_str(), "wide", 0.0);
    return 0;
}
