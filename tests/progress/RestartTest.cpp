#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
    PlayerData::ThisRun().totalLevel = 5;
    PlayerData::ThisRun().totalHardLevel = 3;
    ExpectSecondSession(store);
}

TEST_F(RestartTest, ProgressSurvivesInTheDatabaseFile) {
    std::string pattern = (std::filesystem::temp_directory_path() / "sawdust-progress-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    const std::string dir = pattern;
    {
        platform::SqlitePreferenceStore file(dir);
        PlayFirstSession(file);
        EXPECT_TRUE(file.IsSaved());
    }
    SingletonRegistry::ResetAll();
    PlayerData::ThisRun().totalLevel = 5;
    PlayerData::ThisRun().totalHardLevel = 3;
    {
        platform::SqlitePreferenceStore reopened(dir);
        ExpectSecondSession(reopened);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// Levels the stored marks count as won.
int32_t StoredWins(const engine::IPreferenceStore& store) {
    int32_t won = 0;
    for (const char* key : {PrefKey::Apple, PrefKey::AppleHard})
        for (const char c : store.GetString(key)) won += c == '1' ? 1 : 0;
    return won;
}

// The game can be killed at any moment, a win's save included. Whatever is in the file then
// must agree with itself: LevelPassed counts exactly the stored marks, or a level kept out of
// the marks would never send its win_time_ event again, and the pacing would count it.
TEST_F(RestartTest, AKillNeverSplitsAWinOrAResetInTheFile) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "no process to fork and kill under node";
#endif
    constexpr int kRounds = 150;
    std::string pattern = (std::filesystem::temp_directory_path() / "sawdust-progress-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    const std::string dir = pattern;
    std::mt19937 rng(20270104);
    std::uniform_int_distribution<int> killAfterUs(3000, 40000);
    int wins = 0, split = 0;
    std::string first;
    for (int round = 0; round < kRounds; ++round) {
        std::fflush(nullptr);
        // No connection is open here: SQLite connections must not cross a fork.
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            platform::SqlitePreferenceStore file(dir);
            GameRun run(file);
            for (;;) {
                for (int32_t level = 0; level < PlayerData::ThisRun().totalLevel; ++level) run.marks->RecordWin(false, level);
                run.marks->RecordWin(true, 1);
                run.data->Reset();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(rng)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);

        platform::SqlitePreferenceStore file(dir);
        if (file.GetInt(PrefKey::LevelPassed) != StoredWins(file) && ++split == 1) {
            first = "round " + std::to_string(round) + ": LevelPassed " + std::to_string(file.GetInt(PrefKey::LevelPassed)) +
                    ", Apple '" + file.GetString(PrefKey::Apple) + "', AppleHard '" + file.GetString(PrefKey::AppleHard) + "'";
        }
        wins += StoredWins(file) > 0 ? 1 : 0;
    }
    EXPECT_EQ(split, 0) << "rounds of " << kRounds << " whose file disagrees with itself; the first, " << first;
    EXPECT_GT(wins, kRounds / 10) << "the kills hardly ever came after a win";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

} // namespace
