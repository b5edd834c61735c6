#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/Headless.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int code;
    std::string out, err;
};

Outcome Headless(std::vector<std::string> args) {
    args.insert(args.begin(), {"sawdust", "--headless"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = sawdust::RunHeadless(static_cast<int>(argv.size()), argv.data());
    return {code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Dir = fs::temp_directory_path() / ("sawdust-headless-" + std::to_string(::getpid()));
        fs::create_directories(m_Dir);
    }
    void TearDown() override { fs::remove_all(m_Dir); }
    std::string Write(const char* name, const char* text) {
        std::ofstream(m_Dir / name) << text;
        return (m_Dir / name).string();
    }
    fs::path m_Dir;
};

TEST_F(HeadlessTest, PrintsTheOutcomeOfTheMovesAsOneJsonLine) {
    const std::string level = Write("l.json", R"({"hard": false, "Level": 0, "Width": 3, "Height": 2,
        "ListPosBluePrintBlock": [[1, 1], [3, 1]]})");
    struct Case {
        const char* moves;
        const char* line;
    };
    const Case cases[] = {
        {"", R"({"won":false,"commands":0,"sim_seconds":3.100000,"worm":[[0,1],[-1,1],[-2,1]],"cells":[[1,1],[1,2],[2,1],[2,2],[3,1],[3,2]]})"},
        {"RZ", R"({"won":false,"commands":2,"sim_seconds":3.200000,"worm":[[0,1],[-1,1],[-2,1]],"cells":[[1,1],[1,2],[2,1],[2,2],[3,1],[3,2]]})"},
        // The last bite leaves (1,2) in the air; it drops onto (1,1) and wins on landing.
        {"RRUR", R"({"won":true,"commands":4,"sim_seconds":5.750000,"worm":[[3,2],[2,2],[2,1]],"cells":[[1,1],[3,1]]})"},
    };
    for (const Case& c : cases) {
        const Outcome run = Headless({"--level", level, "--moves", c.moves});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, std::string(c.line) + "\n") << c.moves;
    }
}

TEST_F(HeadlessTest, BadInputExitsWithTwoAndSaysWhy) {
    const std::string good = Write("g.json", R"({"hard": false, "Level": 0})");
    const std::string bad = Write("b.json", R"({"hard": false, "Level": 0, "Width": 12})");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--level", bad}, "b.json: Width: 12 is outside"},
        {{"--level", (m_Dir / "none.json").string()}, "none.json: cannot"},
        {{"--level", good, "--moves", "RUX"}, "'X' at position 3 is not a command"},
        {{"--moves", "R"}, "--headless needs --level PATH"},
        {{"--level"}, "--level needs a value"},
        {{"--level", good, "--fast"}, "unknown option '--fast'"},
    };
    for (const Case& c : cases) {
        const Outcome run = Headless(c.args);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

} // namespace
