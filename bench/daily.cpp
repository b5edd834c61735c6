// The daily level's making: a month of days, each timed whole and in the slices the game gives
// it a frame, against a baseline in the same run (one search of a fixed 5 x 5 level, the size
// the days are made on). The summary prints each as a multiple of the baseline, and the times
// beside the budget (a day in 1 s on one desktop core; a frame's slice in a few milliseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "solver/Date.h"
#include "solver/Generator.h"
#include "solver/Solver.h"

namespace {

using namespace sawdust::solver;
using Clock = std::chrono::steady_clock;

constexpr int kDays = 30;
const int64_t kFirstDay = DayNumber({2027, 1, 1});

// A hammer head on its handle, 28 moves: a search of the size a day's candidates have.
const Model& Baseline() {
    static const Model model = [] {
        Level level;
        level.width = level.height = 5;
        level.blueprint = {{2, 1}, {3, 1}, {4, 1}, {3, 2}, {3, 3}, {3, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}};
        return Model(level);
    }();
    return model;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Figures {
    std::vector<double> baseline;
    std::vector<double> days;    // whole days
    double longestSlice = 0.0;   // the longest Run of kSliceStates
    uint64_t slices = 0;
};
Figures& Seen() {
    static Figures figures;
    return figures;
}

void BM_Baseline(benchmark::State& state) {
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(Solve(Baseline()));
        Seen().baseline.push_back(Seconds(start));
    }
}
BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MonthOfDays(benchmark::State& state) {
    for (auto _ : state) {
        Seen().days.clear();
        for (int64_t day = kFirstDay; day < kFirstDay + kDays; ++day) {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(GenerateDaily(day));
            Seen().days.push_back(Seconds(start));
        }
    }
}
BENCHMARK(BM_MonthOfDays)->Unit(benchmark::kMillisecond)->Iterations(1);

// The game's way: a slice a frame, the longest of which is what a frame waits on.
constexpr size_t kSliceStates = 12'000;
void BM_MonthInSlices(benchmark::State& state) {
    for (auto _ : state) {
        for (int64_t day = kFirstDay; day < kFirstDay + kDays; ++day) {
            DailyGenerator generator(day);
            for (bool done = false; !done;) {
                const Clock::time_point start = Clock::now();
                done = generator.Run(kSliceStates);
                Seen().longestSlice = std::max(Seen().longestSlice, Seconds(start));
                ++Seen().slices;
            }
        }
    }
}
BENCHMARK(BM_MonthInSlices)->Unit(benchmark::kMillisecond)->Iterations(1);

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Figures& f = Seen();
    if (f.baseline.empty() || f.days.empty()) return 0;
    const double base = Median(f.baseline);
    double total = 0.0, worst = 0.0;
    for (double d : f.days) total += d, worst = std::max(worst, d);
    const double mean = total / static_cast<double>(f.days.size());
    std::printf("\ndaily level, %d days from %s, one core:\n", kDays, FormatDay(kFirstDay).c_str());
    std::printf("  baseline (one 5 x 5 search)  %8.2f ms\n", base * 1e3);
    std::printf("  a day, mean                  %8.2f ms  = %5.1f x baseline\n", mean * 1e3, mean / base);
    std::printf("  a day, median                %8.2f ms  = %5.1f x baseline\n", Median(f.days) * 1e3, Median(f.days) / base);
    std::printf("  a day, worst                 %8.2f ms  = %5.1f x baseline  (budget 1000 ms: %s)\n", worst * 1e3,
                worst / base, worst < 1.0 ? "within" : "OVER");
    if (f.slices)
        std::printf("  longest slice of %zu states %8.2f ms  = %5.2f x baseline  (%llu slices)\n", kSliceStates,
                    f.longestSlice * 1e3, f.longestSlice / base, static_cast<unsigned long long>(f.slices));
    return 0;
}
