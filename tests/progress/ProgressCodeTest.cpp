#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/PreferenceStore.h"
#include "progress/ProgressCode.h"
#include "progress/PlayerData.h"
#include "ProgressTestSupport.h"

namespace {

namespace pc = progress_code;

// A player some way in: every key the code carries away from its default.
void FillPlayed(engine::IPreferenceStore& store) {
    store.SetInt(PrefKey::CurrentLevel, 41);
    store.SetInt(PrefKey::CurrentHardLevel, 7);
    store.SetInt(PrefKey::LevelPassed, 44);
    store.SetInt(PrefKey::LevelOfDifficult, -3);
    store.SetInt(PrefKey::HintCount, 12);
    store.SetString(PrefKey::Apple, "1101110111011101110111011101110111011101111");
    store.SetString(PrefKey::AppleHard, "1000001");
    store.SetString(PrefKey::ParMarks, "0100010001000"); // the trailing zeros need not travel
    store.SetString(PrefKey::ParMarksHard, "1");
    store.SetFloat(PrefKey::SFXVolume, 0.8125f);
    store.SetFloat(PrefKey::MusicVolume, 0.0f);
    store.SetInt(PrefKey::Vibration, 0);
    store.SetInt(PrefKey::KeyRepeat, 1);
}

bool UrlSafe(const std::string& code) {
    return code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
}

// Every value comes back as it went, from a player's store and from a fresh one (defaults in
// place of missing keys), in a short code of URL-safe characters.
TEST(ProgressCode, RoundTripsEveryValueInAShortUrlSafeCode) {
    engine::MemoryPreferenceStore played, fresh;
    FillPlayed(played);
    for (const engine::MemoryPreferenceStore* from : {&played, &fresh}) {
        const std::string code = pc::Encode(pc::Read(*from));
        EXPECT_TRUE(code.starts_with("SAW1-")) << code;
        EXPECT_TRUE(UrlSafe(code)) << code;
        EXPECT_LT(code.size(), 100u) << code;
        engine::MemoryPreferenceStore to;
        to.SetString(PrefKey::Apple, "0000000000000000000000000000000000000000000000001"); // replaced, not merged
        EXPECT_EQ(pc::Import(to, code), "");
        EXPECT_EQ(pc::Read(to), pc::Read(*from));
    }
    // A pasted line keeps its line break and spaces around it.
    engine::MemoryPreferenceStore to;
    EXPECT_EQ(pc::Import(to, "  " + pc::Encode(pc::Read(played)) + "\r\n"), "");
    EXPECT_EQ(to.GetString(PrefKey::Apple), played.GetString(PrefKey::Apple));
    EXPECT_EQ(to.GetString(PrefKey::ParMarks), "0100010001");
    EXPECT_FLOAT_EQ(to.GetFloat(PrefKey::SFXVolume), 0.8125f);
}

// A code that is not sound is refused with the reason, and the store it was pasted into keeps
// every value it had.
TEST(ProgressCode, ADamagedCodeSaysWhyAndChangesNothing) {
    engine::MemoryPreferenceStore played;
    FillPlayed(played);
    const std::string good = pc::Encode(pc::Read(played));
    const std::string body = good.substr(5);
    std::string flipped = good;
    flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
    struct Case {
        std::string code;
        const char* want;
    };
    const std::vector<Case> cases{
        {"", pc::kEmpty},
        {" \n", pc::kEmpty},
        {"hello there", pc::kNotACode},
        {std::string(pc::kMaxCodeLength + 1, 'S'), pc::kNotACode},
        {"SAW2-" + body, pc::kNewer},
        {"SAW123456-" + body, pc::kNewer},
        {flipped, pc::kDamaged},
        {good.substr(0, good.size() - 1), pc::kDamaged},
        {good.substr(0, good.size() - 4), pc::kDamaged},
        {good + "A", pc::kDamaged},
        {good + "AAAA", pc::kDamaged},
        {good.substr(0, 10) + "+" + good.substr(11), pc::kDamaged},
        {good + "=", pc::kDamaged},
        {"SAW1" + body, pc::kDamaged},
        {"SAW-" + body, pc::kDamaged},
        {"SAW01-" + body, pc::kDamaged},
        {"SAW0-" + body, pc::kDamaged},
        {"SAW1-", pc::kDamaged},
        {"SAW1-AAAAAAAA", pc::kDamaged},
    };
    for (const Case& c : cases) {
        engine::MemoryPreferenceStore store;
        FillPlayed(store);
        const auto before = store.Values();
        EXPECT_EQ(pc::Import(store, c.code), c.want) << c.code;
        EXPECT_EQ(store.Values(), before) << c.code;
    }
}

// No change of one character anywhere goes unnoticed, whatever it is changed to.
TEST(ProgressCode, EveryChangeOfOneCharacterIsCaught) {
    engine::MemoryPreferenceStore played;
    FillPlayed(played);
    const std::string good = pc::Encode(pc::Read(played));
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    int tried = 0;
    for (size_t i = 0; i < good.size(); ++i) {
        for (const char c : alphabet) {
            if (c == good[i]) continue;
            std::string bad = good;
            bad[i] = c;
            ++tried;
            EXPECT_FALSE(pc::Decode(bad).ok) << "position " << i << " as " << c;
        }
    }
    EXPECT_GT(tried, 1000);
}

// Importing writes in one preference group: a store that saves at the group's end keeps all of
// the code's values or none.
TEST(ProgressCode, ImportWritesInOneGroup) {
    struct Watching : engine::MemoryPreferenceStore {
        int depth = 0, groups = 0, outside = 0;
        void BeginGroup() override {
            if (depth++ == 0) ++groups;
        }
        void EndGroup() override { --depth; }
        void SetInt(const std::string& k, int32_t v) override {
            Note();
            MemoryPreferenceStore::SetInt(k, v);
        }
        void SetFloat(const std::string& k, float v) override {
            Note();
            MemoryPreferenceStore::SetFloat(k, v);
        }
        void SetString(const std::string& k, const std::string& v) override {
            Note();
            MemoryPreferenceStore::SetString(k, v);
        }
        void Note() {
            if (depth == 0) ++outside;
        }
    };
    engine::MemoryPreferenceStore played;
    FillPlayed(played);
    Watching store;
    EXPECT_EQ(pc::Import(store, pc::Encode(pc::Read(played))), "");
    EXPECT_EQ(store.groups, 1);
    EXPECT_EQ(store.outside, 0);
    EXPECT_EQ(store.Values().size(), 13u);
}

// In a running game the imported marks and values are what the game shows at once, as the
// settings' import needs: no restart.
TEST(ProgressCode, ImportIntoAGameReadsTheMarksAgain) {
    engine::MemoryPreferenceStore played, store;
    FillPlayed(played);
    SingletonRegistry::ResetAll();
    progresstest::GameRun run(store);
    progresstest::CountView count;
    run.data->SetAppleCountView(&count);
    ASSERT_EQ(run.marks->Mark(false, 0), 0);
    EXPECT_EQ(pc::ImportIntoGame(*run.data, "SAW1-nonsense"), pc::kDamaged);
    EXPECT_EQ(count.redraws, 0);
    EXPECT_EQ(pc::ImportIntoGame(*run.data, pc::Encode(pc::Read(played))), "");
    EXPECT_EQ(run.data->HintCount(), 12);
    EXPECT_EQ(run.data->KeyRepeat(), 1);
    EXPECT_EQ(run.marks->Mark(false, 0), 1);
    EXPECT_EQ(run.marks->Mark(false, 2), 0);
    EXPECT_EQ(run.marks->Mark(true, 0), 1);
    EXPECT_EQ(run.marks->Mark(true, 1), 0);
    EXPECT_EQ(run.marks->ParMark(false, 1), 1);
    EXPECT_EQ(count.redraws, 1);
    run.data->SetAppleCountView(nullptr);
    SingletonRegistry::ResetAll();
}

} // namespace
