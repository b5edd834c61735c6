// Replay throughput: every stored solution of the pack played to its end, as simulated seconds
// per wall-clock second ("x real time"). Three ways side by side, in interleaved rounds: one
// `sawdust --headless` process per level (how scripts and the pack tools' callers run it), the
// same through `sawdust-window --headless` (the same runner with the display libraries linked,
// as the game was built before), and all levels in this one process. Also the start-up of
// `--help` for both programs. The outputs of the three must agree line for line.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "board/LevelData.h"
#include "platform/headless/Replay.h"
#include "platform/store/LevelFiles.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;
constexpr int kHelpRuns = 21;
constexpr double kTarget = 1000.0; // x real time, one process per level

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Runs a program to its end and returns what it printed on stdout (stderr is dropped); false
// when it could not be started or did not exit with 0.
bool Run(const std::string& program, std::vector<std::string> args, std::string& out) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&files, pipeFds[0]);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    close(pipeFds[1]);
    out.clear();
    char buffer[65536];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Level {
    LevelConfig config;
    std::string expected; // the in-process line, which every program must print too
    double simSeconds = 0.0;
};

struct Way {
    const char* name;
    std::string program; // empty: in this process
    std::vector<double> wall;
    std::vector<double> cpu; // user and system time, which a busy machine disturbs less
    int mismatches = 0;
};

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One pass over the pack, its wall and CPU time kept in `way`.
void Pass(Way& way, std::vector<Level>& levels) {
    const int who = way.program.empty() ? RUSAGE_SELF : RUSAGE_CHILDREN;
    const double cpuStart = CpuSeconds(who);
    const Clock::time_point start = Clock::now();
    std::string out;
    for (Level& level : levels) {
        if (way.program.empty()) {
            sawdust::GameReplay replay(level.config);
            for (char c : level.config.Solution) replay.Apply(c);
            replay.WaitForRest();
            replay.WaitForResult();
            out = replay.ResultJson() + "\n";
            if (level.expected.empty()) {
                level.expected = out;
                level.simSeconds = replay.SimSeconds();
            }
        } else if (!Run(way.program,
                        {"--headless", "--level", level.config.source, "--moves", level.config.Solution}, out)) {
            out = "(failed)";
        }
        if (out != level.expected) ++way.mismatches;
    }
    way.wall.push_back(Seconds(start));
    way.cpu.push_back(CpuSeconds(who) - cpuStart);
}

double HelpStart(const std::string& program) {
    std::string out;
    const Clock::time_point start = Clock::now();
    Run(program, {"--help"}, out);
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv) {
    // Takes the benchmark flags tools/bench.sh passes to every bench; there is nothing to filter.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    LevelLists pack = LoadLevelLists(SAWDUST_ASSET_DIR "/levels");
    if (!pack.error.empty()) {
        std::fprintf(stderr, "bench_replay: %s\n", pack.error.c_str());
        return 1;
    }
    std::vector<Level> levels;
    for (std::vector<LevelConfig>* list : {&pack.normal, &pack.hard}) {
        for (LevelConfig& config : *list) {
            if (!config.Solution.empty()) levels.push_back(Level{config, {}, 0.0});
        }
    }

    std::vector<Way> ways = {{"in one process", "", {}, {}, 0}, {"one sawdust process each", SAWDUST_BINARY, {}, {}, 0}};
#ifdef SAWDUST_WINDOW_BINARY
    ways.push_back({"one sawdust-window process each", SAWDUST_WINDOW_BINARY, {}, {}, 0});
#endif
    Pass(ways.front(), levels); // records the expected lines and the simulated time
    ways.front().wall.clear();
    ways.front().cpu.clear();
    double simSeconds = 0.0;
    for (const Level& level : levels) simSeconds += level.simSeconds;

    for (int round = 0; round < kRounds; ++round) {
        for (Way& way : ways) Pass(way, levels);
    }
    std::vector<double> help[2];
    for (int i = 0; i < kHelpRuns; ++i) {
        help[0].push_back(HelpStart(SAWDUST_BINARY));
#ifdef SAWDUST_WINDOW_BINARY
        help[1].push_back(HelpStart(SAWDUST_WINDOW_BINARY));
#endif
    }

    std::printf("replay figures: %zu stored solutions, %.1f simulated seconds in all (median of %d rounds):\n",
                levels.size(), simSeconds, kRounds);
    double perProcess = 0.0, baseline = 0.0;
    for (const Way& way : ways) {
        const double wall = Median(way.wall);
        const double speed = wall > 0 ? simSeconds / wall : 0.0;
        if (way.program == SAWDUST_BINARY) perProcess = speed;
        if (way.program != SAWDUST_BINARY && !way.program.empty()) baseline = speed;
        const double perLevel = 1e3 / static_cast<double>(levels.size());
        std::printf("  %-34s %8.0fx real time  (%6.1f ms a level, %5.1f ms of CPU)%s\n", way.name, speed,
                    perLevel * wall, perLevel * Median(way.cpu), way.mismatches ? "  OUTPUT DIFFERS" : "");
    }
    std::printf("  %-34s %8.2f ms\n", "sawdust --help", 1e3 * Median(help[0]));
#ifdef SAWDUST_WINDOW_BINARY
    std::printf("  %-34s %8.2f ms\n", "sawdust-window --help", 1e3 * Median(help[1]));
#endif
    std::printf("  one process each: %.0fx real time, %s %.0fx", perProcess, perProcess >= kTarget ? "at least" : "NOT at least",
                kTarget);
    if (baseline > 0) std::printf("; %.1fx the window program's", perProcess / baseline);
    std::printf("\n");
    for (const Way& way : ways) {
        if (way.mismatches) return 1;
    }
    return 0;
}
