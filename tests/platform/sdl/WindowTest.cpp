#include <gtest/gtest.h>

#include <SDL_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/store/StoreTestSupport.h"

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

// Pixels by the kind of art they come from, told apart by colour.
struct Palette {
    int wood = 0;      // warm light brown of the block
    int blueprint = 0; // blueprint paper
    int worm = 0;      // worm green
};

Palette Count(const Picture& p, int fromRow, int toRow) {
    Palette c;
    for (int y = std::max(fromRow, 0); y < std::min(toRow, p.height); ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint32_t px = p.pixels[static_cast<size_t>(y * p.width + x)];
            const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            if (r > 150 && g > 90 && r - b > 75 && r > g) ++c.wood;
            if (b > r + 40 && b > g) ++c.blueprint;
            if (g > r + 30 && g > b + 30) ++c.worm;
        }
    }
    return c;
}

// Pixels that differ by more than a rounding step in some channel: art rasterized at another
// size and scaled can land a unit off here and there.
int DifferentPixels(const Picture& a, const Picture& b) {
    if (a.pixels.size() != b.pixels.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) - static_cast<int>((b.pixels[i] >> shift) & 0xFF)) > 8) {
                ++n;
                break;
            }
        }
    }
    return n;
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

    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = (m_Dir / name).string();
        std::ofstream(path) << text;
        return path;
    }

    // Takes a screenshot after `after` seconds, with the extra arguments, and loads it.
    Picture Shoot(const std::string& name, const std::string& after, std::vector<std::string> extra = {}) {
        const std::string path = (m_Dir / name).string();
        // A fresh data directory per shot: what one run stores must not show in the next.
        const std::string data = (m_Dir / (name + ".data")).string();
        std::vector<std::string> args = {"--screenshot", path, "--after", after, "--data-dir", data};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome run = RunGame(args);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(std::filesystem::exists(path)) << run.output;
        return LoadPicture(path);
    }

    std::filesystem::path m_Dir;
};

// A 4 x 3 block whose top row must go; the worm starts left of it on the bench.
constexpr const char* kSmallLevel = R"({"hard": false, "Level": 0, "Width": 4, "Height": 3,
  "ListPosBluePrintBlock": [[1,1],[2,1],[3,1],[4,1],[1,2],[2,2],[3,2],[4,2]]})";

TEST_F(WindowTest, FirstLaunchShowsTheLevelWithBothBoardsAndTheWorm) {
    // Once the boards have been carried in and the worm has appeared.
    const Picture shot = Shoot("start.png", "3.6");
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);

    // A drawn scene has many colours and no colour that floods the window.
    std::unordered_map<uint32_t, int> counts;
    for (uint32_t p : shot.pixels) ++counts[p];
    int largest = 0;
    for (const auto& [colour, n] : counts) largest = std::max(largest, n);
    EXPECT_GT(counts.size(), 200u);
    EXPECT_LT(largest, static_cast<int>(shot.pixels.size()) / 2);

    // The blueprint above, the wood and the worm on the bench below (a cell is about 45
    // pixels square here; whichever level comes first has a few).
    const Palette top = Count(shot, 0, shot.height / 2);
    const Palette bottom = Count(shot, shot.height / 2, shot.height);
    EXPECT_GT(top.blueprint, 400) << "no blueprint in the upper half";
    EXPECT_GT(bottom.wood, 1000) << "no wood in the lower half";
    EXPECT_GT(bottom.worm, 300) << "no worm in the lower half";
}

TEST_F(WindowTest, ScriptedMovesPlayThroughTheKeysAndUndoPutsTheBoardBack) {
    const std::string level = WriteFile("small.json", kSmallLevel);
    const Picture still = Shoot("still.png", "5", {"--level", level});
    const Picture moved = Shoot("moved.png", "5", {"--level", level, "--moves", "URR"});
    const Picture undone = Shoot("undone.png", "5", {"--level", level, "--moves", "URRZZZ"});
    ASSERT_FALSE(still.pixels.empty());

    // The worm climbed and ate its way into the block: the board shows wood still, and less of it.
    const Palette before = Count(still, still.height / 2, still.height);
    const Palette after = Count(moved, moved.height / 2, moved.height);
    EXPECT_GT(after.wood, 2000);
    EXPECT_GT(after.worm, 300);
    EXPECT_LT(after.wood, before.wood);
    EXPECT_GT(DifferentPixels(still, moved), 1000);
    // Three undos (Space, one each time the board rests) take all three commands back.
    EXPECT_EQ(DifferentPixels(still, undone), 0);
}

TEST_F(WindowTest, AWinPlaysOutAndTheNextLevelComesIn) {
    // One column of three; eaten from below, it drops onto the bench and the shape is done.
    const std::string level = WriteFile("column.json", R"({"hard": false, "Level": 0, "Width": 1, "Height": 3,
      "ListPosBluePrintBlock": [[1,1],[1,2]]})");
    const Picture fresh = Shoot("fresh.png", "4", {"--level", level});
    const Picture result = Shoot("result.png", "6", {"--level", level, "--moves", "RRRR"});
    // A file played on its own is its own next level: the whole column is back, the worm on its start.
    const Picture next = Shoot("next.png", "12", {"--level", level, "--moves", "RRRR"});
    ASSERT_FALSE(fresh.pixels.empty());

    // On the result the board has slid up onto its blueprint in the middle, off the bench.
    const int benchTop = fresh.height * 85 / 100, aboveBench = fresh.height * 62 / 100;
    EXPECT_GT(Count(fresh, aboveBench, benchTop).wood, 1000);
    EXPECT_LT(Count(result, aboveBench, benchTop).wood, 100);
    EXPECT_GT(Count(result, fresh.height * 35 / 100, aboveBench).wood, 1000);
    EXPECT_EQ(DifferentPixels(fresh, next), 0);
}

TEST_F(WindowTest, ScreenshotsFollowSimulatedTimeOnly) {
    // The same command yields the same picture; a different moment yields another. The
    // moment is mid-carry, when nearly everything on screen is moving.
    const Picture first = Shoot("a.png", "1");
    const Picture again = Shoot("b.png", "1");
    const Picture earlier = Shoot("c.png", "0.5");
    ASSERT_FALSE(first.pixels.empty());
    EXPECT_TRUE(first.pixels == again.pixels);
    EXPECT_FALSE(first.pixels == earlier.pixels);
}

TEST_F(WindowTest, ABrokenLevelFileStopsWithItsNameAndTheFault) {
    const std::string level = WriteFile("broken.json", R"({"hard": false, "Level": 0, "Width": 0, "Height": 3})");
    const Outcome run = RunGame({"--screenshot", (m_Dir / "x.png").string(), "--level", level});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("broken.json"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Width"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "x.png"));

    const Outcome missing = RunGame({"--level", (m_Dir / "nowhere.json").string()});
    EXPECT_EQ(missing.exitCode, 2) << missing.output;
    EXPECT_NE(missing.output.find("nowhere.json"), std::string::npos) << missing.output;
}

TEST_F(WindowTest, BenchFramesPrintsOneJsonLine) {
    const std::string level = WriteFile("small.json", kSmallLevel);
    const Outcome run = RunGame({"--bench-frames", "30", "--level", level, "--moves", "URR"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t start = run.output.find("{\"bench\":\"window\"");
    ASSERT_NE(start, std::string::npos) << run.output;
    const std::string line = run.output.substr(start, run.output.find('\n', start) - start);
    for (const char* key : {"\"frames\":30", "\"cpu_ms_median\":", "\"cpu_ms_p99\":", "\"first_frame_ms\":"}) {
        EXPECT_NE(line.find(key), std::string::npos) << key << " missing in " << line;
    }
}

// On a read-only disk the game plays from what was saved; what it could not keep is said at
// exit, after the store has given up its last try, not swallowed with the log.
TEST_F(WindowTest, ARunOnAReadOnlyDiskSaysWhatIsLostAtExit) {
    const std::string disk = (m_Dir / "disk").string();
    std::filesystem::create_directory(disk);
    EXPECT_CHILD_PASSES(storetest::RunInChild([&] {
        storetest::MountTmpfs(disk, "size=4m");
        setenv("XDG_DATA_HOME", disk.c_str(), 1);
        const std::string shot = (m_Dir / "ro.png").string();
        const Outcome first = RunGame({"--screenshot", shot, "--after", "0.1"});
        ASSERT_EQ(first.exitCode, 0) << first.output;
        storetest::Remount(disk, true);
        // The first level of the pack, won: its mark cannot be saved.
        const Outcome run = RunGame({"--screenshot", shot, "--after", "8", "--moves", "RRR"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("changes are kept in memory"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("unsaved changes are lost"), std::string::npos) << run.output;
    }));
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
        {{"--screenshot", "x.png", "--after", "4e7"}, "--after wants seconds from 0 to 3600"},
        {{"--data-dir", ""}, "--data-dir needs a value, not an empty one"},
        {{"--after", "1"}, "--after goes with --screenshot"},
        {{"--bench-frames", "0"}, "--bench-frames wants a count from 1 to 100000"},
        {{"--size", "540by960"}, "--size wants WIDTHxHEIGHT, each from 64 to 8192"},
        {{"--moves", "RRX"}, "--moves takes the letters U, D, L, R and Z, not 'X'"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunGame(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.front() << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("usage: sawdust"), std::string::npos) << run.output;
    }
}

} // namespace
