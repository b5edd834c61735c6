#include <gtest/gtest.h>

#include <SDL_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the game binary with the arguments; a hung window fails the test instead of the run.
Outcome RunGame(const std::vector<std::string>& args) {
    std::string command = "timeout 120 " + Quote(SAWDUST_BINARY);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) outcome.output.append(buffer, n);
    const int status = pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB
};

Picture LoadPicture(const std::string& path) {
    Picture picture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return picture;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) return picture;
    picture.width = rgb->w;
    picture.height = rgb->h;
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch);
        for (int x = 0; x < rgb->w; ++x) picture.pixels.push_back(row[x] & 0xFFFFFFu);
    }
    SDL_FreeSurface(rgb);
    return picture;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; run the window tests under xvfb-run";
        m_Dir = std::filesystem::temp_directory_path() / ("sawdust_window_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_Dir);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!m_Dir.empty()) std::filesystem::remove_all(m_Dir, ignored);
    }

    // Takes a screenshot after `after` seconds and loads it.
    Picture Shoot(const std::string& name, const std::string& after) {
        const std::string path = (m_Dir / name).string();
        // A fresh data directory per shot: what one run stores must not show in the next.
        const std::string data = (m_Dir / (name + ".data")).string();
        const Outcome run = RunGame({"--screenshot", path, "--after", after, "--data-dir", data});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(std::filesystem::exists(path)) << run.output;
        return LoadPicture(path);
    }

    std::filesystem::path m_Dir;
};

TEST_F(WindowTest, ScreenshotShowsTheSceneInThePortraitWindow) {
    const Picture shot = Shoot("shot.png", "1");
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);

    // A drawn scene has many colours and no colour that floods the window.
    std::unordered_map<uint32_t, int> counts;
    for (uint32_t p : shot.pixels) ++counts[p];
    int largest = 0;
    for (const auto& [colour, n] : counts) largest = std::max(largest, n);
    EXPECT_GT(counts.size(), 200u);
    EXPECT_LT(largest, static_cast<int>(shot.pixels.size()) / 2);

    // Colours of several kinds of picture, so a renderer that drew only a backdrop fails.
    std::set<int> hues;
    for (uint32_t p : shot.pixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (b > r + 40 && b > g) hues.insert(0);         // blueprint blue
        if (g > r + 30 && g > b + 30) hues.insert(1);    // worm green
        if (r > 150 && r > g + 70 && r > b + 70) hues.insert(2); // apple red
        if (r + g + b < 300 && r > b + 30) hues.insert(3);       // brown title text
    }
    EXPECT_GE(hues.size(), 3u);
}

TEST_F(WindowTest, ScreenshotsFollowSimulatedTimeOnly) {
    // The same command yields the same picture; a different moment yields another.
    const Picture first = Shoot("a.png", "1");
    const Picture again = Shoot("b.png", "1");
    const Picture earlier = Shoot("c.png", "0.5");
    ASSERT_FALSE(first.pixels.empty());
    EXPECT_TRUE(first.pixels == again.pixels);
    EXPECT_FALSE(first.pixels == earlier.pixels);
}

TEST_F(WindowTest, BenchFramesPrintsOneJsonLine) {
    const Outcome run = RunGame({"--bench-frames", "30"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t start = run.output.find("{\"bench\":\"window\"");
    ASSERT_NE(start, std::string::npos) << run.output;
    const std::string line = run.output.substr(start, run.output.find('\n', start) - start);
    for (const char* key : {"\"frames\":30", "\"cpu_ms_median\":", "\"cpu_ms_p99\":", "\"first_frame_ms\":"}) {
        EXPECT_NE(line.find(key), std::string::npos) << key << " missing in " << line;
    }
}

// Wrong command lines stop before any window opens, so these need no display.
TEST(WindowCommandLine, WrongArgumentsExitWithTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--screenshot", "x.png", "--after", "soon"}, "--after wants seconds"},
        {{"--after", "1"}, "--after goes with --screenshot"},
        {{"--bench-frames", "0"}, "--bench-frames wants a positive count"},
        {{"--size", "540by960"}, "--size wants WIDTHxHEIGHT"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunGame(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.front() << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("usage: sawdust"), std::string::npos) << run.output;
    }
}

} // namespace
