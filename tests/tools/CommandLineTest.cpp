// The level tools run as a user runs them: bad input gets one line on stderr and status 2, and
// the answers (solved, unsolvable, gave up) each have their own status.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fixture.h"
#include "solver/Date.h"
#include "solver/Generator.h"
#include "solver/LevelFile.h"

namespace sawdust::solver {
namespace {

namespace fs = std::filesystem;

// Starts the solver, pack and author tools as child processes and compares their exit status,
// stdout and stderr with what each case expects. A test first writes its input files into the
// fixture's temporary folder, then hands a tool name and arguments to Run, which builds a quoted
// shell command and gathers the result in a Ran. Most tests walk a table of cases and name the
// current one with SCOPED_TRACE, so a failure shows which command line caused it. Some also call
// the level library in this process and compare its answer with the tool's. The folder is made
// afresh before each test and removed after it, so no test sees another's files.
struct Ran {
    // Stays -1 when the shell could not be started, a value no case expects.
    int status = -1; // the exit status, or 128 + the signal that ended the tool
    std::string out;
    std::string err;
};

// Wraps an argument in single quotes so that the shell passes it on unchanged. A quote inside
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty
// argument becomes '', so it still reaches the tool as an argument, which the cases with an empty
// option value rely on.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts newline characters, not pieces of text: an unterminated message counts as 0, so a check
// for one line also demands its line ending.
int Lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

class Tools : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        m_Dir = fs::temp_directory_path() / ("sawdust-tools-" + std::to_string(::getpid()));
        // An earlier process with the same id may have ended before its TearDown, so leftovers go
        // first.
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
    }
    // The order matters: permissions come back before anything is removed. The loop body unlocks a
    // folder before the iterator steps into it, so files inside a locked folder are reached too.
    void TearDown() override {
        // Folders locked by a test must open again to be removed.
        for (const auto& e : fs::recursive_directory_iterator(m_Dir, fs::directory_options::skip_permission_denied))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
        // The iterator visits what is inside the folder but not the folder itself, so that one is
        // done separately.
        fs::permissions(m_Dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_Dir);
    }

    fs::path Path(const std::string& name) const { return m_Dir / name; }
    // Creates the parent folders as needed and returns the full path, ready to be a tool argument.
    // The temporary stream closes at the end of its statement, so the content is on file before a
    // tool starts. Taking a std::string lets the text hold NUL bytes.
    std::string Write(const std::string& name, const std::string& text) const {
        fs::create_directories(Path(name).parent_path());
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name).string();
    }

    // A hung tool fails the test instead of the run (timeout exits 124).
    Ran Run(const std::string& tool, const std::vector<std::string>& args, const std::string& prefix = "") const {
        // The prefix goes in unquoted so that the shell splits it into words, and it must end with
        // a space. It stands before timeout, so a CPU mask or a dropped capability set by it is
        // inherited by timeout and then by the tool.
        std::string command = prefix + "timeout 120 " + Quote((fs::path(SAWDUST_TOOL_DIR) / tool).string());
        for (const std::string& a : args) command += " " + Quote(a);
        // Stderr goes to a file while stdout comes through the pipe. This keeps the two apart, and
        // the tool cannot stall on a full stderr pipe that nobody is reading.
        command += " 2>" + Quote(Path("stderr").string());
        Ran ran;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return ran;
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) ran.out.append(buffer, n);
        // pclose waits for the command to end, so the stderr file is complete when it is read
        // below.
        const int status = pclose(pipe);
        // The raw wait status has to be unpacked: a normal exit gives its code, and an end by
        // signal gives 128 plus the signal, so signal 9 would show as 137.
        ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ran.err = ReadAll(Path("stderr"));
        return ran;
    }

    fs::path m_Dir;
};

// Runs a command without the power to read past file permissions, so that a locked file is
// locked even when the tests run as root. Empty when that is not possible here.
std::string Unprivileged(bool& possible) {
    // A user other than root is already bound by file permissions and needs no prefix. Root needs
    // setpriv, and the caller learns through this flag whether it is there.
    possible = true;
    if (::geteuid() != 0) return "";
    possible = fs::exists("/usr/bin/setpriv");
    // When root starts a program, its capabilities are limited by the bounding set. Taking these
    // two out of it means that the tool gets an ordinary permission check, even on files that root
    // owns.
    return "/usr/bin/setpriv --bounding-set -dac_override,-dac_read_search ";
}

// The same level as the source text below: one row of four cells, with the blueprint in column 4,
// written [4, 1] here and as the # after three dots there.
constexpr const char* kPlankLevel = R"({"Width": 4, "Height": 1, "ListPosBluePrintBlock": [[4, 1]]})";
constexpr const char* kPlankSource = "[normal]\n= Plank\n...#\n";

// Every case must end with status 2 and a single line on stderr that holds the given message. The
// files are made first because the table refers to them by path.
TEST_F(Tools, BadInputGetsOneLineAndStatus2) {
    const std::string level = Write("plank.json", kPlankLevel);
    const std::string source = Write("levels.txt", kPlankSource);
    const std::string pack = Path("pack").string();
    Write("pack/normal/000.json", kPlankLevel);
    // Well-formed as JSON, but beyond the largest double, which is about 1.8e308.
    Write("overflow.json", "8e844");
    // 100000 nested arrays, enough to exhaust the stack of a reader that recursed without a limit;
    // the tool has to stop at its depth limit.
    Write("deep.json", "{\"Name\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
    Write("huge/normal/000.json", R"({"hard":1e400})");
    // 2^20 + 1 = 1048577 bytes, one more than 1 MiB.
    Write("big.json", std::string((size_t{1} << 20) + 1, ' '));
    // The byte 0xff never occurs in valid UTF-8. It stands on the second line, which the expected
    // message names.
    Write("bad-name.txt", "[normal]\n= Bad \xff name\n...#\n");
    // The level text is 60 bytes long, so the NUL is byte 61 counted from 1, as the message must
    // say. Changing kPlankLevel's length changes that number.
    Write("nul.json", std::string(kPlankLevel) + '\0' + "garbage");
    Write("trailing.json", std::string(kPlankLevel) + "garbage");
    Write("fifo-pack/normal/000.json", kPlankLevel);
    // Opening a FIFO for reading normally blocks until a writer comes. A tool that did so would be
    // ended by timeout with 124 and fail the status check.
    ASSERT_EQ(::mkfifo(Path("fifo-pack/normal/001.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(Path("fifo.json").c_str(), 0600), 0);
    const std::string notFolder = Write("not-a-folder", "x");
    Write("locked/normal/000.json", kPlankLevel);
    // Only the folder is locked, so its listing is what fails; the file further down is locked
    // itself while its folder stays open.
    fs::permissions(Path("locked/normal"), fs::perms::none);
    const std::string lockedFile = Write("locked-file.json", kPlankLevel);
    fs::permissions(lockedFile, fs::perms::none);

    // The cases probe both edges of the range: 0 and 4000000001 lie just outside it, and
    // 99999999999999999999 does not fit in 64 bits either.
    const std::string states = "--max-states expects a whole number from 1 to 4000000000";
    const std::string threads = "--threads expects a whole number from 1 to 1024";
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        std::string message;
        // Marks cases that depend on file permissions; they run with the unprivileged prefix or
        // are left out.
        bool locked = false;
    } cases[] = {
        {"sawdust-solve", {Path("overflow.json")}, "overflow.json: not valid JSON: number overflow"},
        {"sawdust-solve", {Path("deep.json")}, "deep.json: nested deeper than 8 levels"},
        {"sawdust-solve", {level, "--max-states", "abc"}, states + ", got 'abc'"},
        {"sawdust-solve", {level, "--max-states", "99999999999999999999"}, states},
        {"sawdust-solve", {level, "--max-states", "4000000001"}, states},
        {"sawdust-solve", {level, "--max-states", "-1"}, states},
        {"sawdust-solve", {level, "--max-states", "1e3"}, states},
        {"sawdust-solve", {level, "--max-states", "0"}, states},
        {"sawdust-solve", {level, "--max-states", ""}, states},
        {"sawdust-solve", {level, "--max-states"}, "--max-states needs a value"},
        {"sawdust-solve", {level, "--max-memory", "2G"}, "--max-memory expects a whole number from 1 to 1048576"},
        {"sawdust-solve", {level, "--threads", "0"}, threads + ", got '0'"},
        {"sawdust-solve", {level, "--threads", "-1"}, threads},
        {"sawdust-solve", {level, "--threads", "1025"}, threads},
        {"sawdust-solve", {level, "--threads", "two"}, threads},
        {"sawdust-solve", {level, "--threads"}, "--threads needs a value"},
        {"sawdust-solve", {level, "--fast"}, "unknown option '--fast'"},
        {"sawdust-solve", {}, "no level file"},
        {"sawdust-solve", {Path("missing.json")}, "missing.json: cannot be read"},
        {"sawdust-solve", {m_Dir.string()}, "is a folder"},
        {"sawdust-solve", {Path("fifo.json")}, "fifo.json: is a FIFO, not a regular file"},
        {"sawdust-solve", {"/dev/zero"}, "/dev/zero: is a device, not a regular file"},
        {"sawdust-solve", {"/dev/null"}, "/dev/null: is a device, not a regular file"},
        {"sawdust-solve", {Path("trailing.json")}, "trailing.json: not valid JSON"},
        {"sawdust-solve", {Path("nul.json")}, "nul.json: not valid JSON: a NUL byte at byte 61"},
        {"sawdust-pack", {"check", Path("fifo-pack")}, "001.json: is a FIFO, not a regular file"},
        {"sawdust-solve", {Path("big.json")}, "big.json: is larger than 1 MiB"},
        {"sawdust-solve", {lockedFile}, "locked-file.json: cannot be read", true},
        {"sawdust-pack", {"check", Path("huge")}, "000.json: not valid JSON: number overflow"},
        {"sawdust-pack", {"check", Path("missing")}, "missing: no such folder"},
        {"sawdust-pack", {"check", notFolder}, "not-a-folder: is not a folder"},
        {"sawdust-pack", {"check", Path("locked")}, "locked/normal: cannot be read", true},
        {"sawdust-pack", {"verify", pack}, "unknown mode 'verify'"},
        {"sawdust-pack", {"check", pack, "--max-states", "1e3"}, states},
        {"sawdust-pack", {"check", pack, "--threads", "3.5"}, threads},
        {"sawdust-pack", {}, "say check, regen or report"},
        {"sawdust-pack", {"daily", "2027-02-30"}, "daily '2027-02-30': 2027-02 has no day 30"},
        {"sawdust-pack", {"daily", "5.1.2027"}, "a date is written YYYY-MM-DD"},
        {"sawdust-pack", {"daily"}, "daily needs a date"},
        {"sawdust-pack", {"daily", "2027-01-05", "--out"}, "--out needs a file name"},
        {"sawdust-pack", {"daily", "2027-01-05", "2027-01-06"}, "daily takes one date"},
        {"sawdust-pack", {"daily", "2027-01-05", "--out", Path("missing/d.json")}, "missing/d.json"},
        {"sawdust-author", {source, "--write", notFolder}, "--write needs a folder"},
        {"sawdust-author", {source, "--max-memory", "-1"}, "--max-memory expects"},
        {"sawdust-author", {source, "--threads", ""}, threads},
        {"sawdust-author", {Path("bad-name.txt")}, "line 2': not valid UTF-8 text"},
        {"sawdust-author", {source, "--only", "Stairs"}, "matches --only Stairs"},
        {"sawdust-author", {"/dev/zero"}, "is a device, not a regular file"},
    };
    bool canLock = false;
    const std::string unprivileged = Unprivileged(canLock);
    for (const Case& c : cases) {
        std::string shown = c.tool;
        for (const std::string& a : c.args) shown += " " + a;
        SCOPED_TRACE(shown);
        // Without setpriv root would read the locked files, and the expected refusal would not
        // come.
        if (c.locked && !canLock) continue;
        const Ran ran = Run(c.tool, c.args, c.locked ? unprivileged : "");
        EXPECT_EQ(ran.status, 2) << ran.err;
        EXPECT_EQ(Lines(ran.err), 1) << ran.err;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
    }
}

// GCC defines the macro, while Clang is asked through __has_feature. That test sits in its own
// nested #if because a preprocessor without __has_feature could not parse the call on the same
// line.
bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

// The label is 13 characters long, hence the offset. stol reads the digits and ignores what
// follows them. When the label is missing the result is -1, which fails the caller's check for a
// value above 0.
long PeakKb(const std::string& out) {
    const size_t at = out.find("peak memory: ");
    return at == std::string::npos ? -1 : std::stol(out.substr(at + 13));
}

// Covers success (0), a proven lack of a solution (1) and a search stopped by a limit (3).
TEST_F(Tools, AnswersHaveTheirOwnStatus) {
    const std::string plank = Write("plank.json", kPlankLevel);
    const std::string full = Write("full.json", R"({"Width": 1, "Height": 1, "ListPosBluePrintBlock": [[1, 1]]})");
    // Legal, but its search grows without end: whole board wood, the bottom row to keep.
    std::string bottom;
    // Builds "[1, 1], [2, 1], ... [8, 1]", the bottom row; the separator is left out before the
    // first cell.
    for (int x = 1; x <= 8; ++x) bottom += (x > 1 ? ", [" : "[") + std::to_string(x) + ", 1]";
    const std::string wide = Write("wide.json", R"({"Width": 8, "Height": 8, "ListPosBluePrintBlock": [)" + bottom + "]}");
    // A pack with just one shipped level, so the summary must read "1 of 1 levels ok".
    Write("pack/hard/000.json", ReadAll(fs::path(SAWDUST_ASSET_DIR) / "levels/hard/000.json"));
    const std::string source = Write("levels.txt", kPlankSource);
    // The board of full.json in the author's format: a single cell that is all blueprint.
    const std::string unsolvable = Write("full.txt", "[normal]\n= Full\n#\n");

    struct Case {
        const char* tool;
        std::vector<std::string> args;
        int status;
        std::string out; // found on stdout
        std::string err; // the one line on stderr, or nothing when empty
    } cases[] = {
        {"sawdust-solve", {plank}, 0, "solution: RRR\n", ""},
        {"sawdust-solve", {full}, 1, "unsolvable", ""},
        {"sawdust-solve", {wide, "--max-states", "1000"}, 3, "depth: ", "its limit of 1000 states after "},
        {"sawdust-solve", {wide, "--max-memory", "64"}, 3, "depth: ", "its memory limit of 64 MiB after "},
        {"sawdust-author", {source}, 0, "3 moves", ""},
        {"sawdust-author", {unsolvable}, 1, "UNSOLVABLE", "\"Full\": unsolvable"},
        {"sawdust-author", {source, "--max-states", "1"}, 3, "GAVE UP", "\"Plank\": gave up"},
        {"sawdust-pack", {"check", Path("pack").string()}, 0, "1 of 1 levels ok", ""},
        {"sawdust-pack", {"daily", "2027-01-05"}, 0, "\"Name\": \"Daily 2027-01-05\"", ""},
        {"sawdust-pack", {"check", Path("pack").string(), "--max-states", "1000"}, 3, "GAVE UP",
         "hard/000.json: gave up: the search reached its limit of 1000 states"},
    };
    for (const Case& c : cases) {
        std::string shown = c.tool;
        for (const std::string& a : c.args) shown += " " + a;
        SCOPED_TRACE(shown);
        const Ran ran = Run(c.tool, c.args);
        EXPECT_EQ(ran.status, c.status) << ran.out << ran.err;
        EXPECT_NE(ran.out.find(c.out), std::string::npos) << ran.out;
        // An empty expectation means that stderr must be empty. Searching for an empty string
        // would succeed on any output, so this case is checked separately.
        if (c.err.empty()) {
            EXPECT_EQ(ran.err, "");
            continue;
        }
        EXPECT_EQ(Lines(ran.err), 1) << ran.err;
        EXPECT_NE(ran.err.find(c.err), std::string::npos) << ran.err;
        // A search that gave up must also say how much it tried.
        if (c.status == 3) {
            EXPECT_NE(ran.err.find("commands tried"), std::string::npos) << ran.err;
        }
    }

    // The memory limit is of the whole process, give or take the allocator's slack.
    const Ran bounded = Run("sawdust-solve", {wide, "--max-memory", "64"});
    // AddressSanitizer adds memory of its own to the process, so the peak would say little about
    // the limit. Otherwise the bound is 100 * 1024 = 102400 against a limit of 64 * 1024 = 65536,
    // which leaves 36864 for slack.
    if (!UnderAddressSanitizer()) {
        EXPECT_GT(PeakKb(bounded.out), 0) << bounded.out;
        EXPECT_LT(PeakKb(bounded.out), 100 * 1024) << bounded.out;
    }
}

// The default limits leave room for every shipped level (the hardest needs about a twentieth of
// the states and of the memory). Too slow to be worth it under the sanitizers.
TEST_F(Tools, ShippedPackPassesWithinTheDefaultLimits) {
    if (UnderAddressSanitizer()) GTEST_SKIP() << "the pack check is slow under the sanitizers";
    const Ran ran = Run("sawdust-pack", {"check", (fs::path(SAWDUST_ASSET_DIR) / "levels").string()});
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_EQ(ran.err, "");
}

// The tools size their pools by the cores they may run on, not the machine's, or as told.
TEST_F(Tools, ThreadsFollowTheAffinityMaskUnlessGiven) {
    const std::string plank = Write("plank.json", kPlankLevel);
    Write("pack/hard/000.json", ReadAll(fs::path(SAWDUST_ASSET_DIR) / "levels/hard/000.json"));
    const std::string pack = Path("pack").string();
    const std::string source = Write("levels.txt", kPlankSource);
    // taskset -c 0 confines the tool to one core, so the default must be one thread. The case with
    // both a mask and --threads 3 shows that the option wins over the mask.
    const struct {
        const char* tool;
        std::vector<std::string> args;
        const char* prefix;
        const char* line;
    } cases[] = {
        {"sawdust-solve", {plank}, "taskset -c 0 ", "using 1 thread\n"},
        {"sawdust-pack", {"check", pack}, "taskset -c 0 ", "using 1 thread\n"},
        {"sawdust-pack", {"report", pack}, "taskset -c 0 ", "using 1 thread\n"},
        {"sawdust-author", {source}, "taskset -c 0 ", "using 1 thread\n"},
        {"sawdust-solve", {plank, "--threads", "3"}, "taskset -c 0 ", "using 3 threads\n"},
        {"sawdust-pack", {"check", pack, "--threads", "1"}, "", "using 1 thread\n"},
        {"sawdust-author", {source, "--threads", "2"}, "", "using 2 threads\n"},
    };
    for (const auto& c : cases) {
        std::string shown = std::string(c.prefix) + c.tool;
        for (const std::string& a : c.args) shown += " " + a;
        SCOPED_TRACE(shown);
        const Ran ran = Run(c.tool, c.args, c.prefix);
        EXPECT_EQ(ran.status, 0) << ran.err;
        // rfind with position 0 can match only at the very start, so the thread line has to be the
        // first thing printed.
        EXPECT_EQ(ran.out.rfind(c.line, 0), 0u) << ran.out;
    }
}

// Sends a shipped level through encode and decode and compares the fields, solution and hints
// included, then checks that bad codes and files are refused.
TEST_F(Tools, AuthorEncodesALevelFileAndDecodesItsCodeProvenAgain) {
    const std::string file = (fs::path(SAWDUST_ASSET_DIR) / "levels" / "normal" / "003.json").string();
    const Ran encoded = Run("sawdust-author", {"encode", file});
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    std::string code = encoded.out;
    ASSERT_FALSE(code.empty());
    ASSERT_EQ(code.back(), '\n');
    // The newline ends the output and is not part of the code, so it must not be passed to decode.
    code.pop_back();
    const Ran decoded = Run("sawdust-author", {"decode", code});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const Level back = ParseLevel(decoded.out, "decoded");
    const Level shipped = LoadLevel(file);
    EXPECT_EQ(back.width, shipped.width);
    EXPECT_EQ(back.height, shipped.height);
    EXPECT_EQ(back.blueprint, shipped.blueprint);
    EXPECT_EQ(back.name, shipped.name);
    EXPECT_EQ(back.solution, shipped.solution);
    EXPECT_EQ(back.solutionLength, shipped.solutionLength);
    EXPECT_EQ(back.hintMask, shipped.hintMask);

    // Swaps the last character for one that is sure to differ: A becomes B, anything else becomes
    // A. The length stays the same, so the code must be reported as damaged and not as truncated.
    const std::string damaged = code.substr(0, code.size() - 1) + (code.back() == 'A' ? "B" : "A");
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"decode", damaged}, "sawdust-author: level code: the code is damaged"},
        {{"decode", code.substr(0, 4)}, "truncated"},
        {{"decode"}, "decode takes one code"},
        {{"encode", Write("bad.json", R"({"hard": false, "Level": 0, "Name": "Caf\u00e9"})")}, "names take letters"},
        {{"encode", Path("none.json").string()}, "none.json"},
    };
    for (const auto& [args, message] : cases) {
        const Ran ran = Run("sawdust-author", args);
        EXPECT_EQ(ran.status, 2) << args[0];
        // Nothing may reach stdout on failure, where a caller could take it for a code or a level.
        EXPECT_TRUE(ran.out.empty()) << ran.out;
        EXPECT_NE(ran.err.find(message), std::string::npos) << ran.err;
    }
}

// The day's file is the level the game makes for that date, whether printed or written.
TEST_F(Tools, DailyFileIsTheDaysLevel) {
    // Makes the same day's level three ways, printed, written to a file and generated in this
    // process, and expects identical text from all of them.
    const Ran printed = Run("sawdust-pack", {"daily", "2027-03-14"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const Ran wrote = Run("sawdust-pack", {"daily", "2027-03-14", "--out", Path("day.json").string()});
    ASSERT_EQ(wrote.status, 0) << wrote.err;
    EXPECT_TRUE(wrote.out.empty()) << wrote.out;
    EXPECT_EQ(ReadAll(Path("day.json")), printed.out);
    const Level level = GenerateDaily(DayNumber({2027, 3, 14}));
    EXPECT_EQ(printed.out, FormatLevel(level));
    const Ran checked = Run("sawdust-solve", {Path("day.json").string()});
    EXPECT_EQ(checked.status, 0) << checked.err;
    // The newline after the solution makes the whole line match; without it a longer solution with
    // the same beginning would pass.
    EXPECT_NE(checked.out.find("solution: " + level.solution + "\n"), std::string::npos) << checked.out;
}

// Help that was asked for is a success, so it goes to stdout and leaves stderr empty.
TEST_F(Tools, HelpNamesTheStatuses) {
    for (const char* tool : {"sawdust-solve", "sawdust-pack", "sawdust-author"}) {
        SCOPED_TRACE(tool);
        const Ran ran = Run(tool, {"--help"});
        EXPECT_EQ(ran.status, 0);
        EXPECT_EQ(ran.err, "");
        for (const char* part : {"usage: ", "--max-memory MIB", "--threads N", "exit status: 0 success, 1 ", "2 bad input",
                                 "3 gave up"})
            EXPECT_NE(ran.out.find(part), std::string::npos) << part << "\n" << ran.out;
    }
}

// Uses one existing level file for two failed writes and then a good one; the order matters
// because the good write changes the file.
TEST_F(Tools, AFailedWriteLeavesTheOldFileWhole) {
    const std::string old = Write("pack/normal/000.json", kPlankLevel);
    const Ran refused = Run("sawdust-author", {Write("bad-name.txt", "[normal]\n= Bad \xff name\n...#\n"), "--write",
                                               Path("pack").string()});
    EXPECT_EQ(refused.status, 2) << refused.err;
    // Comparing the whole text also catches a file that was emptied or cut short.
    EXPECT_EQ(ReadAll(old), kPlankLevel);

    // A level that cannot be formatted fails before its file is touched.
    Level bad = test::Board(1, 1);
    bad.name = "\xff";
    EXPECT_THROW(SaveLevel(bad, old), std::exception);
    EXPECT_EQ(ReadAll(old), kPlankLevel);

    // A good write replaces the file and leaves nothing else behind.
    const Ran wrote = Run("sawdust-author", {Write("levels.txt", kPlankSource), "--write", Path("pack").string()});
    EXPECT_EQ(wrote.status, 0) << wrote.err;
    // The old file held no solution, so finding RRR shows that it really was replaced.
    EXPECT_EQ(LoadLevel(old).solution, "RRR");
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(Path("pack"))) names.push_back(e.path().filename().string());
    // The iterator counts folders as well as files, so a temporary file left behind by the write
    // would make this 4.
    EXPECT_EQ(names.size(), 3u) << ::testing::PrintToString(names); // normal, hard, 000.json
}

} // namespace
} // namespace sawdust::solver
