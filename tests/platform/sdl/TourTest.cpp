#include <gtest/gtest.h>

#include <SDL_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/Picture.h"

namespace fs = std::filesystem;

namespace {


// The share of the picture its most common colour covers, and how many colours it has.
std::pair<double, size_t> Spread(const Picture& p) {
    std::unordered_map<uint32_t, int> counts;
    for (uint32_t px : p.pixels) ++counts[px];
    int most = 0;
    for (const auto& entry : counts) most = std::max(most, entry.second);
    return {p.pixels.empty() ? 1.0 : static_cast<double>(most) / static_cast<double>(p.pixels.size()), counts.size()};
}

double DifferentShare(const Picture& a, const Picture& b) {
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 1.0;
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) - static_cast<int>((b.pixels[i] >> shift) & 0xFF)) > 8) {
                ++n;
                break;
            }
        }
    }
    return static_cast<double>(n) / static_cast<double>(a.pixels.size());
}

// The tour drives the real window through every screen by script at every shape. Each
// picture must show something, at the size asked for, and no two screens of a shape may come
// out the same (a tap that missed leaves the previous screen up).
TEST(Tour, EveryScreenAtEveryShapeIsDrawnAndDistinct) {
    const fs::path out = fs::temp_directory_path() / ("sawdust-tour-" + std::to_string(::getpid()));
    fs::remove_all(out);
    // Sixty-odd window runs side by side: leak checking stops the world at each exit, and its
    // tracer can fall over among the display driver's many threads. Memory errors are still
    // caught; the window tests check leaks on runs of their own.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
    // The English pass: the German one takes the same scripts, and TextFit lays out every shot
    // in both languages in-process.
    const std::string command = sanitizer + "SAWDUST_TOUR_LANGS=en timeout 1500 '" + std::string(SAWDUST_TEST_DIR) + "/../tools/tour.sh' '" +
                                out.string() + "' '" + SAWDUST_BINARY + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    const std::vector<std::pair<int, int>> shapes = {{360, 640}, {360, 780},  {390, 844},  {1080, 1920},
                                                     {1080, 2340}, {900, 500},  {844, 390},
                                                     {800, 600}, {1280, 720}, {1000, 1000}, {2560, 1440}};
    const std::vector<std::string> screens = {"tutorial1", "tutorial1-flip", "tutorial1-read", "tutorial2",
                                              "tutorial3", "tutorial4",      "tutorial5",      "tutorial6",
                                              "home",      "home-hard",      "home-scrolled",  "loading",
                                              "gameplay",  "result",         "settings",       "shop",
                                              "rate",      "confirm-reset",  "confirm-quit",   "access",
                                              "lefty-gameplay", "still-loading", "editor", "editor-drawn", "home-mine",
                                              "daily-calendar", "daily-gameplay",
                                              "contrast-home", "contrast-hint"};
    for (const auto& shape : shapes) {
        const std::string size = std::to_string(shape.first) + "x" + std::to_string(shape.second);
        std::vector<Picture> pictures;
        for (const std::string& screen : screens) {
            const std::string name = size + "-" + screen + ".png";
            pictures.push_back(LoadPicture((out / name).string()));
            const Picture& p = pictures.back();
            ASSERT_EQ(p.width, shape.first) << name;
            ASSERT_EQ(p.height, shape.second) << name;
            const auto [share, colours] = Spread(p);
            EXPECT_LT(share, 0.9) << name << " is nearly one colour";
            EXPECT_GT(colours, 64u) << name << " has almost nothing drawn";
        }
        for (size_t i = 0; i < screens.size(); ++i) {
            for (size_t j = i + 1; j < screens.size(); ++j) {
                EXPECT_GT(DifferentShare(pictures[i], pictures[j]), 0.01)
                    << size << ": " << screens[i] << " and " << screens[j] << " look the same";
            }
        }
    }
    fs::remove_all(out);
}

} // namespace
