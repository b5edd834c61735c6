// The cost of one command of the real game (the step, its grouping pass and every fall until
// the board rests, driven frame by frame through Tick) and how fast a replay runs, beside the
// rules model (src/rules/) doing the same command. Heap allocations are counted by the
// operator new of this program. A summary first compares, in the same run, the game's command
// with the rules model's command and with the search's step for the same command.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "board/LevelData.h"
#include "platform/headless/Replay.h"
#include "rules/Play.h"
#include "solver/Model.h"
#include "worm/UndoManager.h"

#include "CountingNew.h"

namespace {

using Clock = std::chrono::steady_clock;

LevelConfig Board(int side) {
    LevelConfig level;
    level.LevelData.Width = side;
    level.LevelData.Height = side;
    level.LevelData.ListPosBluePrintBlock = {{1, 0}}; // never won: the bench keeps playing
    return level;
}

// A bite into the bottom row that lets the column above settle on the head, then its undo.
void CommandPair(sawdust::GameReplay& game) {
    game.Apply('R');
    game.Apply('Z');
}

// The same pair on the rules model as the game would keep it: timed, with its undo history
// and the cells' identities, each command run until nothing is pending.
sawdust::rules::Play RulesBoard() {
    using namespace sawdust::rules;
    return Play(Level(8, 8, CellBit(1, 0), false), {FullBoard(8, 8), kStartWorm, {}});
}
void RulesCommandPair(sawdust::rules::Play& play) {
    play.Submit(sawdust::rules::Command::Right);
    play.AdvanceToRest();
    play.Submit(sawdust::rules::Command::Undo);
    play.AdvanceToRest();
}

// Past the first commands every buffer has its size: what is left is the steady state.
constexpr int kWarmUp = 8;

void BM_CommandUntilRest(benchmark::State& state) {
    sawdust::GameReplay game(Board(static_cast<int>(state.range(0))));
    for (int i = 0; i < kWarmUp; ++i) CommandPair(game);
    const uint64_t allocationsBefore = g_Allocations.load();
    for (auto _ : state) CommandPair(game);
    const double commands = 2.0 * static_cast<double>(state.iterations());
    state.SetItemsProcessed(2 * static_cast<int64_t>(state.iterations()));
    state.counters["per_command"] = benchmark::Counter(commands, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_command"] = static_cast<double>(g_Allocations.load() - allocationsBefore) / commands;
}
BENCHMARK(BM_CommandUntilRest)->Arg(5)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_RulesCommandUntilRest(benchmark::State& state) {
    sawdust::rules::Play play = RulesBoard();
    for (int i = 0; i < kWarmUp; ++i) RulesCommandPair(play);
    const uint64_t allocationsBefore = g_Allocations.load();
    for (auto _ : state) RulesCommandPair(play);
    const double commands = 2.0 * static_cast<double>(state.iterations());
    state.counters["per_command"] = benchmark::Counter(commands, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_command"] = static_cast<double>(g_Allocations.load() - allocationsBefore) / commands;
}
BENCHMARK(BM_RulesCommandUntilRest);

// The search's step for the same bite, from the full 8 x 8 board.
void BM_ModelStep(benchmark::State& state) {
    sawdust::solver::Level level;
    level.width = level.height = 8;
    level.blueprint = {{1, 1}};
    const sawdust::solver::Model model(level);
    const sawdust::solver::State start = model.Start();
    for (auto _ : state) benchmark::DoNotOptimize(model.Apply(start, sawdust::solver::Command::Right));
    state.counters["per_step"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ModelStep);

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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Game and model timed in alternating rounds, so that both see the same load on the machine.
void PrintSummary() {
    constexpr int kRounds = 9;
    constexpr int kPairs = 300;
    constexpr int kSteps = 200000;
    sawdust::GameReplay game(Board(8));
    for (int i = 0; i < kWarmUp; ++i) CommandPair(game);
    sawdust::solver::Level level;
    level.width = level.height = 8;
    level.blueprint = {{1, 1}};
    const sawdust::solver::Model model(level);
    const sawdust::solver::State start = model.Start();
    sawdust::rules::Play rules = RulesBoard();
    for (int i = 0; i < kWarmUp; ++i) RulesCommandPair(rules);
    constexpr int kRulesPairs = 100000;

    std::vector<double> game_us, model_us, rules_us;
    uint64_t allocations = 0, rulesAllocations = 0;
    for (int round = 0; round < kRounds; ++round) {
        const uint64_t before = g_Allocations.load();
        auto t0 = Clock::now();
        for (int i = 0; i < kPairs; ++i) CommandPair(game);
        auto t1 = Clock::now();
        allocations += g_Allocations.load() - before;
        game_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / (2.0 * kPairs));
        t0 = Clock::now();
        for (int i = 0; i < kSteps; ++i) benchmark::DoNotOptimize(model.Apply(start, sawdust::solver::Command::Right));
        t1 = Clock::now();
        model_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kSteps);
        const uint64_t rulesBefore = g_Allocations.load();
        t0 = Clock::now();
        for (int i = 0; i < kRulesPairs; ++i) RulesCommandPair(rules);
        t1 = Clock::now();
        rulesAllocations += g_Allocations.load() - rulesBefore;
        rules_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / (2.0 * kRulesPairs));
    }
    const double perCommand = Median(game_us);
    const double perStep = Median(model_us);
    const double perRules = Median(rules_us);
    std::printf("== rules on 8 x 8 (median of %d alternating rounds)\n", kRounds);
    std::printf("  the game, per command until rest: %.2f us (target at most 4 us); allocations per command: %.2f\n", perCommand,
                static_cast<double>(allocations) / (2.0 * kPairs * kRounds));
    std::printf("  the rules model, per command until rest: %.3f us (budget 1 us); allocations per command: %.2f; "
                "the game's command takes %.0fx the model's\n",
                perRules, static_cast<double>(rulesAllocations) / (2.0 * kRulesPairs * kRounds), perCommand / perRules);
    std::printf("  the search's step (same model, no history): %.3f us; the game's command takes %.0fx it\n", perStep,
                perCommand / perStep);
}

// Microseconds a command over `commands` commands of a repeating pattern from a fresh 8 x 8
// scene; the pattern leaves the scene as it found it, so only what earlier commands left
// behind (history, tweens) can make later ones dearer.
double MicrosPerCommand(const std::string& pattern, int commands) {
    sawdust::GameReplay game(Board(8));
    const auto t0 = Clock::now();
    for (int i = 0; i < commands; ++i) game.Apply(pattern[static_cast<size_t>(i) % pattern.size()]);
    const auto t1 = Clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / commands;
}

// Commands at 1,000 and at 100,000 in the same run: the cost of a command must not grow with
// the commands before it (target: 100,000 cost at most 1.5x a command what 1,000 do). Then the
// undo history's bytes a step in a long play on 8 x 8 (target at most 128).
void PrintGrowth() {
    struct Mix {
        const char* name;
        const char* pattern;
    };
    // Turnarounds run no frame at all (the worm is at rest at once); the second mix adds a bite
    // and its undo, which run frames, while the turnarounds keep the history growing.
    const Mix mixes[] = {{"turnarounds", "LR"}, {"turnarounds, a bite and its undo", "LRRZ"}};
    std::printf("== commands without end on 8 x 8 (median of 5 runs of 1,000 beside one of 100,000)\n");
    for (const Mix& mix : mixes) {
        std::vector<double> small;
        for (int run = 0; run < 5; ++run) small.push_back(MicrosPerCommand(mix.pattern, 1000));
        const double few = Median(small);
        const double many = MicrosPerCommand(mix.pattern, 100000);
        std::printf("  %s: %.2f us a command over 1,000, %.2f us over 100,000: %.2fx (target at most 1.5x)\n",
                    mix.name, few, many, many / few);
    }

    // A seeded walk (a third of its commands turn the worm round when they can) until the history
    // holds 2,000 entries or 20,000 commands have gone by.
    sawdust::GameReplay game(Board(8));
    std::mt19937 random(20270104);
    int commands = 0;
    const UndoManager& history = *UndoManager::Instance();
    size_t largest = 0; // the most one command added
    while (history.movementDatas.size() < 2000 && commands < 20000) {
        const size_t before = history.HistoryBytes();
        game.Apply("UDLRLR"[random() % 6]);
        ++commands;
        if (history.HistoryBytes() > before) largest = std::max(largest, history.HistoryBytes() - before);
    }
    const double steps = static_cast<double>(std::max<size_t>(1, history.movementDatas.size()));
    std::printf("== undo history on 8 x 8 after %d commands of a seeded walk: %zu entries\n", commands,
                history.movementDatas.size());
    std::printf("  %.1f bytes a step (target at most 128; a copy of every cell took 1,616), %.1f held with the room "
                "kept for growth\n",
                static_cast<double>(history.HistoryBytes()) / steps, static_cast<double>(history.HeldBytes()) / steps);
    std::printf("  the most one command added: %zu bytes\n", largest);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The summary first, while no earlier scene has left spare blocks in the engine's pool:
    // its allocation count is then the same on every run.
    PrintSummary();
    PrintGrowth();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
