// sawdust-pack check|regen|report [DIR] [--max-states N] [--max-memory MIB] [--threads N]: checks or rewrites the
// stored solutions and hint masks, or reports how hard each level is. The masks come from replaying
// each solution in the real game. sawdust-pack daily DATE [--out FILE]: the day's generated level file.
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "solver/CommandLine.h"
#include "solver/Date.h"
#include "solver/Generator.h"
#include "solver/InGame.h"
#include "solver/LevelFile.h"
#include "solver/Pack.h"

using namespace sawdust::solver;

namespace {

// Two paths start here: daily generates one level, has the game replay it and puts out its file,
// while the other modes only have their options read and are handed to RunPack with the folder.
// Both use GameHintMask, so the program needs the headless game. Messages about failures go to
// stderr, which leaves stdout to the report or the level file.
constexpr const char* kUsage = "usage: sawdust-pack check|regen|report [DIR] [--max-states N] [--max-memory MIB] [--threads N]\n"
                               "       sawdust-pack daily YYYY-MM-DD [--out FILE]\n";

// The day's level as a level file, its hint mask taken from the real game's replay (which must
// agree with the generator's own, or the game would show another hint than the one proven).
int RunDaily(int argc, char** argv) {
    std::string dateText, out;
    // Starts at 2 because argv[1] is the word "daily" itself.
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--out") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::cerr << "sawdust-pack: --out needs a file name\n";
                return kExitBadInput;
            }
            out = argv[++i];
        } else if (!a.empty() && a[0] != '-' && dateText.empty()) {
            // Only the first plain word becomes the date; with dateText filled, a second one falls
            // to the error branch, as does an unknown option.
            dateText = a;
        } else {
            std::cerr << "sawdust-pack: daily takes one date and --out FILE, not '" << a << "'\n";
            return kExitBadInput;
        }
    }
    std::string why;
    // A missing date goes through the same parse as a malformed one, and only the wording of the
    // message tells them apart.
    const auto date = ParseDate(dateText, &why);
    if (!date) {
        std::cerr << "sawdust-pack: daily " << (dateText.empty() ? "needs a date" : "'" + dateText + "'") << ": "
                  << why << '\n';
        return kExitBadInput;
    }
    try {
        const Level level = GenerateDaily(DayNumber(*date));
        // The comparison covers the length of the masks as well as their entries. GameHintMask
        // throws when the game does not win on the last command, which lands in the outer catch
        // and gives the same status as a differing mask.
        if (GameHintMask(level, level.solution) != level.hintMask) {
            std::cerr << "sawdust-pack: the game's hint mask for " << FormatDate(*date)
                      << " differs from the generator's\n";
            return kExitUnsolvable;
        }
        if (out.empty()) {
            std::cout << FormatLevel(level);
            return kExitOk;
        }
        // The inner try keeps a file that cannot be written (status 2) apart from a level that
        // cannot be generated or proven (status 1); without it the outer catch would report both
        // as 1.
        try {
            SaveLevel(level, out);
        } catch (const std::exception& e) {
            std::cerr << "sawdust-pack: " << e.what() << '\n';
            return kExitBadInput;
        }
    } catch (const std::exception& e) {
        std::cerr << "sawdust-pack: " << e.what() << '\n';
        return kExitUnsolvable;
    }
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    // Taken before the loop below, so daily has to come first and does not accept the limit
    // options.
    if (argc >= 2 && std::string_view(argv[1]) == "daily") return RunDaily(argc, argv);
    std::string mode;
    std::filesystem::path dir = SAWDUST_LEVEL_DIR;
    bool dirGiven = false;
    SolveLimits limits;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        std::string error;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage
                      << "check: proves every level of DIR/normal and DIR/hard solvable, its stored solution shortest\n"
                         "and winning in the game, its hint mask derived from it. regen: rewrites what is stale.\n"
                         "report: per level the shortest solution's length, the resting states searched before it,\n"
                         "how many of them can no longer win, the first moves that still win, and the ordering\n"
                         "measure as a curve (see levels/FORMAT.md).\n"
                         "daily: the level generated for that day (UTC), as a level file on stdout or in FILE.\n"
                         "DIR defaults to "
                      << SAWDUST_LEVEL_DIR << ".\n"
                      << LimitsHelp()
                      << "  (the levels are solved side by side within the one memory limit, on as many threads\n"
                         "  as a search may use)\n"
                      << StatusHelp("some level fails the check");
            return kExitOk;
        }
        switch (ReadLimitOption(argc, argv, i, limits, error)) {
        case OptionRead::Read: continue;
        case OptionRead::Bad: std::cerr << "sawdust-pack: " << error << '\n'; return kExitBadInput;
        case OptionRead::NotMine: break;
        }
        if (a.empty() || a[0] == '-') {
            std::cerr << "sawdust-pack: unknown option '" << a << "' (see --help)\n";
            return kExitBadInput;
        }
        // Options may stand between the plain words: in "--threads 2 check levels" the limit
        // reader takes the first two, then check becomes the mode and levels the folder. The mode
        // is not compared with a list here, so a folder given alone is taken for the mode.
        if (mode.empty()) mode = a;
        else if (!dirGiven) dir = a, dirGiven = true;
        else {
            std::cerr << "sawdust-pack: one folder at a time, got '" << dir.string() << "' and '" << a << "'\n";
            return kExitBadInput;
        }
    }
    if (mode.empty()) {
        std::cerr << "sawdust-pack: say check, regen or report (see --help)\n";
        return kExitBadInput;
    }
    // Flushed so that the thread count shows before the long work starts. It must run before
    // RunPack, which receives the settled limits.
    std::cout << SettleThreads(limits) << std::flush;
    // GameHintMask replaces the default ModelHintMask, so masks come from the game instead of the
    // model. As levels are solved side by side, a mask source passed here has to bear calls from
    // several threads; this one builds a separate GameReplay per call.
    return RunPack(mode, dir, std::cout, std::cerr, GameHintMask, limits);
}
