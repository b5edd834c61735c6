#include <gtest/gtest.h>

#include <SDL_image.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/Picture.h"
#include "platform/store/StoreTestSupport.h"
#include "board/Blocks.h"
#include "board/LevelData.h"
#include "board/RawBlockManager.h"
#include "flow/GameManager.h"
#include "flow/LevelScene.h"
#include "platform/headless/Replay.h"
#include "platform/app/View.h"
#include "worm/WormController.h"
#include "platform/store/LevelFiles.h"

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


// Pixels by the kind of art they come from, told apart by colour.
struct Palette {
    int wood = 0;      // warm light brown of the block
    int blueprint = 0; // blueprint paper
    int worm = 0;      // worm green
    // Mean row of each kind, as a fraction of the picture's height (0 top, 1 bottom).
    double woodRow = 0, blueprintRow = 0, wormRow = 0;
};

Palette Count(const Picture& p, int fromRow, int toRow, int fromColumn = 0, int toColumn = 1 << 30) {
    Palette c;
    double woodRows = 0, blueprintRows = 0, wormRows = 0;
    for (int y = std::max(fromRow, 0); y < std::min(toRow, p.height); ++y) {
        for (int x = std::max(fromColumn, 0); x < std::min(toColumn, p.width); ++x) {
            const uint32_t px = p.pixels[static_cast<size_t>(y * p.width + x)];
            const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            if (r > 185 && g > 100 && r - b > 75 && r > g) ++c.wood, woodRows += y; // not the darker bench
            if (b > r + 40 && b > g) ++c.blueprint, blueprintRows += y;
            if (g > r + 30 && g > b + 30) ++c.worm, wormRows += y;
        }
    }
    const double h = std::max(p.height, 1);
    if (c.wood) c.woodRow = woodRows / c.wood / h;
    if (c.blueprint) c.blueprintRow = blueprintRows / c.blueprint / h;
    if (c.worm) c.wormRow = wormRows / c.worm / h;
    return c;
}

// Pixels that differ by more than a rounding step in some channel: art rasterized at another
// size and scaled can land a unit off here and there.
int DifferentPixels(const Picture& a, const Picture& b, int fromRow = 0, int toRow = 1 << 30) {
    if (a.pixels.size() != b.pixels.size()) return -1;
    int n = 0;
    const size_t first = static_cast<size_t>(std::max(fromRow, 0)) * static_cast<size_t>(a.width);
    const size_t last = std::min(a.pixels.size(), static_cast<size_t>(std::min(toRow, a.height)) * static_cast<size_t>(a.width));
    for (size_t i = first; i < last; ++i) {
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
        // Runs that name no --data-dir get a folder of their own, never the player's: the game
        // allows one copy per folder, and tests run side by side.
        setenv("XDG_DATA_HOME", (m_Dir / "home-data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_Dir / "cache").c_str(), 1);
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

TEST_F(WindowTest, FirstLaunchOpensOnTheHomeScreenWithItsLevelList) {
    // Once the list has grown in.
    const Picture shot = Shoot("start.png", "3.6");
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);

    // A drawn screen has many colours and no colour that floods the window.
    std::unordered_map<uint32_t, int> counts;
    for (uint32_t p : shot.pixels) ++counts[p];
    int largest = 0;
    for (const auto& [colour, n] : counts) largest = std::max(largest, n);
    EXPECT_GT(counts.size(), 200u);
    EXPECT_LT(largest, static_cast<int>(shot.pixels.size()) / 2);

    // Below the logo and the tabs the list's cards show their levels: blueprint cells and wood
    // (once the welcome, which shades the list, is skipped).
    const Picture skipped = Shoot("skipped.png", "3.6", {"--script", "wait 1; tap pfb_TutorialPanel/btnWelcomeSkip"});
    EXPECT_GT(DifferentPixels(shot, skipped), static_cast<int>(shot.pixels.size()) / 3) << "the welcome shades the list";
    const Palette list = Count(skipped, skipped.height * 35 / 100, skipped.height);
    EXPECT_GT(list.blueprint, 4000) << "no thumbnails in the list";
    EXPECT_GT(list.wood, 2000) << "no wood in the thumbnails";
    // No level is being played: the bench of the play area is nowhere.
    const Picture playing = Shoot("playing.png", "3.6", {"--moves", "U"});
    EXPECT_GT(DifferentPixels(shot, playing), static_cast<int>(shot.pixels.size()) / 3);
}

TEST_F(WindowTest, ScriptedMovesPlayThroughTheKeysAndUndoPutsTheBoardBack) {
    const std::string level = WriteFile("small.json", kSmallLevel);
    const Picture still = Shoot("still.png", "5", {"--level", level});
    const Picture moved = Shoot("moved.png", "5", {"--level", level, "--moves", "URR"});
    const Picture undone = Shoot("undone.png", "5", {"--level", level, "--moves", "URRZZZ"});
    const Picture redone = Shoot("redone.png", "5", {"--level", level, "--moves", "URRZZZYYY"});
    ASSERT_FALSE(still.pixels.empty());
    // The board's rows, between the top bar and the actions (whose counter and dimming tell the
    // history apart).
    const int top = still.height / 10, bottom = still.height * 6 / 10;

    // The worm climbed and ate its way into the block: the board shows wood still, and less of it.
    const Palette before = Count(still, top, bottom);
    const Palette after = Count(moved, top, bottom);
    EXPECT_GT(after.wood, 2000);
    EXPECT_GT(after.worm, 300);
    EXPECT_LT(after.wood, before.wood);
    EXPECT_GT(DifferentPixels(still, moved, top, bottom), 1000);
    // Three undos (Space, one each time the board rests) take all three commands back, and
    // three redos (Y) take them again.
    EXPECT_EQ(DifferentPixels(still, undone, top, bottom), 0);
    EXPECT_EQ(DifferentPixels(moved, redone, top, bottom), 0);
    EXPECT_GT(DifferentPixels(undone, redone, top, bottom), 1000);
}

TEST_F(WindowTest, AWinPlaysOutIntoTheResultScreenAndWaitsThere) {
    // One column of three; eaten from below, it drops onto the bench and the shape is done.
    const std::string level = WriteFile("column.json", R"({"hard": false, "Level": 0, "Width": 1, "Height": 3,
      "ListPosBluePrintBlock": [[1,1],[1,2]]})");
    const Picture fresh = Shoot("fresh.png", "4", {"--level", level});
    const Picture result = Shoot("result.png", "9", {"--level", level, "--moves", "RRRR"});
    // Nothing moves on by itself: the result screen's Next does.
    const Picture later = Shoot("later.png", "14", {"--level", level, "--moves", "RRRR"});
    ASSERT_FALSE(fresh.pixels.empty());

    // On the result the board has slid up off the bench onto its blueprint, in front of the
    // dimmed room, on the result's card (counted inside the card's wooden frame, between the
    // bars of buttons, which are wood too, and below the title).
    const int top = fresh.height * 20 / 100, bottom = fresh.height * 70 / 100;
    const int left = fresh.width * 10 / 100, right = fresh.width * 90 / 100;
    const Palette before = Count(fresh, top, bottom, left, right), after = Count(result, top, bottom, left, right);
    ASSERT_GT(before.wood, 1000);
    ASSERT_GT(after.wood, 1000);
    EXPECT_LT(after.woodRow, before.woodRow - 0.05);
    // The card shows the piece close up, so the counts are of a larger picture: of the blueprint
    // only the thin rim the wood sits off it by shows, round the wood's middle.
    EXPECT_GT(after.wood, 2 * before.wood) << "the piece is not shown large"; // two cells of the three
    EXPECT_NEAR(after.woodRow, after.blueprintRow, 0.05);
    EXPECT_LT(after.blueprint, after.wood / 4) << "the finished wood does not cover its blueprint";
    EXPECT_EQ(DifferentPixels(result, later), 0);
}

TEST_F(WindowTest, TheWoodsBorderRunsWithoutLightSeamsBetweenCells) {
    // Eight cells of wood side by side, at window sizes where a cell is not a whole number
    // of pixels: along the bottom border no pixel between two cells shows much lighter.
    const std::string level = std::string(SAWDUST_ASSET_DIR) + "/levels/normal/016.json";
    for (const char* size : {"540x960", "700x1100", "1080x1920"}) {
        SCOPED_TRACE(size);
        // No banner: it would lift the pad's wooden buttons into the rows searched.
        const std::string name = std::string("wood_") + size + ".png";
        std::filesystem::create_directories(m_Dir / (name + ".data"));
        std::ofstream(m_Dir / (name + ".data") / "ads.json") << R"({"banner": {"fillRate": 0}})";
        const Picture shot = Shoot(name, "4", {"--level", level, "--size", size});
        ASSERT_FALSE(shot.pixels.empty());
        auto red = [&](int x, int y) { return static_cast<int>((shot.pixels[static_cast<size_t>(y * shot.width + x)] >> 16) & 0xFF); };
        // The block's fill, then the darkest row just under it: the border. Between the top
        // bar and the pad, whose buttons are wood too.
        int left = shot.width, right = -1, bottom = -1;
        for (int y = shot.height / 10; y < shot.height * 65 / 100; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const uint32_t px = shot.pixels[static_cast<size_t>(y * shot.width + x)];
                const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
                if (r > 185 && g > 100 && r - b > 75 && r > g) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GT(right - left, 100);
        const int cell = (right - left) / 8;
        int border = -1;
        long darkest = 1L << 40;
        for (int y = bottom + 1; y <= bottom + 5 && y < shot.height; ++y) {
            long sum = 0;
            for (int x = left + cell / 2; x < right - cell / 2; ++x) sum += red(x, y);
            if (sum < darkest) darkest = sum, border = y;
        }
        ASSERT_GE(border, 0);
        std::vector<int> row;
        for (int x = left + cell / 2; x < right - cell / 2; ++x) row.push_back(red(x, border));
        std::vector<int> sorted = row;
        std::sort(sorted.begin(), sorted.end());
        const int median = sorted[sorted.size() / 2];
        for (size_t i = 0; i < row.size(); ++i) {
            EXPECT_LE(row[i], median + 12) << "a light seam at x " << left + cell / 2 + static_cast<int>(i);
        }
    }
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(WindowTest, AFifoInPlaceOfAnArtCacheEntryIsPassedOverAndRebuilt) {
    // The cache is read at every start; a FIFO there held the window in open() for good.
    const std::filesystem::path cache = m_Dir / "cache-fifo";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const Picture cold = Shoot("fifo-cold.png", "0.5");
    std::vector<std::filesystem::path> entries;
    for (const auto& e : std::filesystem::directory_iterator(cache / "sawdust" / "art")) entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    ASSERT_GE(entries.size(), 1u);
    const std::string kept = ReadBytes(entries[0]);
    std::filesystem::remove(entries[0]);
    ASSERT_EQ(::mkfifo(entries[0].c_str(), 0600), 0);
    const Picture again = Shoot("fifo-again.png", "0.5");
    EXPECT_EQ(DifferentPixels(cold, again), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(entries[0])) << "the entry was not rebuilt";
    EXPECT_EQ(ReadBytes(entries[0]), kept);
}

TEST_F(WindowTest, RasterizedArtIsKeptOnDiskAndADamagedEntryIsRebuilt) {
    // The home screen's pictures, and a level's, whose wall is kept as the part of it that shows.
    struct Case {
        std::string name;
        std::vector<std::string> extra;
    };
    const std::string level = WriteFile("small.json", kSmallLevel);
    for (const Case& c : {Case{"home", {}}, Case{"level", {"--level", level}}}) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path cache = m_Dir / ("cache-" + c.name);
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        const Picture cold = Shoot(c.name + "-cold.png", "0.5", c.extra);
        std::vector<std::filesystem::path> entries;
        for (const auto& e : std::filesystem::directory_iterator(cache / "sawdust" / "art")) entries.push_back(e.path());
        std::sort(entries.begin(), entries.end());
        ASSERT_GE(entries.size(), 3u);
        // The wall is kept only as its crop, which comes first by name and so is among the
        // entries damaged below.
        if (c.name == "level") {
            const std::string first = entries[0].filename().string(), second = entries[1].filename().string();
            ASSERT_TRUE(first.rfind("background-", 0) == 0 && first.find("-of") != std::string::npos) << first;
            EXPECT_NE(second.rfind("background-", 0), 0u) << second;
        }
        std::vector<std::string> kept;
        for (const auto& e : entries) kept.push_back(ReadBytes(e));

        // Cut short, a pixel changed under its check, a header that is not ours.
        WriteBytes(entries[0], kept[0].substr(0, kept[0].size() / 2));
        std::string flipped = kept[1];
        flipped[flipped.size() - 3] = static_cast<char>(flipped[flipped.size() - 3] ^ 0x5A);
        WriteBytes(entries[1], flipped);
        WriteBytes(entries[2], "not a picture");
        const Picture damaged = Shoot(c.name + "-damaged.png", "0.5", c.extra);
        EXPECT_EQ(DifferentPixels(cold, damaged), 0);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ReadBytes(entries[i]), kept[i]) << entries[i] << " was not rebuilt";

        // A sound entry is what the next launch draws: every picture painted over in one colour,
        // with checks to match, changes the screen.
        for (const auto& e : entries) {
            std::string forged = ReadBytes(e);
            constexpr size_t kHeader = 24;
            // The entry's check: FNV-1a in four lanes, pixel i into lane i % 4, the lanes folded.
            constexpr uint64_t kBasis = 0xcbf29ce484222325ull, kPrime = 0x100000001b3ull;
            uint64_t lane[4] = {kBasis, kBasis, kBasis, kBasis};
            for (size_t i = kHeader, n = 0; i + 4 <= forged.size(); i += 4, ++n) {
                const uint32_t magenta = 0xFFFF00FFu;
                std::memcpy(&forged[i], &magenta, 4);
                lane[n % 4] = (lane[n % 4] ^ magenta) * kPrime;
            }
            uint64_t check = kBasis;
            for (uint64_t l : lane) check = (check ^ l) * kPrime;
            std::memcpy(&forged[16], &check, 8);
            WriteBytes(e, forged);
        }
        const Picture painted = Shoot(c.name + "-forged.png", "0.5", c.extra);
        EXPECT_GT(DifferentPixels(cold, painted), static_cast<int>(painted.pixels.size() / 20));
    }
}

// Windows of many sizes leave many copies behind: past its budget the disk cache drops the
// copies used longest ago, keeps what this launch drew, and leaves files not its own alone.
TEST_F(WindowTest, TheDiskCacheKeepsToItsBudgetDroppingTheLeastRecentlyUsed) {
    const std::filesystem::path art = m_Dir / "cache" / "sawdust" / "art";
    Shoot("fill.png", "0.5");
    std::vector<std::filesystem::path> drawn;
    for (const auto& e : std::filesystem::directory_iterator(art)) drawn.push_back(e.path());
    ASSERT_FALSE(drawn.empty());

    // Twelve stale copies of 10 MiB (sparse: they take no room), the oldest 21 days old.
    const auto now = std::filesystem::file_time_type::clock::now();
    std::vector<std::filesystem::path> stale;
    for (int i = 0; i < 12; ++i) {
        const std::filesystem::path file = art / ("stale" + std::to_string(i) + "-0000000000000000-2048s.px");
        std::ofstream(file).put('x');
        std::filesystem::resize_file(file, 10u << 20);
        std::filesystem::last_write_time(file, now - std::chrono::hours(24 * (21 - i)));
        stale.push_back(file);
    }
    const std::filesystem::path notes = art / "notes.txt";
    std::ofstream(notes) << "not a cache entry";
    std::filesystem::resize_file(notes, 50u << 20);

    Shoot("trimmed.png", "0.5");
    uintmax_t total = 0;
    for (const auto& e : std::filesystem::directory_iterator(art)) {
        if (e.path() != notes) total += e.file_size();
    }
    EXPECT_LE(total, 96u << 20);
    // 120 MiB of stale copies and a few of the launch's own: the three oldest go.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(std::filesystem::exists(stale[i]), i >= 3) << stale[i];
    for (const auto& file : drawn) EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(std::filesystem::exists(notes));
}

TEST_F(WindowTest, ScreenshotsFollowSimulatedTimeOnly) {
    // The same command yields the same picture; a different moment yields another. The
    // moment is while the home screen's list grows in.
    const Picture first = Shoot("a.png", "1.2");
    const Picture again = Shoot("b.png", "1.2");
    const Picture earlier = Shoot("c.png", "1.1");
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

TEST_F(WindowTest, ABrokenScreenTemplateStopsStartUpWithItsFileAndField) {
    const std::filesystem::path screens = m_Dir / "screens";
    std::filesystem::copy(std::string(SAWDUST_ASSET_DIR) + "/screens", screens);
    std::ofstream(screens / "pfb_Home.json") << R"({"name": "pfb_Home", "components": [{"type": "Canvas", "sortOrder": "front"}]})";
    const Outcome run = RunGame({"--screenshot", (m_Dir / "x.png").string(), "--screens", screens.string()});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("pfb_Home.json: /components/0/sortOrder"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "x.png"));

    std::filesystem::remove(screens / "pfb_Home.json");
    const Outcome missing = RunGame({"--screens", screens.string()});
    EXPECT_EQ(missing.exitCode, 2) << missing.output;
    EXPECT_NE(missing.output.find("pfb_Home.json"), std::string::npos) << missing.output;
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

// Without a GPU the window draws with SDL's software renderer and repaints only what changed
// since the last frame; the picture it ends on must be the one a whole repaint gives. The
// player's SDL_RENDER_DRIVER still picks the renderer.
TEST_F(WindowTest, PartialRepaintsEndOnTheWholePictureAndTheEnvironmentPicksTheRenderer) {
    if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "a GPU is present: the accelerated renderer is used";
    const std::string level = WriteFile("small.json", kSmallLevel);
    struct Case {
        const char* driver; // SDL_RENDER_DRIVER, or null
        const char* renderer;
    };
    for (const Case& c : {Case{nullptr, "\"renderer\":\"software\""}, Case{"opengl", "\"renderer\":\"opengl\""}}) {
        SCOPED_TRACE(c.driver ? c.driver : "default");
        if (c.driver) setenv("SDL_RENDER_DRIVER", c.driver, 1);
        const Outcome run = RunGame({"--bench-frames", "240", "--level", level, "--moves", "URRZLUR"});
        unsetenv("SDL_RENDER_DRIVER");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(c.renderer), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\"redraw_differs\":0}"), std::string::npos) << run.output;
    }
    // Every frame of a scroll down the whole list, each against the same frame drawn whole: the
    // backdrop behind the cells is a big scaled picture cut by the repainted area every frame.
    // A returning player's, so nothing but the list moves.
    const std::string player = (m_Dir / "player").string();
    const Outcome made = RunGame({"--headless", "--data-dir", player, "--script",
                                  "tap pfb_TutorialPanel/button1; wait 5; tap pfb_TutorialPanel/btnSkip; "
                                  "tap pfb_Gameplay/btnHome; wait 2"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const Outcome scrolled = RunGame({"--bench-frames", "10", "--check-redraw", "--size", "360x640", "--data-dir",
                                      player, "--script", "wait 1; scroll list 59"});
    ASSERT_EQ(scrolled.exitCode, 0) << scrolled.output;
    EXPECT_NE(scrolled.output.find("\"redraw_differs\":0}"), std::string::npos) << scrolled.output;
}

// The home screen's backdrop covers the level behind it: the wall there is neither drawn nor
// rasterized until a level is opened, and opening one repaints what was hidden whole.
TEST_F(WindowTest, WhatAnOpaqueScreenHidesIsNotDrawnUntilItShows) {
    if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "a GPU is present: every frame is drawn whole";
    const std::filesystem::path art = m_Dir / "cache" / "sawdust" / "art";
    auto wallKept = [&art] {
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator(art, ignored)) {
            if (e.path().filename().string().rfind("background-", 0) == 0) return true;
        }
        return false;
    };
    const Outcome home = RunGame({"--bench-frames", "30", "--data-dir", (m_Dir / "home").string()});
    ASSERT_EQ(home.exitCode, 0) << home.output;
    EXPECT_NE(home.output.find("\"redraw_differs\":0}"), std::string::npos) << home.output;
    EXPECT_FALSE(wallKept()) << "the wall was rasterized under the home screen";

    const Outcome opened =
        RunGame({"--bench-frames", "30", "--data-dir", (m_Dir / "opened").string(), "--script", "wait 1; tap pfb_TutorialPanel/btnWelcomeSkip; tap list 3; wait 2"});
    ASSERT_EQ(opened.exitCode, 0) << opened.output;
    EXPECT_NE(opened.output.find("\"redraw_differs\":0}"), std::string::npos) << opened.output;
    EXPECT_TRUE(wallKept()) << "the level opened without its wall";
}

// On a read-only disk the game plays from what was saved; what it could not keep is said at
// exit, after the store has given up its last try, not swallowed with the log, and the exit
// status is a failure.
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
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("changes are kept in memory"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("unsaved changes are lost"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("sawdust: the progress of this run could not be saved"), std::string::npos) << run.output;
    }));
}

// ---- fitting the world into the window ----------------------------------------------------

struct Shape {
    int width, height;
};
const Shape kShapes[] = {{360, 640}, {360, 780}, {1080, 1920}, {1080, 2340}, {900, 500}, {800, 600}, {1280, 720}};

// A world rect on the window, in pixels: left, top, right, bottom.
struct PixelBox {
    float left, top, right, bottom;
};

PixelBox OnWindow(const sawdust::View& view, engine::Vec2 min, engine::Vec2 max) {
    const engine::Vec2 a = view.WorldToPixel(min), b = view.WorldToPixel(max);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Records what a level puts where while it plays, for every window shape to be checked against.
struct Seen {
    std::vector<std::pair<engine::Vec2, engine::Vec2>> boxes; // world rects that must be shown
    std::vector<std::string> names;
    void Add(const std::string& name, engine::Vec2 centre, float half) {
        boxes.push_back({centre - engine::Vec2{half, half}, centre + engine::Vec2{half, half}});
        names.push_back(name);
    }
};

LevelConfig PackLevel(const std::string& name) {
    LevelLoad loaded = LoadLevelFile(std::string(SAWDUST_ASSET_DIR) + "/levels/normal/" + name);
    EXPECT_TRUE(loaded) << name << ": " << loaded.error;
    return loaded ? *loaded.level : LevelConfig{};
}

TEST(ViewFit, EveryShapeShowsTheWholePlayAreaClearOfTheControls) {
    struct Case {
        const char* level;
        std::string moves; // walked before and while looking
    };
    // Eight wide, tall with a tall blueprint, and a worm that walks left off the board.
    const Case cases[] = {{"016.json", ""}, {"018.json", ""}, {"001.json", "LLLLL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        sawdust::GameReplay game(PackLevel(c.level));
        const LevelScene& scene = game.Scene();
        Seen seen;
        const engine::Vec3 wood = scene.wood->GetNode().Position();
        for (const RawBlock* cell : scene.wood->ListRaw) {
            seen.Add("wood " + std::to_string(cell->Position.x) + "," + std::to_string(cell->Position.y),
                     cell->GetNode().Position().XY(), 0.5f);
        }
        const engine::Vec3 paper = scene.blueprint->GetNode().Position();
        for (const BluePrint_Block* cell : scene.blueprint->ListBlock) {
            const engine::Vec2 at = cell->GetNode().Position().XY();
            seen.Add("blueprint", at, 0.5f);
            // Drawn at the wood's cell size, on the wood's columns.
            EXPECT_FLOAT_EQ(cell->GetNode().LossyScale().x, 1.0f);
            EXPECT_FLOAT_EQ(at.x, wood.x + static_cast<float>(cell->Position.x) - 0.5f);
        }
        EXPECT_GE(paper.y, wood.y + static_cast<float>(game.Scene().game->CurrentLevelConfig->LevelData.Height) + 3.0f)
            << "the blueprint sits where the worm can climb";
        // The bench just under the wood, across the worm's columns.
        seen.Add("floor left", {wood.x - 5.5f, wood.y - 0.25f}, 0.25f);
        seen.Add("floor right", {wood.x + 9.5f, wood.y - 0.25f}, 0.25f);
        // Every frame of the walk, up to the step after which the hand takes the worm.
        WormController* worm = scene.worm;
        for (char move : c.moves) {
            ASSERT_TRUE(game.WaitForRest());
            ASSERT_EQ(move, 'L');
            worm->Move(MOVE_DIRECTION::LEFT);
            if (worm->waitingToMove) break;
            for (int frame = 0; frame < 60 && !SceneAtRest(scene); ++frame) {
                for (engine::Node* piece : {worm->Head, worm->Body, worm->Tail}) seen.Add("worm", piece->Position().XY(), 0.5f);
                game.World().Tick(sawdust::GameReplay::kFrame);
            }
        }
        if (!c.moves.empty()) {
            EXPECT_TRUE(worm->waitingToMove) << "the worm was not fetched";
        }

        const engine::Camera& camera = game.World().GetCamera();
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
            const sawdust::View view = sawdust::View::Fit(camera, {1080.0f, 1920.0f}, shape.width, shape.height);
            const engine::ViewInsets& in = sawdust::View::InsetsFor(camera, shape.width, shape.height);
            const float s = view.screenScale;
            const PixelBox free{in.left * s, in.top * s, shape.width - in.right * s, shape.height - in.bottom * s};
            ASSERT_GT(free.right - free.left, 0.25f * shape.width);
            ASSERT_GT(free.bottom - free.top, 0.25f * shape.height);
            PixelBox all{1e9f, 1e9f, -1e9f, -1e9f};
            for (size_t i = 0; i < seen.boxes.size(); ++i) {
                const PixelBox b = OnWindow(view, seen.boxes[i].first, seen.boxes[i].second);
                all = {std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
                       std::max(all.bottom, b.bottom)};
                const bool inside = b.left >= free.left - 0.5f && b.right <= free.right + 0.5f &&
                                    b.top >= free.top - 0.5f && b.bottom <= free.bottom + 0.5f;
                EXPECT_TRUE(inside) << seen.names[i] << " at " << b.left << "," << b.top << " .. " << b.right << ","
                                    << b.bottom;
                if (!inside) break;
            }
            // Centred: the free room left on either side is about the same.
            const float spareX = (free.right - free.left) - (all.right - all.left);
            const float spareY = (free.bottom - free.top) - (all.bottom - all.top);
            EXPECT_NEAR(all.left - free.left, free.right - all.right, 0.5f * spareX + 0.15f * (free.right - free.left));
            EXPECT_NEAR(all.top - free.top, free.bottom - all.bottom, 0.5f * spareY + 0.15f * (free.bottom - free.top));
            // And big: the play area fills the free room in one direction at least.
            EXPECT_TRUE(spareX < 0.25f * (free.right - free.left) || spareY < 0.25f * (free.bottom - free.top));
        }
    }
}

TEST(ViewFit, TheCanvasCoversTheWindowAndKeepsTheReferenceWhole) {
    const engine::Camera camera;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        const sawdust::View view = sawdust::View::Fit(camera, {1080.0f, 1920.0f}, shape.width, shape.height);
        EXPECT_GE(view.canvasSize.x, 1080.0f - 0.01f);
        EXPECT_GE(view.canvasSize.y, 1920.0f - 0.01f);
        // The canvas's corners are the window's: controls anchored to an edge sit on it.
        const engine::Vec2 topRight = view.screen.Apply(view.canvasSize);
        EXPECT_NEAR(topRight.x, static_cast<float>(shape.width), 0.01f);
        EXPECT_NEAR(topRight.y, 0.0f, 0.01f);
        const engine::Vec2 origin = view.screen.Apply({0.0f, 0.0f});
        EXPECT_NEAR(origin.x, 0.0f, 0.01f);
        EXPECT_NEAR(origin.y, static_cast<float>(shape.height), 0.01f);
        const engine::Vec2 back = view.PixelToDesign({0.25f * shape.width, 0.5f * shape.height});
        EXPECT_NEAR(back.x, 0.25f * view.canvasSize.x, 0.05f);
        EXPECT_NEAR(back.y, 0.5f * view.canvasSize.y, 0.05f);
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
        {{"--screenshot", "x.png", "--after", "4e7"}, "--after wants seconds from 0 to 3600"},
        {{"--data-dir", ""}, "--data-dir needs a value, not an empty one"},
        {{"--after", "1"}, "--after goes with --screenshot"},
        {{"--bench-frames", "0"}, "--bench-frames wants a count from 1 to 100000"},
        {{"--check-redraw"}, "--check-redraw goes with --bench-frames"},
        {{"--size", "540by960"}, "--size wants WIDTHxHEIGHT, each from 64 to 8192"},
        {{"--moves", "RRX"}, "--moves takes the letters U, D, L, R, Z and Y, not 'X'"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunGame(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.front() << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("usage: sawdust"), std::string::npos) << run.output;
    }
}

} // namespace
