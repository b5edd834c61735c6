/*
 * Checks how PlayerData loads its values from a preference store, writes them back when set,
 * resets them, and redraws a caption when a level index is read. Several tests loop over one table
 * of keys, defaults and typed accessors, so a value added there gets the loading, wrong-type,
 * setter and reset checks together. Stored values have to be seeded before a GameRun is built,
 * because PlayerData reads them while it is being set up. A second GameRun on the same store plays
 * the part of the next start.
 */
#include <functional>
#include <memory>

#include "ProgressTestSupport.h"

namespace {
using progresstest::CountView;
using progresstest::GameRun;
using progresstest::ProgressTest;
using Value = engine::MemoryPreferenceStore::Value;

// Every stored value: its key, the default of a fresh device, a value that differs from it,
// and how PlayerData reads and writes it.
struct Field {
    const char* key;
    Value fresh;
    Value other;
    std::function<Value(PlayerData&)> get;
    std::function<void(PlayerData&, const Value&)> set;
};

// The lambdas keep the member pointers and convert between T and Value, so the tests can treat
// ints and floats alike. The setter's std::get<T> throws if it is handed a Value of another type,
// so a row's values must match its accessors.
template <class T>
Field Make(const char* key, T fresh, T other, T (PlayerData::*get)() const, void (PlayerData::*set)(T)) {
    return {key, Value(fresh), Value(other), [get](PlayerData& d) { return Value((d.*get)()); },
            [set](PlayerData& d, const Value& v) { (d.*set)(std::get<T>(v)); }};
}

// Text accessors pass strings by const reference, which Make's by-value signatures don't accept.
// The default is fixed to the empty string, so a text value with another default can't use this
// helper.
Field MakeText(const char* key, std::string other, const std::string& (PlayerData::*get)() const,
               void (PlayerData::*set)(const std::string&)) {
    return {key, Value(std::string()), Value(std::move(other)), [get](PlayerData& d) { return Value((d.*get)()); },
            [set](PlayerData& d, const Value& v) { (d.*set)(std::get<std::string>(v)); }};
}

// The second value in a row must differ from the first, or the loading and setter tests would pass
// without anything being loaded or set. A new value also needs its key in the order list of
// WakeReadsEveryKeyOnceInItsOrder, which this table doesn't feed.
std::vector<Field> Fields() {
    return {
        Make<int32_t>("CurrentLevel", 0, 7, &PlayerData::CurrentLevel, &PlayerData::SetCurrentLevel),
        Make<int32_t>("CurrentHardLevel", 0, 2, &PlayerData::CurrentHardLevel, &PlayerData::SetCurrentHardLevel),
        Make<int32_t>("LevelPassed", 0, 4, &PlayerData::LevelPassed, &PlayerData::SetLevelPassed),
        Make<int32_t>("LevelOfDifficult", 0, 1, &PlayerData::LevelOfDifficult, &PlayerData::SetLevelOfDifficult),
        Make<float>("SFXVolume", 0.5f, 0.25f, &PlayerData::SFXVolume, &PlayerData::SetSFXVolume),
        Make<float>("MusicVolume", 0.3f, 0.75f, &PlayerData::MusicVolume, &PlayerData::SetMusicVolume),
        Make<int32_t>("Vibration", 1, 0, &PlayerData::Vibration, &PlayerData::SetVibration),
        Make<int32_t>("HintCount", 3, 2, &PlayerData::HintCount, &PlayerData::SetHintCount),
        MakeText("Apple", "10100", &PlayerData::Apple, &PlayerData::SetApple),
        MakeText("AppleHard", "010", &PlayerData::AppleHard, &PlayerData::SetAppleHard),
        Make<int32_t>("FirstOpen", 0, 1, &PlayerData::FirstOpen, &PlayerData::SetFirstOpen),
        Make<int32_t>("KeyRepeat", 0, 1, &PlayerData::KeyRepeat, &PlayerData::SetKeyRepeat),
        Make<int32_t>("NoWayBack", 0, 1, &PlayerData::NoWayBack, &PlayerData::SetNoWayBack),
        MakeText("ParMarks", "00101", &PlayerData::ParMarks, &PlayerData::SetParMarks),
        MakeText("ParMarksHard", "100", &PlayerData::ParMarksHard, &PlayerData::SetParMarksHard),
        Make<int32_t>("LeftHanded", 0, 1, &PlayerData::LeftHanded, &PlayerData::SetLeftHanded),
        Make<int32_t>("ReducedMotion", 0, 1, &PlayerData::ReducedMotion, &PlayerData::SetReducedMotion),
        MakeText("DailyWins", "20823,20821", &PlayerData::DailyWins, &PlayerData::SetDailyWins),
        Make<int32_t>("HighContrast", 0, 1, &PlayerData::HighContrast, &PlayerData::SetHighContrast),
        Make<int32_t>("TextSize", 100, 150, &PlayerData::TextSize, &PlayerData::SetTextSize),
        MakeText("KeyMap", "Up=Up;Down=Down;Left=Left;Right=L;Undo=Z;Redo=Y;Reset=R;Hint=H", &PlayerData::KeyMap,
                 &PlayerData::SetKeyMap),
        MakeText("Language", "de", &PlayerData::Language, &PlayerData::SetLanguage),
    };
}

// The setter follows the type the Value holds, because the store keeps types apart: an int seeded
// as a string would read back as missing.
void Seed(engine::IPreferenceStore& store, const std::string& key, const Value& value) {
    if (const auto* i = std::get_if<int32_t>(&value)) store.SetInt(key, *i);
    else if (const auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
    else store.SetString(key, std::get<std::string>(value));
}

class PlayerDataTest : public ProgressTest {};

TEST_F(PlayerDataTest, FreshDeviceGetsDefaultsAndOnlyTheVersionIsWritten) {
    GameRun run(store, "1.4.0");
    for (const Field& f : Fields()) EXPECT_EQ(f.get(*run.data), f.fresh) << f.key;
    // Loading writes nothing back: the store holds the version and nothing else.
    const std::map<std::string, Value> expected{{"BundleVersion", Value(std::string("1.4.0"))}};
    // Comparing the whole map also catches a default written back under some other key, which
    // checking the version alone would miss.
    EXPECT_EQ(store.Values(), expected);
}

TEST_F(PlayerDataTest, EachValueLoadsFromItsKey) {
    for (const Field& f : Fields()) Seed(store, f.key, f.other);
    GameRun run(store);
    for (const Field& f : Fields()) EXPECT_EQ(f.get(*run.data), f.other) << f.key;
}

// A value of another type under a key (an older or broken build wrote it) reads as missing.
TEST_F(PlayerDataTest, ValueOfTheWrongTypeReadsAsTheDefault) {
    // Neither text nor numbers may be converted: "7" under CurrentLevel still gives 0, and the int
    // 1 under SFXVolume gives 0.5, not 1.0.
    for (const Field& f : Fields()) {
        if (std::holds_alternative<int32_t>(f.fresh)) store.SetString(f.key, "7");
        else if (std::holds_alternative<float>(f.fresh)) store.SetInt(f.key, 1);
        else store.SetFloat(f.key, 1.0f);
    }
    GameRun run(store);
    for (const Field& f : Fields()) EXPECT_EQ(f.get(*run.data), f.fresh) << f.key;
    // The next change puts the right type back.
    run.data->SetHintCount(5);
    // Value equality compares the held type as well as the number, so a leftover string "7" or a
    // string "5" would fail here.
    EXPECT_EQ(store.Values().at("HintCount"), Value(int32_t{5}));
}

// Remembers which keys were read, in order.
struct ReadLog : engine::MemoryPreferenceStore {
    int32_t GetInt(const std::string& key, int32_t d) const override {
        reads.push_back(key);
        return MemoryPreferenceStore::GetInt(key, d);
    }
    float GetFloat(const std::string& key, float d) const override {
        reads.push_back(key);
        return MemoryPreferenceStore::GetFloat(key, d);
    }
    std::string GetString(const std::string& key, const std::string& d) const override {
        reads.push_back(key);
        return MemoryPreferenceStore::GetString(key, d);
    }
    // Mutable because the store's getters are const and still have to record the call.
    mutable std::vector<std::string> reads;
};

TEST_F(PlayerDataTest, WakeReadsEveryKeyOnceInItsOrder) {
    ReadLog log;
    GameRun run(log);
    // Equality of the vectors fails on a missing, repeated or moved read. RateGame is read too,
    // though the table above has no row for it.
    const std::vector<std::string> order{"HintCount",  "SFXVolume",        "MusicVolume", "Vibration",
                                         "CurrentLevel", "CurrentHardLevel", "LevelPassed", "LevelOfDifficult",
                                         "Apple",      "AppleHard",        "FirstOpen",   "RateGame",
                                         "KeyRepeat",  "NoWayBack",        "ParMarks",    "ParMarksHard",
                                         "LeftHanded", "ReducedMotion", "DailyWins",
                                         "HighContrast", "KeyMap", "TextSize", "Language"};
    // The marks are read back from the player data, never from the store a second time.
    EXPECT_EQ(log.reads, order);
}

TEST_F(PlayerDataTest, GivenStoreIsUsedInsteadOfTheWorlds) {
    engine::World world;
    world.SetVersion("3.1.0");
    // Built by hand instead of through GameRun so that the world keeps a store of its own, which
    // must stay untouched. No Tick is needed before the setter works.
    PlayerData* data = world.CreateNode("PlayerData")->AddComponent<PlayerData>(store);
    data->SetHintCount(9);
    EXPECT_EQ(store.GetInt("HintCount"), 9);
    EXPECT_EQ(store.GetString("BundleVersion"), "3.1.0");
    EXPECT_FALSE(world.Prefs().HasKey("HintCount"));
}

TEST_F(PlayerDataTest, EachSetterWritesItsKeyWithItsTypeAtOnce) {
    GameRun run(store);
    for (const Field& f : Fields()) {
        f.set(*run.data, f.other);
        // Stops the test before at(), which would throw on a missing key.
        ASSERT_TRUE(store.Values().count(f.key)) << f.key;
        EXPECT_EQ(store.Values().at(f.key), f.other) << f.key; // same type and value
        EXPECT_EQ(f.get(*run.data), f.other) << f.key;
    }
}

TEST_F(PlayerDataTest, VersionIsRecordedOnTheFirstRunOnly) {
    // The store isn't empty here, so a first run has to be recognised by the missing version key
    // and not by an empty store.
    store.SetInt("HintCount", 1); // an install that predates the version key still gets it
    { GameRun first(store, "1.0.0"); }
    { GameRun second(store, "2.0.0"); }
    EXPECT_EQ(store.GetString("BundleVersion"), "1.0.0");
}

TEST_F(PlayerDataTest, ResetRestoresProgressAndSettingsButKeepsHintsTutorialAndVersion) {
    store.SetString("Apple", "11000");
    store.SetString("AppleHard", "100");
    store.SetString("Resume", "N3:RRU"); // a level left mid-play is progress too
    GameRun run(store, "1.0.0");
    // Runs before the count view is attached, so the single redraw expected below comes from the
    // reset and not from setting LevelPassed to 4.
    for (const Field& f : Fields()) f.set(*run.data, f.other);
    CountView home;
    run.data->SetAppleCountView(&home);
    progresstest::Announcements announced;
    ASSERT_EQ(run.marks->apple_Level()[0], 1);

    run.data->Reset();

    for (const Field& f : Fields()) {
        // The key is a char pointer, so it is made a string to compare text instead of addresses.
        const bool kept = std::string(f.key) == "HintCount" || std::string(f.key) == "FirstOpen";
        const Value& expected = kept ? f.other : f.fresh;
        EXPECT_EQ(f.get(*run.data), expected) << f.key;
        // The reset writes defaults and leaves the keys in place: LevelPassed is stored as 0, not
        // removed. Resume is the exception and its key goes.
        EXPECT_EQ(store.Values().at(f.key), expected) << f.key;
    }
    EXPECT_EQ(store.GetString("BundleVersion"), "1.0.0");
    EXPECT_FALSE(store.HasKey("Resume"));
    EXPECT_EQ(run.marks->apple_Level(), std::vector<int32_t>(5, 0));
    EXPECT_EQ(run.marks->last_apple_LevelHard(), std::vector<int32_t>(3, 0));
    EXPECT_EQ(announced.count, 1);
    EXPECT_EQ(home.redraws, 1);
}

// A page that asks for less motion makes "Reduced motion" start on; the player's own choice
// still wins, and a reset goes back to what the device asks for.
TEST_F(PlayerDataTest, ReducedMotionStartsAsTheDeviceAsksUntilThePlayerChooses) {
    // Static, so it must be set before the GameRun that loads with it, and it outlives both runs
    // below.
    PlayerData::reducedMotionDefault = 1;
    {
        GameRun run(store);
        EXPECT_EQ(run.data->ReducedMotion(), 1);
        EXPECT_FALSE(store.HasKey("ReducedMotion")); // nothing written until chosen
        run.data->SetReducedMotion(0);
    }
    {
        GameRun run(store);
        // A stored 0 beats the device's 1: the default counts only while the key is missing. After
        // the reset it applies again.
        EXPECT_EQ(run.data->ReducedMotion(), 0);
        run.data->Reset();
        EXPECT_EQ(run.data->ReducedMotion(), 1);
    }
    // Puts the shared default back to 0, so the value set here doesn't reach later tests.
    PlayerData::ResetStatics();
    EXPECT_EQ(PlayerData::reducedMotionDefault, 0);
}

// Keeps each text in order, so the tests can see repeated draws as well as the last one.
struct Caption : ILevelCaption {
    void SetLevelCaption(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

TEST_F(PlayerDataTest, ReadingEitherIndexRewritesTheCaption) {
    store.SetInt("CurrentLevel", 7);
    store.SetInt("CurrentHardLevel", 4);
    GameRun run(store);
    Caption caption;
    run.data->SetLevelCaption(&caption);

    EXPECT_EQ(run.data->CurrentLevel(), 7);
    EXPECT_EQ(run.data->CurrentHardLevel(), 4);
    // The last read wins, whichever list is on the board.
    EXPECT_EQ(caption.texts, (std::vector<std::string>{"Level 7", "Level 4"}));
    // Of these calls only the index getters draw: reading the passed count or setting an index
    // leaves the two texts as they are.
    run.data->LevelPassed();
    run.data->SetCurrentLevel(0);
    EXPECT_EQ(caption.texts.size(), 2u);
}

// The gameplay screen is a scene object; once it is gone the caption is simply not drawn.
struct CaptionLabel : engine::Component, ILevelCaption {
    void SetLevelCaption(const std::string& text) override { last = text; }
    std::string last;
};

TEST_F(PlayerDataTest, CaptionThatWasDestroyedIsNotCalled) {
    GameRun run(store);
    engine::Node* screen = run.world.CreateNode("pfb_Gameplay");
    auto* label = screen->AddComponent<CaptionLabel>();
    run.data->SetLevelCaption(label);
    run.data->CurrentLevel();
    EXPECT_EQ(label->last, "Level 0");

    // Until the Tick below the label can still be read, which is how the test shows that no text
    // reached it. After the Tick only PlayerData may be asked: the last read must return 3 without
    // touching the freed label.
    run.world.Destroy(screen); // dead at once, its memory goes at the end of the frame
    run.data->SetCurrentLevel(3);
    run.data->CurrentLevel();
    EXPECT_EQ(label->last, "Level 0");
    run.world.Tick(1.0f / 60.0f);
    EXPECT_EQ(run.data->CurrentLevel(), 3);
}

} // namespace
