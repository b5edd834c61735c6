// Show a move on the hardest shipped level: the time-sliced search from its start on one core
// beside the blocking search in alternating runs of the same process, and the game's frames
// while it searches beside frames at rest (median, 99th percentile and the longest), measured
// on the real game headless. `bench_next [RUNS]` (5); run it pinned to one core
// (`taskset -c N`) for the one-core figure. The longest frames are named by their number from
// the press, with the search's share of each (its slices and the memory it gives back) and the
// rest. SAWDUST_BENCH_FRAMES=1 prints every searching frame's work to stderr, one
// "FRAME MS SEARCH_MS" line each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/LevelData.h"
#include "flow/MoveAdvisor.h"
#include "platform/headless/Replay.h"
#include "platform/store/LevelFiles.h"
#include "solver/Solver.h"
#include "solver/Stepwise.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace sawdust::solver;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

Level SearchLevel(const LevelConfig& c) {
    Level l;
    l.width = c.LevelData.Width;
    l.height = c.LevelData.Height;
    for (const GridPos& p : c.LevelData.ListPosBluePrintBlock) l.blueprint.push_back({p.x, p.y});
    return l;
}

} // namespace

int main(int argc, char** argv) {
    // A count of runs; the options tools/bench.sh hands every bench are no count.
    const int runs = argc > 1 && argv[1][0] != '-' ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string path = std::string(SAWDUST_ASSET_DIR) + "/levels/hard/033.json";
    const LevelLoad load = LoadLevelFile(path);
    if (!load) {
        std::fprintf(stderr, "bench_next: %s\n", load.error.c_str());
        return 1;
    }
    const Model model(SearchLevel(*load.level));

    // The search alone, one core: blocking, then in slices of the size a frame gives it.
    std::vector<double> blocking, sliced;
    size_t visited = 0, slices = 0;
    std::string answer;
    for (int i = 0; i < runs; ++i) {
        auto t = Clock::now();
        const SolveResult whole = Solve(model);
        blocking.push_back(Since(t));
        t = Clock::now();
        StepwiseSearch search(model);
        slices = 1;
        while (!search.Run(10'000)) ++slices;
        sliced.push_back(Since(t));
        visited = search.Result().visited;
        answer = search.Result().solution;
        if (answer != whole.solution) {
            std::fprintf(stderr, "bench_next: the answers differ: %s against %s\n", answer.c_str(), whole.solution.c_str());
            return 1;
        }
    }
    std::printf("hard/033 from its start, one core, median of %d: sliced %.3f s in %zu slices of 10,000 states, "
                "blocking %.3f s (%.2fx); %zu states, %zu moves\n",
                runs, Median(sliced), slices, Median(blocking), Median(sliced) / Median(blocking), visited, answer.size());

    // The real game, headless: frames at rest, then the frames from the press to the answer.
    // Each frame from a press to its answer, then the frames after it while the search's memory
    // goes back: the work, the search's share and its number from the press.
    std::vector<double> idle, searching, after;
    struct Frame {
        double work, share;
        size_t number;
    };
    std::vector<Frame> all;
    int answered = 0;
    for (int i = 0; i < runs; ++i) {
        sawdust::GameReplay replay(*load.level);
        for (int f = 0; f < 120; ++f) {
            const auto t = Clock::now();
            replay.World().Tick(sawdust::GameReplay::kFrame);
            idle.push_back(Since(t));
        }
        MoveAdvisor* advisor = MoveAdvisor::Instance();
        if (!advisor || !advisor->Ask()) {
            std::fprintf(stderr, "bench_next: the level did not come to rest\n");
            return 1;
        }
        const size_t pressedFrame = all.size();
        for (size_t past = 0; past < 30 && all.size() < 100'000;) {
            const bool answered = advisor->Answer() != nullptr;
            const auto t = Clock::now();
            replay.World().Tick(sawdust::GameReplay::kFrame);
            const double work = Since(t);
            (answered ? after : searching).push_back(work);
            all.push_back({work, advisor->LastFrameSeconds(), all.size() - pressedFrame});
            if (answered) ++past;
        }
        if (advisor->Answer() && advisor->Answer()->kind == MoveAdvice::Kind::Move) ++answered;
        if (std::getenv("SAWDUST_BENCH_FRAMES")) {
            for (size_t f = pressedFrame; f < all.size(); ++f)
                std::fprintf(stderr, "%zu %.2f %.2f\n", all[f].number, all[f].work * 1e3, all[f].share * 1e3);
        }
    }
    if (searching.empty() || idle.empty() || after.empty()) return 1;
    std::sort(all.begin(), all.end(), [](const Frame& a, const Frame& b) { return a.work > b.work; });
    std::printf("longest frames from a press to 30 frames past its answer (its number from the press: work = search + "
                "rest, ms):");
    for (size_t i = 0; i < std::min<size_t>(5, all.size()); ++i) {
        std::printf(" %zu: %.2f = %.2f + %.2f;", all[i].number, all[i].work * 1e3, all[i].share * 1e3,
                    (all[i].work - all[i].share) * 1e3);
    }
    std::printf(" past the answers the longest %.2f ms\n", *std::max_element(after.begin(), after.end()) * 1e3);
    const double frames = static_cast<double>(searching.size()) / runs;
    std::printf("frames while searching (%d presses, %.0f frames each, %.2f s of frames to the answer): median %.2f ms, "
                "99th percentile %.2f ms, longest %.2f ms; at rest: median %.3f ms, longest %.3f ms; %d of %d answered "
                "with a move\n",
                runs, frames, frames * sawdust::GameReplay::kFrame, Median(searching) * 1e3, Quantile(searching, 0.99) * 1e3,
                *std::max_element(searching.begin(), searching.end()) * 1e3, Median(idle) * 1e3,
                *std::max_element(idle.begin(), idle.end()) * 1e3, answered, runs);
    return answered == runs ? 0 : 1;
}
