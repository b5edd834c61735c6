/*
 * Checks, regenerates or reports on a pack of levels kept in the folders normal and hard. RunPack
 * drives it: LoadPack reads the levels in a fixed order, CheckLevel runs on several threads and
 * compares what is stored with a replay and a fresh search, and the results are then printed one
 * by one in pack order. In regen mode a solved level goes through Regenerate and is saved if its
 * text changes. Hint masks come from a source given by the caller, which the worker threads call,
 * so it must bear concurrent calls.
 */
#include "solver/Pack.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/cpu/UsableCores.h"
#include "solver/CommandLine.h"
#include "solver/LevelFile.h"
#include "solver/Report.h"

namespace sawdust::solver {
namespace {

// Runs work(i) for i in 0..n-1 on up to `most` threads.
void ParallelFor(size_t n, unsigned most, const std::function<void(size_t)>& work) {
    // Indexes are drawn one at a time, so a thread that meets quick levels simply takes more of
    // them, and no index is drawn twice.
    std::atomic<size_t> next{0};
    // Three levels with most = 8 start three threads. With n = 0 one thread still starts and finds
    // nothing to do.
    const unsigned threads = static_cast<unsigned>(std::max<size_t>(1, std::min<size_t>(most, n)));
    // The threads are joined when pool is destroyed, which happens before next goes away, so the
    // call returns after the last piece of work. An exception that left work would end the
    // program.
    std::vector<std::jthread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < n;) work(i);
        });
}

std::string Join(const std::vector<bool>& mask) {
    std::string s;
    for (bool b : mask) s += b ? '1' : '0';
    return s;
}

// Fragile details of a winning replay, worth knowing about but not failures.
std::vector<std::string> SolutionWarnings(const Level& level, const Replay& r) {
    std::vector<std::string> warnings;
    // Without a win there is no final shape to judge; CheckLevel already lists that as a problem.
    if (!r.won) return warnings;
    // A win can come at a bite or in passing while wood still falls; the board then slides
    // onto its blueprint in a shape that no longer matches it.
    if (r.final.wood != Model(level).Blueprint()) warnings.push_back("after the win the wood settles into another shape");
    if (r.tieSensitive) warnings.push_back("the solution depends on the order of coinciding events");
    if (r.maxGroups > 5) warnings.push_back("the solution splits the wood into more than 5 groups");
    if (r.overlap) warnings.push_back("the solution lets the worm fall into wood");
    return warnings;
}

} // namespace

// Plays the commands from the start state. outcomes gets one entry per character: an unknown one,
// and whatever follows the win, counts as Refused and leaves the state alone. eaten is indexed by
// the ids handed out at the start, not by where the wood has moved since.
Replay ReplaySolution(const Level& level, std::string_view commands) {
    const Model model(level);
    Replay replay;
    replay.eaten.assign(static_cast<size_t>(level.width * level.height), false);
    CellIds ids = BuildOrderIds(level.width, level.height);
    State s = model.Start();
    for (size_t i = 0; i < commands.size(); ++i) {
        const auto c = CommandFromChar(commands[i]);
        if (!c || replay.won) {
            replay.outcomes.push_back(Outcome::Refused);
            continue;
        }
        // Apply gets a pointer to ids and may change them, while the eaten bit has to be looked up
        // in the numbering from before the step.
        const CellIds before = ids;
        const StepResult r = model.Apply(s, *c, {.reverseTies = false, .ids = &ids});
        // The same step again with coinciding events taken in reverse. A different state or win
        // marks the solution as sensitive; play goes on with the first result.
        const StepResult other = model.Apply(s, *c, {.reverseTies = true});
        if (other.state != r.state || other.won != r.won) replay.tieSensitive = true;
        replay.outcomes.push_back(r.outcome);
        if (r.eatenBit >= 0) replay.eaten[static_cast<size_t>(before[static_cast<size_t>(r.eatenBit)])] = true;
        replay.fetches += r.fetched;
        replay.maxGroups = std::max(replay.maxGroups, r.maxGroups);
        replay.overlap = replay.overlap || r.overlap;
        if (r.won) {
            replay.won = true;
            // Counted from 0, so a solution that wins with its last command has winAt + 1 equal to
            // its length.
            replay.winAt = static_cast<int>(i);
        }
        s = r.state;
    }
    replay.final = s;
    return replay;
}

// eaten starts out false everywhere, so the flipped mask is false just for the eaten cells. On a 2
// x 2 board where only id 1 is eaten it reads 1011.
std::vector<bool> ModelHintMask(const Level& level, std::string_view solution) {
    std::vector<bool> mask = ReplaySolution(level, solution).eaten;
    mask.flip();
    return mask;
}

// Collects the problems instead of stopping at the first. It runs on several threads at once and
// writes only to its own result.
LevelCheck CheckLevel(const Level& level, const HintMaskSource& masks, const SolveLimits& limits) {
    LevelCheck check;
    auto problem = [&](std::string s) { check.problems.push_back(std::move(s)); };
    const size_t cells = static_cast<size_t>(level.width * level.height);
    if (level.hintMask.size() != cells)
        problem("HintMask has " + std::to_string(level.hintMask.size()) + " entries, the board " +
                std::to_string(cells) + " cells");
    if (level.solutionLength != static_cast<int>(level.solution.size()))
        problem("SolutionLength is " + std::to_string(level.solutionLength) + " but Solution has " +
                std::to_string(level.solution.size()) + " commands");

    const Replay stored = ReplaySolution(level, level.solution);
    // A mask is derived only for a solution that wins with its very last command. One that wins at
    // index 4 of 7 commands is reported as winning after 5.
    if (!stored.won) problem("the stored solution \"" + level.solution + "\" no longer wins");
    else if (stored.winAt + 1 != static_cast<int>(level.solution.size()))
        problem("the stored solution wins after " + std::to_string(stored.winAt + 1) + " of its commands");
    else {
        // An exception from the mask source becomes a problem of this level, and the search below
        // still runs.
        try {
            const std::vector<bool> derived = masks(level, level.solution);
            if (derived != level.hintMask)
                problem("HintMask is stale: stored " + Join(level.hintMask) + ", derived " + Join(derived));
        } catch (const std::exception& e) {
            problem(e.what());
        }
    }

    // The search runs even when the stored solution is broken, because Regenerate takes the
    // replacement from its result.
    check.optimum = Solve(Model(level), limits);
    // A search that gave up says nothing about solvability, so that case comes first. Only the
    // lengths are compared: a different solution with equally few commands passes.
    if (check.optimum.gaveUp) problem(GaveUpMessage(check.optimum, limits));
    else if (!check.optimum.solved) problem("unsolvable (" + std::to_string(check.optimum.visited) + " states searched)");
    else if (check.optimum.solution.size() != level.solution.size())
        problem("the stored solution has " + std::to_string(level.solution.size()) + " commands, the shortest " +
                std::to_string(check.optimum.solution.size()) + " (" + check.optimum.solution + ")");

    check.warnings = SolutionWarnings(level, stored);
    return check;
}

// optimum must come from a solved search, since its solution may be written out. A stored solution
// that wins with its last command and is equally short is kept, so a level does not change just
// because the search found another path of the same length.
Level Regenerate(const Level& level, const SolveResult& optimum, const HintMaskSource& masks) {
    Level out = level;
    const Replay stored = ReplaySolution(level, level.solution);
    const bool keep = stored.won && stored.winAt + 1 == static_cast<int>(level.solution.size()) &&
                      level.solution.size() == optimum.solution.size();
    if (!keep) out.solution = optimum.solution;
    // Length and mask both follow from the solution, so they are set after it is settled.
    out.solutionLength = static_cast<int>(out.solution.size());
    out.hintMask = masks(out, out.solution);
    return out;
}

// Gives the normal levels first and then the hard ones, with paths relative to dir. One level that
// cannot be read or parsed throws and ends the whole load.
std::vector<PackFile> LoadPack(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(dir, ec);
    // Tested before ec, which can be set for a missing path too and would then give the vaguer
    // message.
    if (status.type() == fs::file_type::not_found) throw LevelError(dir.string(), "", "no such folder");
    if (ec) throw LevelError(dir.string(), "", "cannot be read: " + ec.message());
    if (!fs::is_directory(status)) throw LevelError(dir.string(), "", "is not a folder");
    std::vector<PackFile> pack;
    for (const char* list : {"normal", "hard"}) {
        const fs::path folder = dir / list;
        std::vector<fs::path> files;
        const fs::file_status listStatus = fs::status(folder, ec);
        if (ec && listStatus.type() != fs::file_type::not_found) throw LevelError(folder.string(), "", "cannot be read: " + ec.message());
        // A missing list, or something by that name that is not a folder, counts as an empty list.
        if (fs::is_directory(listStatus)) {
            // The forms that take ec are used because the others throw a filesystem_error, which
            // the catch for LevelError in RunPack would not stop. If opening fails, the loop is
            // skipped and the error reported after it.
            fs::directory_iterator it(folder, ec);
            for (; !ec && it != fs::directory_iterator(); it.increment(ec))
                if (it->path().extension() == ".json") files.push_back(it->path());
            if (ec) throw LevelError(folder.string(), "", "cannot be read: " + ec.message());
        }
        // A folder is listed in no particular order. RunPack derives the place of each level from
        // this sorting.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) pack.push_back({fs::path(list) / f.filename(), LoadLevel(f)});
    }
    return pack;
}

namespace {

// sawdust-pack report: each list's levels with what makes them hard, and the curve of the
// ordering measure as a bar per level.
int RunReport(const std::vector<PackFile>& pack, unsigned threads, std::ostream& out, std::ostream& err) {
    // Sized beforehand, so that each thread writes only its own element and no lock is needed.
    std::vector<Difficulty> measured(pack.size());
    ParallelFor(pack.size(), threads, [&](size_t i) { measured[i] = MeasureLevel(pack[i].level); });
    // Starting at 1 keeps the division for the bars away from zero when no level could be
    // measured.
    double most = 1.0;
    for (const Difficulty& d : measured) most = std::max(most, d.measure);
    int unmeasured = 0;
    for (const char* list : {"normal", "hard"}) {
        std::vector<size_t> rows;
        for (size_t i = 0; i < pack.size(); ++i)
            if (pack[i].path.parent_path() == list) rows.push_back(i);
        if (rows.empty()) continue;
        out << list << ": " << rows.size() << " levels\n"
            << "  level name               moves   states     dead  first  measure\n";
        int rises = 0, steps = 0;
        // A negative previous means that no level of this list has been measured yet. Unmeasured
        // levels leave it alone, so the next measured one is compared with the last one before the
        // gap.
        double largestStep = 0.0, previous = -1.0;
        for (size_t i : rows) {
            const Difficulty& d = measured[i];
            const Level& l = pack[i].level;
            // Names are padded and cut to 18 bytes, which keeps the columns aligned and bounds the
            // line.
            char line[160];
            if (!d.measured) {
                ++unmeasured;
                std::snprintf(line, sizeof line, "  %5d %-18.18s  %s\n", l.index, l.name.c_str(),
                              d.reachable > kDefaultExploreStates ? "not measured: too many states" : "cannot be won");
                out << line;
                err << "sawdust-pack: " << pack[i].path.string() << ": not measured\n";
                continue;
            }
            std::snprintf(line, sizeof line, "  %5d %-18.18s %6d %8zu %8zu    %d/%d  %7.1f  ", l.index, l.name.c_str(),
                          d.length, d.visited, d.deadEnds, d.winningFirstMoves, d.firstMoves, d.measure);
            // Scaled to the largest measure of both lists, which gets 40 marks: if that is 80, a
            // measure of 20 gets 10.
            out << line << std::string(static_cast<size_t>(std::lround(d.measure / most * 40.0)), '#') << '\n';
            if (previous >= 0.0) {
                if (d.measure >= previous) ++rises;
                else {
                    ++steps;
                    largestStep = std::max(largestStep, previous - d.measure);
                }
            }
            previous = d.measure;
        }
        char summary[160];
        std::snprintf(summary, sizeof summary, "  %d rises, %d steps back (the largest %.1f)\n", rises, steps, largestStep);
        out << summary;
        std::vector<double> measures;
        for (size_t i : rows) measures.push_back(measured[i].measure);
        const std::vector<size_t> order = MeasureOrder(measures, std::string_view(list) == "normal");
        // order holds indexes into rows, so the list is in order when it reads 0, 1, 2 and so on.
        bool inOrder = true;
        for (size_t k = 0; k < order.size(); ++k) inOrder = inOrder && order[k] == k;
        if (inOrder) out << "  in the measure's order\n\n";
        else {
            out << "  not in the measure's order, which is:\n";
            for (size_t k : order) out << "    " << pack[rows[k]].level.name << '\n';
            out << '\n';
        }
    }
    out << "measure = moves x (1 + dead / states) x (1.1 when one first move wins) + log2(states)\n";
    return unmeasured ? kExitUnsolvable : kExitOk;
}

} // namespace

int RunPack(std::string_view mode, const std::filesystem::path& dir, std::ostream& out, std::ostream& err,
            const HintMaskSource& masks, const SolveLimits& limits) {
    const bool regen = mode == "regen";
    if (!regen && mode != "check" && mode != "report") {
        err << "sawdust-pack: unknown mode '" << mode << "', expected check, regen or report (see --help)\n";
        return kExitBadInput;
    }
    std::vector<PackFile> pack;
    try {
        pack = LoadPack(dir);
    } catch (const LevelError& e) {
        err << "sawdust-pack: " << e.what() << '\n';
        return kExitBadInput;
    }
    if (pack.empty()) {
        err << "sawdust-pack: " << dir.string() << ": no levels in normal/ or hard/\n";
        return kExitBadInput;
    }
    // The levels are shared out among as many threads as each search may use.
    const unsigned threads = limits.threads ? limits.threads : platform::UsableCores();
    if (mode == "report") return RunReport(pack, threads, out, err);

    // Problems of the pack as a whole: names, indexes and repeated blueprints.
    std::map<std::string, std::vector<std::string>> packProblems;
    std::map<std::string, int> counts;
    std::map<std::set<Cell>, std::string> blueprints;
    for (const PackFile& f : pack) {
        const std::string list = f.path.parent_path().string();
        const std::string key = f.path.string();
        // Each list counts from 0 in sorted order. If 001.json is missing, 002.json stands at
        // position 1 and is reported, as its name should then be 001.json.
        const int position = counts[list]++;
        char expected[16];
        std::snprintf(expected, sizeof expected, "%03d.json", position);
        if (f.path.filename() != expected) packProblems[key].push_back("expected the file name " + std::string(expected));
        if (f.level.index != position)
            packProblems[key].push_back("Level is " + std::to_string(f.level.index) + ", its place in the list " +
                                        std::to_string(position));
        if (f.level.hard != (list == "hard")) packProblems[key].push_back("hard does not match the folder");
        // As a set, the same cells listed in another order still match. The map spans both lists
        // and keeps the first level with a shape, so a later one is reported against it.
        const std::set<Cell> cells(f.level.blueprint.begin(), f.level.blueprint.end());
        if (auto [it, fresh] = blueprints.emplace(cells, key); !fresh)
            packProblems[key].push_back("the same blueprint as " + it->second);
        if (key == "normal/000.json") {
            const Replay tutorial = ReplaySolution(f.level, kTutorialMoves);
            if (tutorial.won || std::any_of(tutorial.outcomes.begin(), tutorial.outcomes.end(),
                                            [](Outcome o) { return o != Outcome::Stepped; }))
                packProblems[key].push_back("the tutorial's two moves right are not both plain steps");
        }
    }

    // Side by side the searches share one budget; one that runs out of it there gets the whole
    // budget to itself afterwards, so the answer does not depend on what ran beside it.
    std::vector<LevelCheck> checks(pack.size());
    // The cap comes before the shift, so the step from MiB to bytes cannot overflow; with a 64-bit
    // size_t it is 2^44 - 1 MiB.
    MemoryBudget budget(static_cast<size_t>(std::min<uint64_t>(limits.maxMemoryMib, SIZE_MAX >> 20)) << 20);
    // A copy, so that the rerun below can use the caller's limits unchanged.
    SolveLimits together = limits;
    together.shared = &budget;
    ParallelFor(pack.size(), threads, [&](size_t i) { checks[i] = CheckLevel(pack[i].level, masks, together); });
    for (size_t i = 0; i < pack.size(); ++i)
        if (checks[i].optimum.memoryLimit) checks[i] = CheckLevel(pack[i].level, masks, limits);

    int failed = 0, gaveUp = 0, rewritten = 0;
    for (size_t i = 0; i < pack.size(); ++i) {
        const PackFile& f = pack[i];
        LevelCheck& c = checks[i];
        // For a level without pack problems this creates an empty entry.
        auto& extra = packProblems[f.path.string()];
        c.problems.insert(c.problems.end(), extra.begin(), extra.end());
        std::ostringstream line;
        line << f.path.string() << "  " << f.level.width << 'x' << f.level.height << "  \"" << f.level.name << "\"  ";
        // Only a solved search offers a solution to write. Other levels keep the problems found by
        // the check and fail or give up as in check mode.
        if (regen && c.optimum.solved) {
            // What regeneration cannot mend still fails.
            c.problems = extra;
            try {
                const Level next = Regenerate(f.level, c.optimum, masks);
                // The comparison is between two formatted texts, not with the bytes on disk, so a
                // file that differs only in its spacing is left alone.
                if (FormatLevel(next) != FormatLevel(f.level)) {
                    SaveLevel(next, dir / f.path);
                    ++rewritten;
                    line << "rewritten, ";
                }
                line << next.solutionLength << " moves\n";
                // The earlier warnings were about the old solution.
                c.warnings = SolutionWarnings(next, ReplaySolution(next, next.solution));
            } catch (const std::exception& e) {
                line << "not rewritten\n";
                c.problems.push_back(e.what());
            }
        }
        else if (c.problems.empty()) {
            line << "ok, " << f.level.solutionLength << " moves, " << c.optimum.visited << " states\n";
        }
        if (c.optimum.gaveUp) err << "sawdust-pack: " << f.path.string() << ": " << GaveUpMessage(c.optimum, limits) << '\n';
        // CheckLevel adds one problem for giving up, so a count of one means there is nothing
        // else. With a stale mask beside it, the level counts as failed.
        if (c.optimum.gaveUp && c.problems.size() == 1) {
            // A search that gave up proves no fault in the level by itself.
            ++gaveUp;
            line << "GAVE UP\n    " << c.problems[0] << '\n';
        } else if (!c.problems.empty()) {
            ++failed;
            line << "FAILED\n";
            for (const auto& p : c.problems) line << "    " << p << '\n';
        }
        for (const auto& w : c.warnings) line << "    warning: " << w << '\n';
        out << line.str();
    }
    if (regen) out << rewritten << " of " << pack.size() << " levels rewritten\n";
    // A level is counted as failed or as given up but not as both, so the subtraction stays at
    // zero or above.
    out << (pack.size() - failed - gaveUp) << " of " << pack.size() << " levels ok\n";
    if (failed) err << "sawdust-pack: " << failed << " of " << pack.size() << " levels failed the " << mode << '\n';
    // One failed level outweighs any number of searches that gave up.
    return failed ? kExitUnsolvable : gaveUp ? kExitGaveUp : kExitOk;
}

} // namespace sawdust::solver
