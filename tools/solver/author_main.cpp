// sawdust-author [SOURCE] [--write DIR] [--only normal|hard|NAME] [--max-states N] [--max-memory MIB] [--threads N]:
// solves the levels drawn in SOURCE (levels.txt), prints how hard each one is and, with --write,
// writes the level files with hint masks taken from replaying each solution in the real game.
// sawdust-author encode FILE prints a level file's code; sawdust-author decode CODE prints the
// level file of a code, proven again.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "solver/Author.h"
#include "solver/CodeCommands.h"
#include "solver/CommandLine.h"
#include "solver/InGame.h"
#include "solver/LevelFile.h"
#include "solver/Pack.h"

using namespace sawdust::solver;

namespace {

// Arguments are read first, and encode or decode leave at once through RunCodeCommand. Otherwise
// the source is parsed into levels, filtered by --only, and each level goes in turn through Solve,
// ReplaySolution for the printed marks and, when writing, Regenerate and SaveLevel. A level that
// cannot be solved or written does not stop the run: three counters collect what went wrong, and
// at the end they decide both whether old files may be deleted and which exit status is returned.
constexpr const char* kUsage =
    "usage: sawdust-author [SOURCE] [--write DIR] [--only normal|hard|NAME] [--max-states N] [--max-memory MIB] [--threads N]\n"
    "       sawdust-author encode FILE | decode CODE\n";

// Hands back the exit status so that main can report and leave in one statement, return Bad(...).
int Bad(const std::string& message) {
    std::fprintf(stderr, "sawdust-author: %s\n", message.c_str());
    return kExitBadInput;
}

} // namespace

int main(int argc, char** argv) {
    std::string source = SAWDUST_LEVEL_SOURCE, only;
    std::filesystem::path writeDir;
    bool sourceGiven = false;
    SolveLimits limits;
    // Recognised only as the first argument, so the limit options do not combine with these
    // commands, and a source file named "encode" has to be given as ./encode.
    if (argc >= 2 && (std::string_view(argv[1]) == "encode" || std::string_view(argv[1]) == "decode")) {
        if (argc != 3) return Bad(std::string(argv[1]) + (std::string_view(argv[1]) == "encode" ? " takes one level file" : " takes one code"));
        return RunCodeCommand(argv[1], argv[2], std::cout, std::cerr);
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        std::string error;
        if (a == "--help" || a == "-h") {
            std::printf("%sSolves the levels drawn in SOURCE (default %s) and prints how hard each one is;\n"
                        "--write DIR writes them as level files into DIR/normal and DIR/hard, --only picks a list "
                        "or one level by name.\n"
                        "encode FILE prints the level code of a level file (its size, blueprint and name);\n"
                        "decode CODE prints the level file of a code, with a solution and hint mask from a fresh proof\n"
                        "(exit 2 for a damaged, truncated, too large or unsolvable code).\n%s%s",
                        kUsage, SAWDUST_LEVEL_SOURCE, LimitsHelp().c_str(),
                        StatusHelp("some level is unsolvable or cannot be written as it plays in the game").c_str());
            return kExitOk;
        }
        // continue here goes on with the argument loop, while break only leaves the switch and
        // lets the tests below look at the same argument. After Read, i already stands on the
        // option's value.
        switch (ReadLimitOption(argc, argv, i, limits, error)) {
        case OptionRead::Read: continue;
        case OptionRead::Bad: return Bad(error);
        case OptionRead::NotMine: break;
        }
        if (a == "--write" || a == "--only") {
            // An empty value is refused because empty is what "not given" looks like later: an
            // empty writeDir means print only, an empty only means every level.
            if (i + 1 >= argc || !*argv[i + 1]) return Bad(std::string(a) + " needs a value");
            if (a == "--write") writeDir = argv[++i];
            else only = argv[++i];
            continue;
        }
        if (a.empty() || a[0] == '-') return Bad("unknown option '" + std::string(a) + "' (see --help)");
        if (sourceGiven) return Bad("one level source at a time, got '" + source + "' and '" + std::string(a) + "'");
        source = a;
        sourceGiven = true;
    }
    std::vector<Level> levels;
    try {
        levels = ParseLevelSource(ReadInputFile(source), source);
    } catch (const LevelError& e) {
        return Bad(e.what());
    }
    // Filtering comes after parsing, so a level keeps its index within its list: picking the level
    // with index 7 by name still writes 007.json, not 000.json.
    std::erase_if(levels, [&](const Level& l) {
        return !only.empty() && only != (l.hard ? "hard" : "normal") && only != l.name;
    });

    if (levels.empty()) return Bad(only.empty() ? source + ": no levels" : "no level of " + source + " matches --only " + only);
    if (!writeDir.empty()) {
        // Checked before any solving, so a wrong path costs no time.
        std::error_code ec;
        // A path that does not exist yet passes this test, since create_directories below makes it
        // along with its parents.
        const auto status = std::filesystem::status(writeDir, ec);
        if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
            return Bad(writeDir.string() + ": --write needs a folder, and this is a file");
        for (const char* list : {"normal", "hard"}) {
            const auto dir = writeDir / list;
            std::filesystem::create_directories(dir, ec);
            if (ec || !std::filesystem::is_directory(dir)) return Bad(dir.string() + ": cannot create the folder" + (ec ? ": " + ec.message() : ""));
        }
    }
    std::fputs(SettleThreads(limits).c_str(), stdout);
    int failed = 0, gaveUp = 0, unwritten = 0;
    std::set<std::filesystem::path> written;
    for (size_t i = 0; i < levels.size(); ++i) {
        Level& l = levels[i];
        // The replay also runs for an unsolved level, but rp is read only past the solved check
        // below.
        const SolveResult r = Solve(Model(l), limits);
        const Replay rp = ReplaySolution(l, r.solution);
        std::printf("%-6s %3d  %dx%d  %-18s", l.hard ? "hard" : "normal", l.index, l.width, l.height, l.name.c_str());
        if (!r.solved) {
            std::printf("  %s after %zu states\n", r.gaveUp ? "GAVE UP" : "UNSOLVABLE", r.visited);
            // Flushed before the message on stderr, so that the level's row comes out ahead of its
            // explanation.
            std::fflush(stdout);
            // Reaching a limit proves nothing about the level, so it is counted apart from a
            // proven no and gets its own exit status.
            if (r.gaveUp) {
                ++gaveUp;
                std::fprintf(stderr, "sawdust-author: \"%s\": %s\n", l.name.c_str(), GaveUpMessage(r, limits).c_str());
            } else {
                ++failed;
                std::fprintf(stderr, "sawdust-author: \"%s\": unsolvable, no command string wins\n", l.name.c_str());
            }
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
        // The win can be seen while wood is still moving, so the wood at rest after the last
        // command may differ from the blueprint even though the level counts as solved.
        if (rp.final.wood != Model(l).Blueprint()) std::printf("  [moves after the win]");
        std::printf("\n");
        std::fflush(stdout);
        if (!writeDir.empty()) {
            // Regenerate keeps a stored solution that is still a shortest one, so storing the
            // search's answer first makes the file carry the same string as the row just printed.
            l.solution = r.solution;
            try {
                // GameHintMask throws unless the game wins on exactly the last command; a 12-move
                // solution that already wins after move 11 is turned down. Such a level counts as
                // failed, because the level and not the disk is at fault.
                l = Regenerate(l, r, GameHintMask);
            } catch (const std::exception& e) {
                ++failed;
                std::printf("    not written: %s\n", e.what());
                std::fprintf(stderr, "sawdust-author: \"%s\": not written: %s\n", l.name.c_str(), e.what());
                continue;
            }
            char file[16];
            std::snprintf(file, sizeof file, "%03d.json", l.index);
            const auto path = writeDir / (l.hard ? "hard" : "normal") / file;
            try {
                SaveLevel(l, path);
            } catch (const std::exception& e) {
                // A failed save is counted apart from failed, as it ends in the bad input status
                // rather than the unsolvable one.
                ++unwritten;
                std::fprintf(stderr, "sawdust-author: %s\n", e.what());
                continue;
            }
            written.insert(path);
        }
    }
    // A whole pack written leaves no level files of an older, longer pack behind.
    if (!writeDir.empty() && only.empty() && !failed && !gaveUp && !unwritten) {
        // Names are collected first and removed afterwards, because a directory iterator need not
        // cope with entries that vanish during the walk. The lookup in written works because both
        // sides build their paths from the same writeDir and list name. A list with no levels in
        // the source has nothing in written, so all its .json files go.
        std::vector<std::filesystem::path> stale;
        std::error_code ec;
        for (const char* list : {"normal", "hard"})
            for (auto it = std::filesystem::directory_iterator(writeDir / list, ec);
                 !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
                if (it->path().extension() == ".json" && !written.count(it->path())) stale.push_back(it->path());
        for (const auto& path : stale) {
            std::printf("removed %s\n", path.string().c_str());
            std::filesystem::remove(path, ec);
        }
    }
    // The order ranks the statuses when several apply: a file that could not be saved comes before
    // a failed level, and that before a search that gave up.
    if (unwritten) return kExitBadInput;
    if (failed) return kExitUnsolvable;
    return gaveUp ? kExitGaveUp : kExitOk;
}
