#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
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

// Every setting the code carries after the first ones, each away from its default.
void FillSettings(engine::IPreferenceStore& store) {
    store.SetInt(PrefKey::NoWayBack, 1);
    store.SetInt(PrefKey::LeftHanded, 1);
    store.SetInt(PrefKey::ReducedMotion, 1);
    store.SetInt(PrefKey::HighContrast, 1);
    store.SetString(PrefKey::KeyMap, "Up=W,Up;Down=S;Left=A;Right=D;Undo=Z;Redo=Y;Reset=R;Hint=H");
    store.SetString(PrefKey::DailyWins, "20462,20461,20459");
    store.SetInt(PrefKey::TextSize, 150);
    store.SetString(PrefKey::Language, "de");
}

// A code as Encode lays it out, spelled from its bytes (the version, then the sections): for
// codes the game never writes that must still be read right.
std::string Spell(int version, const std::vector<uint8_t>& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    auto add = [&c](uint8_t b) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    };
    add(static_cast<uint8_t>(version));
    for (const uint8_t b : bytes) add(b);
    std::vector<uint8_t> all = bytes;
    for (int i = 0; i < 4; ++i) all.push_back(static_cast<uint8_t>((c ^ 0xFFFFFFFFu) >> (8 * i)));
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out = "SAW" + std::to_string(version) + "-";
    uint32_t acc = 0;
    int bits = 0;
    for (const uint8_t b : all) {
        acc = (acc << 8) | b;
        for (bits += 8; bits >= 6; bits -= 6) out += alphabet[(acc >> (bits - 6)) & 0x3Fu];
    }
    if (bits > 0) out += alphabet[(acc << (6 - bits)) & 0x3Fu];
    return out;
}

// A fresh player's play and first settings: 'P', five counts, four empty marks, 'S', the
// volumes 0.5 and 0.3, vibration 1 and key repeat 0; what follows is the later values.
std::vector<uint8_t> FreshThen(const std::vector<uint8_t>& later) {
    std::vector<uint8_t> bytes{'P', 0, 0, 0, 0, 6, 0, 0, 0, 0, 'S', 0x00, 0x00, 0x00, 0x3F, 0x9A, 0x99, 0x99, 0x3E, 2, 0};
    for (const uint8_t b : later) bytes.push_back(b);
    return bytes;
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
        {"SAW3-" + body, pc::kNewer},
        {"SAW2-" + body, pc::kDamaged},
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

// Every setting the game keeps goes into the code and comes back, each changed from its
// default, with the play beside it; the same code in a running game shows them at once.
TEST(ProgressCode, CarriesEverySetting) {
    engine::MemoryPreferenceStore played;
    FillPlayed(played);
    FillSettings(played);
    const std::string code = pc::Encode(pc::Read(played));
    EXPECT_TRUE(code.starts_with("SAW2-")) << code;
    EXPECT_TRUE(UrlSafe(code)) << code;
    engine::MemoryPreferenceStore to;
    EXPECT_EQ(pc::Import(to, code), "");
    EXPECT_EQ(pc::Read(to), pc::Read(played));
    EXPECT_EQ(to.Values().size(), played.Values().size());

    // Each one alone makes a code of its own that brings only it back.
    const std::vector<const char*> keys{PrefKey::NoWayBack, PrefKey::LeftHanded, PrefKey::ReducedMotion,
                                        PrefKey::HighContrast, PrefKey::KeyMap, PrefKey::DailyWins,
                                        PrefKey::TextSize, PrefKey::Language};
    for (const char* key : keys) {
        engine::MemoryPreferenceStore one, back;
        const std::string_view name = key;
        if (name == PrefKey::KeyMap || name == PrefKey::DailyWins || name == PrefKey::Language)
            one.SetString(key, played.GetString(key));
        else one.SetInt(key, name == PrefKey::TextSize ? 125 : 1);
        FillSettings(back); // replaced, not merged
        EXPECT_EQ(pc::Import(back, pc::Encode(pc::Read(one))), "") << key;
        EXPECT_EQ(pc::Read(back), pc::Read(one)) << key;
    }

    SingletonRegistry::ResetAll();
    engine::MemoryPreferenceStore game;
    progresstest::GameRun run(game);
    EXPECT_EQ(pc::ImportIntoGame(*run.data, code), "");
    EXPECT_EQ(run.data->NoWayBack(), 1);
    EXPECT_EQ(run.data->LeftHanded(), 1);
    EXPECT_EQ(run.data->ReducedMotion(), 1);
    EXPECT_EQ(run.data->HighContrast(), 1);
    EXPECT_EQ(run.data->KeyMap(), played.GetString(PrefKey::KeyMap));
    EXPECT_EQ(run.data->DailyWins(), "20462,20461,20459");
    EXPECT_EQ(run.data->TextSize(), 150);
    EXPECT_EQ(run.data->Language(), "de");
    SingletonRegistry::ResetAll();
}

// A code made before the later settings travelled still imports: they go back to their
// defaults with the rest of the old progress, and the game writes that code again for it.
TEST(ProgressCode, ACodeWithoutTheLaterSettingsStillImports) {
    // Made by a build that knew only the first settings: the first normal level won in its
    // best, three hints, the settings as they start.
    const std::string old = "SAW1-UAAAAgAGAh8AAh8AUwAAAD-amZk-AgC_nhEv";
    engine::MemoryPreferenceStore store;
    FillPlayed(store);
    FillSettings(store);
    ASSERT_EQ(pc::Import(store, old), "");
    const pc::Progress got = pc::Read(store);
    EXPECT_EQ(got.apple, "1");
    EXPECT_EQ(got.parMarks, "1");
    EXPECT_EQ(got.levelPassed, 1);
    EXPECT_EQ(got.hintCount, 3);
    EXPECT_EQ(got.keyRepeat, 0);
    EXPECT_FLOAT_EQ(got.sfxVolume, 0.5f);
    const pc::Progress fresh;
    EXPECT_EQ(got.noWayBack, fresh.noWayBack);
    EXPECT_EQ(got.leftHanded, fresh.leftHanded);
    EXPECT_EQ(got.reducedMotion, fresh.reducedMotion);
    EXPECT_EQ(got.highContrast, fresh.highContrast);
    EXPECT_EQ(got.keyMap, "");
    EXPECT_EQ(got.dailyWins, "");
    EXPECT_EQ(got.textSize, fresh.textSize);
    EXPECT_EQ(got.language, "");
    EXPECT_EQ(pc::Encode(got), old);
}

// The later values must be spelled exactly as the game writes them; a tag past those this
// build knows is a newer build's. Text the store holds outside printable ASCII stays home.
TEST(ProgressCode, LaterValuesAreCheckedOneByOne) {
    struct Case {
        const char* what;
        int version;
        std::vector<uint8_t> later;
        const char* want; // nullptr: taken
    };
    const std::vector<Case> cases{
        {"one later value", 2, {2, 2}, nullptr},
        {"two in order", 2, {1, 2, 4, 2}, nullptr},
        {"a text", 2, {5, 12, 'U', 'p', '=', 'W', ';', ';'}, nullptr},
        {"version 2 with none", 2, {}, pc::kDamaged},
        {"version 1 with one", 1, {2, 2}, pc::kDamaged},
        {"out of order", 2, {4, 2, 1, 2}, pc::kDamaged},
        {"twice", 2, {2, 2, 2, 2}, pc::kDamaged},
        {"at its default", 2, {2, 0}, pc::kDamaged},
        {"an empty text", 2, {5, 0}, pc::kDamaged},
        {"a text cut short", 2, {5, 16, 'U', 'p'}, pc::kDamaged},
        {"a text with a control byte", 2, {5, 4, 'U', '\n'}, pc::kDamaged},
        {"a text with a high byte", 2, {5, 4, 'U', 0xC3}, pc::kDamaged},
        {"a text far too long", 2, {5, 0x90, 0x4E}, pc::kDamaged},
        {"a value cut short", 2, {2}, pc::kDamaged},
        {"tag 0", 2, {0, 2}, pc::kDamaged},
        {"a newer build's tag", 2, {2, 2, 200, 2}, pc::kNewer},
    };
    for (const Case& c : cases) {
        engine::MemoryPreferenceStore store;
        FillPlayed(store);
        const auto before = store.Values();
        const std::string code = Spell(c.version, FreshThen(c.later));
        const std::string error = pc::Import(store, code);
        if (!c.want) {
            EXPECT_EQ(error, "") << c.what;
            EXPECT_EQ(pc::Encode(pc::Read(store)), code) << c.what;
        } else {
            EXPECT_EQ(error, c.want) << c.what;
            EXPECT_EQ(store.Values(), before) << c.what;
        }
    }

    engine::MemoryPreferenceStore odd;
    odd.SetString(PrefKey::KeyMap, "Up=\xC3\xA9");
    odd.SetString(PrefKey::DailyWins, std::string(5000, '1'));
    EXPECT_TRUE(pc::Encode(pc::Read(odd)).starts_with("SAW1-"));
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
    EXPECT_EQ(store.Values().size(), 21u);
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
