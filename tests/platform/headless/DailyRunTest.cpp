// sawdust --headless --daily DATE: the day's generated level, played as a level file would be.
#include <gtest/gtest.h>

#include <string>

#include "solver/Date.h"
#include "solver/Generator.h"
#include "support/Captured.h"
#include "support/HeadlessRun.h"

namespace {

using headlessrun::Headless;
using headlessrun::Outcome;

TEST(HeadlessDaily, PlaysTheDaysLevelAndRefusesABadDate) {
    // Comes first, as the checks below read what the run wrote to its output and error streams.
    SKIP_WITHOUT_STREAM_CAPTURE();
    namespace solver = sawdust::solver;
    // Generated here apart from the run, so the test holds only while the same date gives the same
    // level each time.
    const solver::Level level = solver::GenerateDaily(solver::DayNumber({2027, 1, 5}));

    const Outcome won = Headless({"--daily", "2027-01-05", "--moves", level.solution});
    EXPECT_EQ(won.code, 0) << won.err;
    EXPECT_NE(won.out.find("\"won\":true"), std::string::npos) << won.out;
    EXPECT_NE(won.out.find("\"best\":" + std::to_string(level.solutionLength)), std::string::npos) << won.out;
    // One command short of the solution is not a win.
    const Outcome shy = Headless({"--daily", "2027-01-05", "--moves", level.solution.substr(1)});
    // Not winning is an outcome, not an error, so the code is 0 here too.
    EXPECT_EQ(shy.code, 0) << shy.err;
    EXPECT_NE(shy.out.find("\"won\":false"), std::string::npos) << shy.out;

    // Each message is a fragment looked for anywhere in the error output, so it need not be the
    // full text. A missing value and an empty one get the same complaint.
    struct Bad {
        std::vector<std::string> args;
        std::string message;
    } bad[] = {
        {{"--daily", "2027-02-29"}, "--daily: '2027-02-29': 2027-02 has no day 29"},
        {{"--daily", "tomorrow"}, "a date is written YYYY-MM-DD"},
        {{"--daily", ""}, "--daily needs a value"},
        {{"--daily"}, "--daily needs a value"},
        {{"--daily", "2027-01-05", "--level", "x.json"}, "--daily does not mix with --level"},
        {{"--daily", "2027-01-05", "--data-dir", "/nonexistent"}, "it takes no --data-dir"},
        {{"--daily", "2027-01-05", "--script", "wait 1"}, "it takes no --level or --moves"},
    };
    for (const Bad& b : bad) {
        const Outcome run = Headless(b.args);
        // Code 2 marks a refused command line; the output stream stays empty, so a caller reading
        // results from it gets none.
        EXPECT_EQ(run.code, 2) << b.message;
        EXPECT_NE(run.err.find(b.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

} // namespace
