#include <climits>
#include <map>

#include "ProgressTestSupport.h"
#include "engine/Render.h"
#include "progress/Apple.h"

namespace {
using progresstest::Announcements;
using progresstest::CountView;
using progresstest::GameRun;
using progresstest::ProgressTest;
using Marks = std::vector<int32_t>;

class LevelManagerTest : public ProgressTest {};

struct StoredCase {
    const char* name;
    const char* apple;     // nullptr: key missing
    const char* appleHard; // nullptr: key missing
    Marks normal;          // five levels
    Marks hard;            // three levels
    std::vector<std::string> errors;
};

class StoredMarksTest : public ProgressTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredMarksTest, StartReadsTheStoredStrings) {
    const StoredCase& c = GetParam();
    if (c.apple) store.SetString("Apple", c.apple);
    if (c.appleHard) store.SetString("AppleHard", c.appleHard);
    const auto before = store.Values();

    GameRun run(store);

    EXPECT_EQ(run.marks->apple_Level(), c.normal);
    EXPECT_EQ(run.marks->apple_LevelHard(), c.hard);
    EXPECT_EQ(run.marks->last_apple_Level(), c.normal);
    EXPECT_EQ(run.marks->last_apple_LevelHard(), c.hard);
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(run.data->LevelPassed(), 0);
    // Starting reads only; apart from the first-run version nothing is written.
    auto after = store.Values();
    after.erase("BundleVersion");
    EXPECT_EQ(after, before);
}

const std::string kJunk = "Apple string contains non-digit characters at index ";
const std::string kJunkHard = "AppleHard string contains non-digit characters at index ";

INSTANTIATE_TEST_SUITE_P(
    Parsing, StoredMarksTest,
    ::testing::Values(
        StoredCase{"Missing", nullptr, nullptr, {0, 0, 0, 0, 0}, {0, 0, 0}, {}},
        StoredCase{"Empty", "", "", {0, 0, 0, 0, 0}, {0, 0, 0}, {}},
        StoredCase{"Exact", "10100", "011", {1, 0, 1, 0, 0}, {0, 1, 1}, {}},
        StoredCase{"LetterInside", "1x1", nullptr, {1, 0, 1, 0, 0}, {0, 0, 0}, {kJunk + "1"}},
        StoredCase{"EveryBadCharacterReported", "1 .1", "a1b", {1, 0, 0, 1, 0}, {0, 1, 0},
                   {kJunk + "1", kJunk + "2", kJunkHard + "0", kJunkHard + "2"}},
        // A byte of a multi-byte character is not a digit either.
        StoredCase{"NonAscii", "1\xC3\xA9", nullptr, {1, 0, 0, 0, 0}, {0, 0, 0}, {kJunk + "1", kJunk + "2"}},
        // Levels were removed: the rest is ignored, junk included.
        StoredCase{"LongerThanList", "1111111x", "1111", {1, 1, 1, 1, 1}, {1, 1, 1}, {}},
        // Levels were added: the new ones start unwon.
        StoredCase{"ShorterThanList", "11", "1", {1, 1, 0, 0, 0}, {1, 0, 0}, {}},
        StoredCase{"OtherDigitsKept", "20009", nullptr, {2, 0, 0, 0, 9}, {0, 0, 0}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelManagerTest, SaveWritesOneDigitPerLevelOfTheList) {
    const struct {
        const char* stored;
        const char* saved;
    } cases[] = {{"1x1", "10100"}, {"1111111", "11111"}, {"11", "11000"}, {"", "00000"}, {"20009", "20009"}};
    for (const auto& c : cases) {
        engine::MemoryPreferenceStore prefs;
        prefs.SetString("Apple", c.stored);
        GameRun run(prefs);
        run.marks->SaveApple();
        EXPECT_EQ(prefs.GetString("Apple"), c.saved) << c.stored;
        EXPECT_EQ(prefs.GetString("AppleHard"), "000") << c.stored;
    }
}

TEST_F(LevelManagerTest, WinsRaiseTheCountOnceAndReportIt) {
    GameRun run(store);
    CountView home;
    run.data->SetAppleCountView(&home);

    ASSERT_TRUE(run.marks->RecordWin(false, 2));
    EXPECT_EQ(PlayerData::ThisRun().lastWinLevel, 2);
    EXPECT_EQ(run.data->LevelPassed(), 1);
    EXPECT_EQ(store.GetInt("LevelPassed"), 1);
    EXPECT_EQ(store.GetString("Apple"), "00100");
    EXPECT_EQ(store.GetString("AppleHard"), "000");
    EXPECT_EQ(home.redraws, 1);
    ASSERT_EQ(analytics.Events().size(), 1u);
    EXPECT_EQ(analytics.Events()[0].name, "win_time_1");
    EXPECT_TRUE(analytics.Events()[0].params.empty());

    // The same level again: nothing new to count, the strings are written unchanged.
    store.SetString("Apple", "stale");
    ASSERT_TRUE(run.marks->RecordWin(false, 2));
    EXPECT_EQ(store.GetString("Apple"), "00100");
    EXPECT_EQ(run.data->LevelPassed(), 1);
    EXPECT_EQ(home.redraws, 1);
    EXPECT_EQ(analytics.Events().size(), 1u);

    // A hard win counts together with the normal one and leaves the normal list alone.
    ASSERT_TRUE(run.marks->RecordWin(true, 1));
    EXPECT_EQ(PlayerData::ThisRun().lastWinLevel, 1);
    EXPECT_EQ(run.marks->apple_Level(), (Marks{0, 0, 1, 0, 0}));
    EXPECT_EQ(store.GetString("AppleHard"), "010");
    EXPECT_EQ(run.data->LevelPassed(), 2);
    EXPECT_EQ(analytics.Count("win_time_2"), 1);
    EXPECT_EQ(home.redraws, 2);
}

TEST_F(LevelManagerTest, CountNeverDropsBelowTheStoredOne) {
    store.SetInt("LevelPassed", 4); // e.g. marks of levels that were since removed
    GameRun run(store);
    run.marks->RecordWin(false, 0);
    EXPECT_EQ(run.data->LevelPassed(), 4);
    EXPECT_TRUE(analytics.Events().empty());
}

TEST_F(LevelManagerTest, WinOutsideTheListIsRefusedAndChangesNothing) {
    GameRun run(store);
    const auto before = store.Values();
    const struct {
        bool hard;
        int32_t level;
        const char* error;
    } cases[] = {{false, -1, "Cannot mark level -1 of the normal list: it has 5 levels"},
                 {false, 5, "Cannot mark level 5 of the normal list: it has 5 levels"},
                 {true, 3, "Cannot mark level 3 of the hard list: it has 3 levels"}};
    for (const auto& c : cases) {
        engine::Log::Clear();
        EXPECT_FALSE(run.marks->RecordWin(c.hard, c.level)) << c.level;
        EXPECT_EQ(Errors(), std::vector<std::string>{c.error});
    }
    EXPECT_EQ(run.marks->apple_Level(), Marks(5, 0));
    EXPECT_EQ(run.marks->apple_LevelHard(), Marks(3, 0));
    EXPECT_EQ(PlayerData::ThisRun().lastWinLevel, -1);
    EXPECT_EQ(store.Values(), before);
    EXPECT_TRUE(analytics.Events().empty());
}

// A win can come before the manager's first frame (a temporary instance, or a level won in the
// frame the manager was made). Saving then must not write empty lists over the player's marks.
TEST_F(LevelManagerTest, WinBeforeStartKeepsTheStoredMarks) {
    store.SetString("Apple", "11000");
    store.SetString("AppleHard", "001");
    engine::World world;
    PlayerData* data = world.CreateNode("PlayerData")->AddComponent<PlayerData>(store);
    LevelManager* marks = LevelManager::Instance(); // made on demand, not started yet
    ASSERT_NE(marks, nullptr);
    marks->SetPlayerData(data);

    ASSERT_TRUE(marks->RecordWin(false, 4));
    EXPECT_EQ(store.GetString("Apple"), "11001");
    EXPECT_EQ(store.GetString("AppleHard"), "001");
    EXPECT_EQ(data->LevelPassed(), 4);

    world.Tick(1.0f / 60.0f); // Start must not read the marks a second time
    EXPECT_EQ(marks->apple_Level(), (Marks{1, 1, 0, 0, 1}));
}

TEST_F(LevelManagerTest, CompareListNeverReadsPastEitherList) {
    const Marks a{0, 1, 1};
    const Marks b{0, 0};
    const struct {
        int32_t level;
        bool differs;
    } cases[] = {{INT_MIN, false}, {-1, false}, {0, false}, {1, true}, {2, false}, {3, false}, {INT_MAX, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(LevelManager::CompareList(a, b, c.level), c.differs) << c.level;
        EXPECT_EQ(LevelManager::CompareList(b, a, c.level), c.differs) << c.level;
    }
    EXPECT_FALSE(LevelManager::CompareList({}, {}, 0));
}

TEST_F(LevelManagerTest, SnapshotTrailsTheMarksUntilUpdated) {
    store.SetString("Apple", "10000");
    GameRun run(store);
    run.marks->MarkWon(false, 3);
    EXPECT_TRUE(LevelManager::CompareList(run.marks->apple_Level(), run.marks->last_apple_Level(), 3));
    EXPECT_FALSE(LevelManager::CompareList(run.marks->apple_Level(), run.marks->last_apple_Level(), 0));
    run.marks->UpdateLastApple();
    EXPECT_EQ(run.marks->last_apple_Level(), (Marks{1, 0, 0, 1, 0}));
    EXPECT_FALSE(LevelManager::CompareList(run.marks->apple_Level(), run.marks->last_apple_Level(), 3));
}

TEST_F(LevelManagerTest, ResetClearsEveryMarkEvenWhenTheLevelCountChangedSinceStart) {
    store.SetString("Apple", "11111");
    store.SetString("AppleHard", "111");
    GameRun run(store);
    run.data->SetApple("");
    run.data->SetAppleHard("");
    PlayerData::ThisRun().totalLevel = 50; // larger than the lists built at start: never index past them
    PlayerData::ThisRun().totalHardLevel = 1;
    Announcements announced;

    run.marks->ResetApple();

    EXPECT_EQ(run.marks->apple_Level(), Marks(5, 0));
    EXPECT_EQ(run.marks->last_apple_Level(), Marks(5, 0));
    EXPECT_EQ(run.marks->apple_LevelHard(), Marks(3, 0));
    EXPECT_EQ(run.marks->last_apple_LevelHard(), Marks(3, 0));
    EXPECT_EQ(announced.count, 1);
}

TEST_F(LevelManagerTest, ApplePictureFollowsItsLevelsMark) {
    GameRun run(store);
    engine::Node* node = run.world.CreateNode("AppleObj");
    auto* sprite = node->AddComponent<engine::SpriteRenderer>();
    auto* apple = node->AddComponent<Apple>();
    // Not bound yet: the scene's own look stays, announcements or not.
    EventHandler::ExecuteEvent(EventID::m_update_apple_all);
    EXPECT_TRUE(sprite->Enabled());
    apple->Bind(true, 2);
    EXPECT_FALSE(sprite->Enabled());

    run.marks->MarkWon(true, 2);
    EventHandler::ExecuteEvent(EventID::m_update_apple_all);
    EXPECT_TRUE(sprite->Enabled());

    apple->Bind(false, 2); // re-bound by the list to the same index of the other list
    EXPECT_FALSE(sprite->Enabled());
    apple->Bind(true, 2);

    run.data->Reset(); // announces the cleared marks
    EXPECT_FALSE(sprite->Enabled());

    // A picture that is gone no longer listens.
    run.world.Destroy(node);
    run.world.Tick(1.0f / 60.0f);
    EXPECT_FALSE(EventHandler::HasGlobalList(EventID::m_update_apple_all));
}

// The gold mark: a win keeps par when it takes no more moves than the level's best length.
TEST_F(LevelManagerTest, ParIsKeptOnlyWithinTheBestLength) {
    const struct {
        int64_t moves, best;
        bool par;
    } cases[] = {{5, 5, true}, {4, 5, true}, {6, 5, false}, {0, 0, true}, {1, 0, false}, {0, -1, false}, {9, -1, false}};
    for (const auto& c : cases) EXPECT_EQ(LevelManager::KeptPar(c.moves, c.best), c.par) << c.moves << "/" << c.best;
}

// Records the group depth each string was written at.
struct GroupLog : engine::MemoryPreferenceStore {
    void BeginGroup() override { ++depth; }
    void EndGroup() override { --depth; }
    void SetString(const std::string& key, const std::string& value) override {
        writtenAt[key] = depth;
        MemoryPreferenceStore::SetString(key, value);
    }
    int depth = 0;
    std::map<std::string, int> writtenAt;
};

TEST_F(LevelManagerTest, GoldMarksAreSavedWithTheWinsMarksAndStayOnceEarned) {
    GroupLog prefs;
    GameRun run(prefs);
    ASSERT_TRUE(run.marks->MarkWon(false, 3));
    ASSERT_TRUE(run.marks->MarkPar(false, 3));
    ASSERT_TRUE(run.marks->MarkPar(true, 0));
    run.marks->SaveApple();
    EXPECT_EQ(prefs.GetString("ParMarks"), "00010");
    EXPECT_EQ(prefs.GetString("ParMarksHard"), "100");
    EXPECT_EQ(prefs.GetString("Apple"), "00010"); // the completion strings as they were
    for (const char* key : {"Apple", "AppleHard", "ParMarks", "ParMarksHard"}) EXPECT_EQ(prefs.writtenAt.at(key), 1) << key;
    EXPECT_EQ(run.marks->ParMark(false, 3), 1);
    EXPECT_EQ(run.marks->ParMark(false, 2), 0);
    EXPECT_EQ(run.marks->ParMark(false, 99), 0);

    // A later, slower win of the same level keeps the gold mark.
    ASSERT_TRUE(run.marks->RecordWin(false, 3));
    EXPECT_EQ(prefs.GetString("ParMarks"), "00010");

    // Outside the list: refused and logged, nothing changed.
    EXPECT_FALSE(run.marks->MarkPar(true, 3));
    EXPECT_EQ(run.marks->ParMarks(true), (Marks{1, 0, 0}));
    EXPECT_EQ(Errors(), std::vector<std::string>{"Cannot give level 3 of the hard list a gold mark: it has 3 levels"});
}

// The gold marks' strings are read as the apples' are: junk logged and skipped, a short
// string grows with the list, a long one is cut to it when saved.
TEST_F(LevelManagerTest, StoredGoldMarksGrowAndSurviveDamage) {
    const struct {
        const char* stored;
        const char* storedHard;
        Marks normal, hard;
        const char* saved;
        const char* savedHard;
        std::vector<std::string> errors;
    } cases[] = {
        {"1x1", "a1", {1, 0, 1, 0, 0}, {0, 1, 0}, "10100", "010",
         {"ParMarks string contains non-digit characters at index 1",
          "ParMarksHard string contains non-digit characters at index 0"}},
        {"11", "", {1, 1, 0, 0, 0}, {0, 0, 0}, "11000", "000", {}},
        {"1111111x", "1111", {1, 1, 1, 1, 1}, {1, 1, 1}, "11111", "111", {}},
    };
    for (const auto& c : cases) {
        engine::MemoryPreferenceStore prefs;
        prefs.SetString("ParMarks", c.stored);
        prefs.SetString("ParMarksHard", c.storedHard);
        engine::Log::Clear();
        GameRun run(prefs);
        EXPECT_EQ(run.marks->ParMarks(false), c.normal) << c.stored;
        EXPECT_EQ(run.marks->ParMarks(true), c.hard) << c.stored;
        EXPECT_EQ(Errors(), c.errors) << c.stored;
        // Damage in the gold marks never touches the completion marks.
        EXPECT_EQ(run.marks->apple_Level(), Marks(5, 0)) << c.stored;
        run.marks->SaveApple();
        EXPECT_EQ(prefs.GetString("ParMarks"), c.saved) << c.stored;
        EXPECT_EQ(prefs.GetString("ParMarksHard"), c.savedHard) << c.stored;
    }
}

TEST_F(LevelManagerTest, ResetClearsTheGoldMarks) {
    store.SetString("ParMarks", "10101");
    store.SetString("ParMarksHard", "011");
    GameRun run(store);
    ASSERT_EQ(run.marks->ParMark(false, 2), 1);
    run.data->Reset();
    EXPECT_EQ(run.marks->ParMarks(false), Marks(5, 0));
    EXPECT_EQ(run.marks->ParMarks(true), Marks(3, 0));
    EXPECT_EQ(store.GetString("ParMarks"), "");
    EXPECT_EQ(store.GetString("ParMarksHard"), "");
}

} // namespace
