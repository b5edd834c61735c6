// sawdust-author [SOURCE] [--write DIR] [--only normal|hard|NAME]: solves the levels drawn in
// SOURCE (levels.txt), prints how hard each one is and, with --write, writes the level files
// with hint masks taken from replaying each solution in the real game.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "solver/Author.h"
#include "solver/InGame.h"
#include "solver/LevelFile.h"
#include "solver/Pack.h"

using namespace sawdust::solver;

int main(int argc, char** argv) {
    std::string source = SAWDUST_LEVEL_SOURCE, only;
    std::filesystem::path writeDir;
    SolveLimits limits{.maxStates = 60'000'000};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--write" && i + 1 < argc) writeDir = argv[++i];
        else if (a == "--only" && i + 1 < argc) only = argv[++i];
        else if (a == "--max-states" && i + 1 < argc) limits.maxStates = std::stoull(argv[++i]);
        else if (a[0] != '-') source = a;
        else {
            std::fprintf(stderr, "usage: sawdust-author [SOURCE] [--write DIR] [--only normal|hard|NAME] [--max-states N]\n");
            return 2;
        }
    }
    std::vector<Level> levels;
    try {
        std::ifstream in(source);
        if (!in) throw LevelError(source, "", "cannot be read");
        std::ostringstream text;
        text << in.rdbuf();
        levels = ParseLevelSource(text.str(), source);
    } catch (const LevelError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    std::erase_if(levels, [&](const Level& l) {
        return !only.empty() && only != (l.hard ? "hard" : "normal") && only != l.name;
    });

    int failed = 0;
    std::set<std::filesystem::path> written;
    for (size_t i = 0; i < levels.size(); ++i) {
        Level& l = levels[i];
        const SolveResult r = Solve(Model(l), limits);
        const Replay rp = ReplaySolution(l, r.solution);
        std::printf("%-6s %3d  %dx%d  %-18s", l.hard ? "hard" : "normal", l.index, l.width, l.height, l.name.c_str());
        if (!r.solved) {
            ++failed;
            std::printf("  %s after %zu states\n", r.gaveUp ? "GAVE UP" : "UNSOLVABLE", r.visited);
            continue;
        }
        int eats = 0;
        for (bool e : rp.eaten) eats += e;
        std::printf("  %3zu moves  %3d bites  %10zu states  %6.2f s  %s", r.solution.size(), eats, r.visited,
                    r.seconds, r.solution.c_str());
        if (rp.tieSensitive) std::printf("  [ties]");
        if (rp.maxGroups > 5) std::printf("  [groups %d]", rp.maxGroups);
        if (rp.overlap) std::printf("  [overlap]");
        if (rp.fetches) std::printf("  [fetched %d]", rp.fetches);
        if (rp.final.wood != Model(l).Blueprint()) std::printf("  [moves after the win]");
        std::printf("\n");
        std::fflush(stdout);
        if (!writeDir.empty()) {
            l.solution = r.solution;
            try {
                l = Regenerate(l, r, GameHintMask);
            } catch (const std::exception& e) {
                ++failed;
                std::printf("    not written: %s\n", e.what());
                continue;
            }
            const auto dir = writeDir / (l.hard ? "hard" : "normal");
            std::filesystem::create_directories(dir);
            char file[16];
            std::snprintf(file, sizeof file, "%03d.json", l.index);
            SaveLevel(l, dir / file);
            written.insert(dir / file);
        }
    }
    // A whole pack written leaves no level files of an older, longer pack behind.
    if (!writeDir.empty() && only.empty() && !failed) {
        std::vector<std::filesystem::path> stale;
        for (const char* list : {"normal", "hard"})
            if (std::filesystem::is_directory(writeDir / list))
                for (const auto& e : std::filesystem::directory_iterator(writeDir / list))
                    if (e.path().extension() == ".json" && !written.count(e.path())) stale.push_back(e.path());
        for (const auto& path : stale) {
            std::printf("removed %s\n", path.string().c_str());
            std::filesystem::remove(path);
        }
    }
    return failed ? 1 : 0;
}
