/*
 * Checks that progress and settings outlive a restart, first in one in-memory store and then in a
 * database file that is closed and reopened. One helper plays a session, the other starts a new
 * run over the same data and compares it. Between the two the singletons are reset and the static
 * level totals set again, to stand for a new process.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "ProgressTestSupport.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace {
using progresstest::GameRun;
using progresstest::ProgressTest;
using Marks = std::vector<int32_t>;

// A first run of the game that changes a bit of everything, as a player would.
void PlayFirstSession(engine::IPreferenceStore& store) {
    GameRun run(store, "1.0.0");
    run.data->SetHintCount(2);
    run.data->SetSFXVolume(0.25f);
    run.data->SetMusicVolume(0.0f);
    run.data->SetVibration(0);
    run.data->SetCurrentLevel(3);
    run.data->SetCurrentHardLevel(1);
    run.data->SetLevelOfDifficult(1);
    run.data->SetFirstOpen(1);
    // Marks the third normal level, giving 0 0 1 0 0, and the next call the first hard one.
    // LevelPassed is not set directly, so the 2 expected later comes from these wins.
    run.marks->RecordWin(false, 2);
    run.marks->RecordWin(true, 0);
}

void ExpectSecondSession(engine::IPreferenceStore& store) {
    GameRun run(store, "2.0.0");
    EXPECT_EQ(run.data->HintCount(), 2);
    EXPECT_EQ(run.data->SFXVolume(), 0.25f);
    EXPECT_EQ(run.data->MusicVolume(), 0.0f);
    EXPECT_EQ(run.data->Vibration(), 0);
    EXPECT_EQ(run.data->CurrentLevel(), 3);
    EXPECT_EQ(run.data->CurrentHardLevel(), 1);
    EXPECT_EQ(run.data->LevelOfDifficult(), 1);
    EXPECT_EQ(run.data->FirstOpen(), 1);
    EXPECT_EQ(run.data->LevelPassed(), 2);
    EXPECT_EQ(run.marks->apple_Level(), (Marks{0, 0, 1, 0, 0}));
    EXPECT_EQ(run.marks->apple_LevelHard(), (Marks{1, 0, 0}));
    // The snapshot starts level with the marks: nothing animates after a restart.
    EXPECT_EQ(run.marks->last_apple_Level(), run.marks->apple_Level());
    // This run started as 2.0.0, yet the version of the first run stays.
    EXPECT_EQ(store.GetString("BundleVersion"), "1.0.0");
}

class RestartTest : public ProgressTest {};

TEST_F(RestartTest, ProgressSurvivesInTheSameStore) {
    PlayFirstSession(store);
    SingletonRegistry::ResetAll();
    PlayerData::totalLevel = 5;
    PlayerData::totalHardLevel = 3;
    ExpectSecondSession(store);
}

TEST_F(RestartTest, ProgressSurvivesInTheDatabaseFile) {
    std::string pattern = (std::filesystem::temp_directory_path() / "sawdust-progress-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the path is copied only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    const std::string dir = pattern;
    {
        // The inner scope destroys this store before another one opens the same directory.
        platform::SqlitePreferenceStore file(dir);
        PlayFirstSession(file);
        EXPECT_TRUE(file.IsSaved());
    }
    SingletonRegistry::ResetAll();
    PlayerData::totalLevel = 5;
    PlayerData::totalHardLevel = 3;
    {
        platform::SqlitePreferenceStore reopened(dir);
        ExpectSecondSession(reopened);
    }
    std::error_code ignored;
    // With an error code passed in, a failed clean-up does not throw.
    std::filesystem::remove_all(dir, ignored);
}

} // namespace
