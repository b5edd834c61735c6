/*
 * Checks the rendered Ogg Vorbis sounds against the recipe book, then checks that the renderer
 * turns down bad recipes. The book supplies names and expected lengths; each named file is decoded
 * whole and reduced to a length, a loudness and peaks, which are held against fixed limits. The
 * sounds must already be in the audio folder, since the first test just reads them.
 */
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Synth.h"

namespace {

struct Decoded {
    bool ok = false;
    double seconds = 0.0;
    double rms = 0.0;
    double peak = 0.0;
    double tailPeak = 0.0; // the last 20 ms
};

Decoded Decode(const std::string& path) {
    Decoded d;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return d;
    const vorbis_info* info = ov_info(&file, -1);
    std::vector<float> all;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&file, &pcm, 4096, &section);
        // Zero marks the end and a negative value an error. Both end the loop, so a stream that
        // breaks off early shows up as too short a length.
        if (n <= 0) break;
        // The first channel alone is kept, so the count divided by the rate is the length in
        // seconds however many channels there are.
        for (long i = 0; i < n; ++i) all.push_back(pcm[0][i]);
    }
    d.ok = true;
    d.seconds = static_cast<double>(all.size()) / info->rate;
    double sum = 0.0;
    // Index where the last 20 ms begin: at 44100 Hz, 882 samples before the end. The min keeps the
    // unsigned subtraction from wrapping when the clip is shorter than that.
    const size_t tail = all.size() - std::min(all.size(), static_cast<size_t>(0.02 * info->rate));
    for (size_t i = 0; i < all.size(); ++i) {
        const double a = std::fabs(all[i]);
        sum += a * a;
        d.peak = std::max(d.peak, a);
        if (i >= tail) d.tailPeak = std::max(d.tailPeak, a);
    }
    d.rms = all.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(all.size()));
    ov_clear(&file);
    return d;
}

nlohmann::json Book() {
    std::ifstream in(std::string(SAWDUST_ASSET_DIR) + "/audio/recipes.json");
    return nlohmann::json::parse(in);
}

TEST(RenderedAudio, EverySoundIsThereAudibleOfItsLengthAndEndsCleanly) {
    const nlohmann::json book = Book();
    std::vector<std::string> names;
    for (const auto& recipe : book.at("sounds")) {
        const std::string name = recipe.at("name").get<std::string>();
        names.push_back(name);
        SCOPED_TRACE(name);
        const Decoded d = Decode(std::string(SAWDUST_AUDIO_DIR) + "/" + name + ".ogg");
        ASSERT_TRUE(d.ok) << "not rendered or not Ogg Vorbis";
        EXPECT_NEAR(d.seconds, synth::RecipeLength(recipe), 0.01);
        EXPECT_GT(d.rms, 0.01) << "silent";
        EXPECT_LT(d.peak, 1.0) << "clips";
        EXPECT_LT(d.tailPeak, 0.05) << "cut off at the end";
        if (name.rfind("music_", 0) == 0) {
            EXPECT_GE(d.seconds, 60.0);
        }
    }
    // The game's clips, each with a recipe.
    for (const char* wanted : {"eating_0", "eating_1", "eating_2", "eating_3", "woodClosing", "button", "winning",
                               "papering", "glossing", "yes", "music_0", "music_1"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    }
}

TEST(RenderedAudio, ABadRecipeIsRefusedByName) {
    const nlohmann::json unknownVoice = nlohmann::json::parse(
        R"({"sounds": [{"name": "odd", "length": 0.2, "notes": [{"voice": "kazoo"}]}]})");
    // EXPECT_THROW looks at the type alone, so the inner handler compares the message and rethrows
    // for the outer check.
    EXPECT_THROW(
        {
            try {
                synth::RenderAll(unknownVoice);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "recipe 'odd': unknown voice 'kazoo'");
                throw;
            }
        },
        std::runtime_error);
    const nlohmann::json silent = nlohmann::json::parse(R"({"sounds": [{"name": "hush", "length": 0.2, "notes": []}]})");
    EXPECT_THROW(synth::RenderAll(silent), std::runtime_error);
}

} // namespace
