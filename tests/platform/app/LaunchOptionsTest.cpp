/*
 * Checks how command-line words become launch options, without starting the program. Each test
 * hands Parse what would be typed and reads the ParsedLaunch that comes back: options is filled
 * when a run may start and empty for a refusal or for --version, error holds the message, and
 * showUsage tells whether the usage text belongs after it. Tables of cases cover limits and
 * spellings; single cases check that accepted values reach their own fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/LevelCode.h"
#include "platform/app/LaunchOptions.h"

namespace {

// Builds the argument list main would get. The vector is taken by value because it is changed
// here, and its strings own the characters argv points into until the call returns. No null
// pointer ends the list, so the parser has to go by the count.
sawdust::ParsedLaunch Parse(std::vector<std::string> args) {
    // The name goes in before any pointer is taken: inserting shifts or reallocates the strings,
    // and pointers into them would be left dangling.
    args.insert(args.begin(), "sawdust");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return sawdust::ParseLaunchOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(LaunchOptions, NumbersAreTakenWithinTheirBoundsOnly) {
    struct Case {
        std::vector<std::string> args;
        bool accepted;
    };
    // Many refused values are ones strtod would take, such as 1e1, inf, 0x10, +1 and a leading
    // space; what passes for seconds is digits with at most one dot and at least one digit. Limits
    // are tried on both sides: 100000 passes and 100001 does not. 0150 is refused although its
    // value is 150.
    const Case cases[] = {
        {{"--screenshot", "a.png", "--after", "0"}, true},
        {{"--screenshot", "a.png", "--after", "0.5"}, true},
        {{"--screenshot", "a.png", "--after", ".25"}, true},
        {{"--screenshot", "a.png", "--after", "3600"}, true},
        // Past an hour the frame count no longer fits, or the run never ends.
        {{"--screenshot", "a.png", "--after", "3600.01"}, false},
        {{"--screenshot", "a.png", "--after", "4e7"}, false},
        {{"--screenshot", "a.png", "--after", "3e7"}, false},
        {{"--screenshot", "a.png", "--after", "1e1"}, false},
        {{"--screenshot", "a.png", "--after", "inf"}, false},
        {{"--screenshot", "a.png", "--after", "nan"}, false},
        {{"--screenshot", "a.png", "--after", "0x10"}, false},
        {{"--screenshot", "a.png", "--after", "-1"}, false},
        {{"--screenshot", "a.png", "--after", "+1"}, false},
        {{"--screenshot", "a.png", "--after", " 1"}, false},
        {{"--screenshot", "a.png", "--after", "1."}, true},
        {{"--screenshot", "a.png", "--after", "."}, false},
        {{"--screenshot", "a.png", "--after", "1.2.3"}, false},
        {{"--bench-frames", "1"}, true},
        {{"--bench-frames", "100000"}, true},
        {{"--bench-frames", "100001"}, false},
        {{"--bench-frames", "99999999999999"}, false},
        {{"--bench-frames", "1e3"}, false},
        {{"--bench-frames", "-5"}, false},
        {{"--bench-frames", "12 "}, false},
        {{"--size", "64x8192"}, true},
        {{"--size", "63x960"}, false},
        {{"--size", "540x8193"}, false},
        {{"--size", "540x-960"}, false},
        {{"--size", "-540x960"}, false},
        {{"--size", "540x"}, false},
        {{"--size", "540x960x2"}, false},
        {{"--scale", "100"}, true},
        {{"--scale", "125"}, true},
        {{"--scale", "150"}, true},
        {{"--scale", "120"}, false},
        {{"--scale", "150%"}, false},
        {{"--scale", "0150"}, false},
        {{"--scale", "1.5"}, false},
    };
    for (const Case& c : cases) {
        const sawdust::ParsedLaunch parsed = Parse(c.args);
        // The last two words are the option and value under test, so a failure names them: for the
        // first case, --after and 0. A case needs at least two words, or size() - 2 wraps round to
        // a huge index.
        EXPECT_EQ(parsed.options.has_value(), c.accepted) << c.args[c.args.size() - 2] << " " << c.args.back() << ": " << parsed.error;
    }
    const sawdust::ParsedLaunch shot = Parse({"--screenshot", "a.png", "--after", "0.5", "--size", "100x200"});
    ASSERT_TRUE(shot.options);
    EXPECT_EQ(shot.options->screenshotAfter, 0.5);
    EXPECT_EQ(shot.options->windowWidth, 100);
    EXPECT_EQ(shot.options->windowHeight, 200);
    EXPECT_EQ(shot.options->textSize, 0) << "the stored size unless asked";
    const sawdust::ParsedLaunch big = Parse({"--scale", "125"});
    ASSERT_TRUE(big.options);
    EXPECT_EQ(big.options->textSize, 125);
}

TEST(LaunchOptions, MessagesStateTheRangeAndQuoteTheInputWhole) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Texts are compared whole. A bad letter is quoted as a full UTF-8 character, here the two
    // bytes C3 A9, not its first byte alone. The control byte 1B comes out as four printable
    // characters, so the clear-screen sequence in the input does not act on a terminal showing the
    // message.
    const Case cases[] = {
        {{"--screenshot", "a.png", "--after", "4e7"}, "--after wants seconds from 0 to 3600 (like 2 or 0.5), not '4e7'"},
        {{"--bench-frames", "0"}, "--bench-frames wants a count from 1 to 100000, not '0'"},
        {{"--size", "10x10"}, "--size wants WIDTHxHEIGHT, each from 64 to 8192, not '10x10'"},
        {{"--moves", "RR\xC3\xA9U"}, "--moves takes the letters U, D, L, R, Z and Y, not '\xC3\xA9' in 'RR\xC3\xA9U'"},
        {{"--moves", "R\x1B[2J"}, "--moves takes the letters U, D, L, R, Z and Y, not '\\x1B' in 'R\\x1B[2J'"},
        {{"--\xE2\x86\x90"}, "unknown option '--\xE2\x86\x90'"},
        {{"--data-dir", ""}, "--data-dir needs a value, not an empty one"},
        {{"--level", ""}, "--level needs a value, not an empty one"},
        {{"--screenshot", ""}, "--screenshot needs a value, not an empty one"},
        {{"--remote-config", "ftp://127.0.0.1/c.json"},
         "--remote-config: 'ftp://127.0.0.1/c.json': only file paths, file:, http:// and https:// addresses are read"},
        {{"--remote-config", "http://127.0.0.1:99999/c.json"},
         "--remote-config: the port of 'http://127.0.0.1:99999/c.json' must be a number from 1 to 65535"},
        {{"--daily", "2027-02-29"}, "--daily: '2027-02-29': 2027-02 has no day 29"},
        {{"--daily", "2027-01-05", "--level", "a.json"}, "--level and --daily do not mix: one level at a time"},
    };
    for (const Case& c : cases) {
        const sawdust::ParsedLaunch parsed = Parse(c.args);
        EXPECT_FALSE(parsed.options);
        EXPECT_EQ(parsed.error, c.error);
    }
    // An accepted date is kept as the text typed, not turned into a day number.
    EXPECT_EQ(Parse({"--daily", "2027-01-05"}).options->dailyDate, "2027-01-05");
    // No moves at all is a script that does nothing.
    EXPECT_TRUE(Parse({"--moves", ""}).options);
    EXPECT_EQ(Parse({"--remote-config", "http://localhost:8080/c.json"}).options->remoteConfig,
              "http://localhost:8080/c.json");
}

TEST(LaunchOptions, VersionAndHelpAreAnswersNotRuns) {
    EXPECT_TRUE(Parse({"--version"}).version);
    EXPECT_TRUE(Parse({"--size", "540x960", "--help"}).help);
    EXPECT_FALSE(Parse({"--version"}).options);
    EXPECT_TRUE(Parse({"--level", "x.json", "--headless"}).headless);
}

TEST(LaunchOptions, NoAnalyticsIsAFlagWithoutAValue) {
    EXPECT_TRUE(Parse({"--data-dir", "d"}).options->analytics);
    // Were the flag to take a value, it would swallow --data-dir here and the folder d would not
    // arrive.
    const sawdust::ParsedLaunch off = Parse({"--no-analytics", "--data-dir", "d"});
    ASSERT_TRUE(off.options) << off.error;
    EXPECT_FALSE(off.options->analytics);
    EXPECT_EQ(off.options->dataDir, "d");
    EXPECT_NE(std::string(sawdust::LaunchUsage()).find("--no-analytics"), std::string::npos);
}

TEST(LaunchOptions, ALevelCodeIsProvenBeforeAnyWindowOpens) {
    const std::string code = sawdust::EncodeLevel(LevelData{false, 0, 2, 1, {{2, 1}}}, "Plank").code;
    const sawdust::ParsedLaunch good = Parse({"--level-code", code});
    ASSERT_TRUE(good.options) << good.error;
    ASSERT_TRUE(good.options->codeLevel);
    EXPECT_EQ(good.options->codeLevel->Name, "Plank");
    // The level encoded above was given no solution; the parsed one carries a single step right.
    EXPECT_EQ(good.options->codeLevel->Solution, "R");
    // A right command line naming a wrong code: the fault alone, no usage after it.
    const sawdust::ParsedLaunch bad = Parse({"--level-code", code + "A"});
    EXPECT_FALSE(bad.options);
    EXPECT_FALSE(bad.showUsage);
    EXPECT_NE(bad.error.find("level code: the code is damaged"), std::string::npos) << bad.error;
    const sawdust::ParsedLaunch both = Parse({"--level-code", code, "--level", "x.json"});
    EXPECT_FALSE(both.options);
    // Two sources for the level are a fault in the command line itself, so here the usage does
    // follow.
    EXPECT_TRUE(both.showUsage);
}

} // namespace
