// A level left mid-play is kept under "Resume" and offered again with Continue: the replay
// gives back exactly what the play left, junk in the store is ignored, and the offer goes
// with the first command.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board/RawBlockManager.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "flow/LevelScene.h"
#include "platform/headless/Replay.h"
#include "platform/store/LevelFiles.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "progress/KeptPlay.h"
#include "ui/AppFixture.h"
#include "ui/ButtonEffect.h"
#include "ui/Gameplay.h"
#include "ui/Resume.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"

using namespace apptest;

namespace {

class ResumeTest : public AppTest {
protected:
    // A returning player on the shipped lists, at `level` of the normal list.
    void Open(int32_t level) {
        const LevelLists lists = LoadLevelLists(SAWDUST_ASSET_DIR "/levels");
        ASSERT_EQ(lists.error, "");
        prefs.SetInt(PrefKey::FirstOpen, 1);
        prefs.SetInt(PrefKey::CurrentLevel, level);
        world->SetPrefs(&prefs);
        engine::UiSystem::Of(*world).SetScreenSize(1080, 1920);
        app = BuildApp(*world, lists.normal, lists.hard,
                       {std::string(SAWDUST_ASSET_DIR) + "/screens", std::nullopt, platform::RegularFileReader()});
        ASSERT_EQ(app.error, "");
        StartLevel(app, false);
        Run(4.0);
    }
    pfb_Gameplay& Screen() { return *app.ui->pfb_Gameplay; }
    bool ContinueShown() { return Screen().btnContinue->GetNode().ActiveInHierarchy(); }
    void Send(char c) {
        switch (c) {
        case 'U': Screen().OnUp(); break;
        case 'D': Screen().OnDown(); break;
        case 'L': Screen().OnLeft(); break;
        case 'R': Screen().OnRight(); break;
        case 'Z': Screen().OnUndo(); break;
        default: Screen().OnRedo(); break;
        }
    }
    // Everything a player could tell apart afterwards: board, worm, facing, counter, redo, and
    // every entry of the history with what it would put back.
    std::string State() {
        std::ostringstream out;
        out << sawdust::PlayJsonFields(app.scene, 0, 0.0) << " facing " << app.scene.worm->direction.x << ","
            << app.scene.worm->direction.y << " " << Screen().movesText->text;
        const UndoManager& history = *app.scene.undo;
        const sawdust::rules::Play& play = *app.scene.worm->Model();
        for (size_t i = 0; i < play.HistorySize(); ++i) {
            const sawdust::rules::State& h = play.HistoryAt(i);
            out << " [" << h.worm.head.x << "," << h.worm.head.y << " " << h.worm.body.x << "," << h.worm.body.y
                << " " << h.worm.tail.x << "," << h.worm.tail.y << " " << h.facing.x << "," << h.facing.y << " "
                << std::hex << h.wood << std::dec << "]";
        }
        out << " bytes " << history.HistoryBytes() << " redo " << history.RedoBytes();
        return out.str();
    }
};

// Seeded random play with undos and redos, commands sent as soon as the gates let them
// (while wood still falls) and after long pauses, walking off the board and being carried
// back, on a few shipped levels: the process goes, a new one makes the level, Continue plays
// it back, and nothing differs.
TEST_F(ResumeTest, ContinueGivesBackExactlyWhatThePlayLeft) {
    struct Case {
        int32_t level;
        uint32_t seed;
    };
    for (const Case c : {Case{3, 1}, Case{12, 2}, Case{24, 3}, Case{41, 4}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        prefs.DeleteAll();
        Relaunch();
        Open(c.level);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(ContinueShown());
        std::mt19937 random(c.seed);
        const char letters[] = "UDLRLRRLZZY";
        const double gaps[] = {0.0, 0.0, 0.03, 0.07, 0.12, 0.2, 2.0};
        for (int i = 0; i < 80 && !app.scene.game->win; ++i) {
            Send(letters[random() % (sizeof letters - 1)]);
            Run(gaps[random() % std::size(gaps)] + 1.0 / 60.0);
        }
        ASSERT_FALSE(app.scene.game->win) << "pick another seed: this play wins";
        Run(5.0);
        const std::string played = State();
        const std::string kept = prefs.GetString(PrefKey::Resume);
        ASSERT_EQ(kept.substr(0, 1 + std::to_string(c.level).size() + 1), "N" + std::to_string(c.level) + ":");
        // Some commands went in before the board had come to rest, some after.
        EXPECT_NE(kept.find_first_of("0123456789", kept.find(':')), std::string::npos) << kept;

        Relaunch();
        Open(c.level);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ContinueShown());
        EXPECT_NE(State(), played);
        Tap(&Screen().btnContinue->GetNode());
        EXPECT_FALSE(ContinueShown());
        Run(5.0);
        EXPECT_EQ(State(), played);
        EXPECT_EQ(prefs.GetString(PrefKey::Resume), kept);
        // The play goes on from there and is kept as one.
        Screen().OnUndo();
        Run(1.0);
        EXPECT_EQ(prefs.GetString(PrefKey::Resume).rfind(kept, 0), 0u);
    }
}

// A stored string that is not a kept play of this level offers nothing and the level starts
// fresh; its first command replaces it.
TEST_F(ResumeTest, JunkOrAnotherLevelsPlayIsNotOffered) {
    for (const char* stored : {"", "N5", "N5:", "X5:RR", "N:RR", "N5RR", "N5:RQ", "N05:R", "N5:R0123", "N5:R999999999",
                               "N5:R60000001", "N999999:R", "H5:RR", "N6:RR", "N5:RR\n", " N5:RR", "N-5:R"}) {
        SCOPED_TRACE(std::string("'") + stored + "'");
        prefs.DeleteAll();
        prefs.SetString(PrefKey::Resume, stored);
        Relaunch();
        Open(5);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(ContinueShown());
        EXPECT_FALSE(Screen().keeper->Offered());
        EXPECT_EQ(app.scene.undo->movementDatas.size(), 0u);
        Screen().OnRight();
        Run(1.0);
        EXPECT_EQ(prefs.GetString(PrefKey::Resume), "N5:R");
    }
    // A number held where the text should be reads as none too.
    prefs.DeleteAll();
    prefs.SetInt(PrefKey::Resume, 7);
    Relaunch();
    Open(5);
    EXPECT_FALSE(ContinueShown());
}

// The offer lasts until the first command, a reset drops what was kept, and so does a win.
TEST_F(ResumeTest, TheOfferGoesWithTheFirstCommandAndAResetOrAWinDropsThePlay) {
    prefs.SetString(PrefKey::Resume, "N5:RR");
    Open(5);
    ASSERT_TRUE(ContinueShown());
    Screen().OnLeft();
    Run(1.0);
    EXPECT_FALSE(ContinueShown());
    EXPECT_EQ(prefs.GetString(PrefKey::Resume), "N5:L");

    // Home and back: offered again, and a reset forgets it.
    Screen().OnHome();
    Run(2.0);
    StartLevel(app, false);
    Run(4.0);
    ASSERT_TRUE(ContinueShown());
    Screen().OnReset();
    Run(4.0);
    EXPECT_FALSE(ContinueShown());
    EXPECT_FALSE(prefs.HasKey(PrefKey::Resume));

    // One step right wins the small levels: nothing is left to take up.
    prefs.DeleteAll();
    Relaunch();
    prefs.SetInt(PrefKey::FirstOpen, 1);
    Build();
    StartLevel(app, false);
    Run(4.0);
    Screen().OnRight();
    Run(1.0);
    ASSERT_TRUE(app.scene.game->win);
    Run(4.0);
    EXPECT_FALSE(prefs.HasKey(PrefKey::Resume));
}

// A day's level played in between is not kept, and leaves the list level's kept play alone:
// back on that level, Continue is still offered with the same commands.
TEST_F(ResumeTest, ADaysLevelInBetweenLeavesTheKeptPlayAlone) {
    prefs.SetString(PrefKey::Resume, "N5:RR");
    Open(5);
    ASSERT_TRUE(ContinueShown());
    Screen().OnHome();
    Run(2.0);
    GameManager& game = *app.scene.game;
    game.CreateDailyLevel(*game.CurrentLevelConfig, 20823);
    Run(4.0);
    EXPECT_FALSE(ContinueShown());
    Screen().OnLeft();
    Run(1.0);
    EXPECT_EQ(prefs.GetString(PrefKey::Resume), "N5:RR");
    Screen().OnHome();
    Run(2.0);
    game.LeaveDaily();
    StartLevel(app, false);
    Run(4.0);
    EXPECT_TRUE(ContinueShown());
    EXPECT_EQ(prefs.GetString(PrefKey::Resume), "N5:RR");
}

// The game may be killed at any moment of a play. What the file holds then is always a whole
// kept play of that level, never a part of a write.
TEST(ResumeKill, AKillLeavesAWholeKeptPlayInTheFile) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "no process to fork and kill under node";
#endif
    constexpr int kRounds = 40;
    std::string pattern = (std::filesystem::temp_directory_path() / "sawdust-resume-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    const std::string dir = pattern;
    std::mt19937 rng(20270105);
    std::uniform_int_distribution<int> killAfterUs(0, 40000);
    int kept = 0;
    for (int round = 0; round < kRounds; ++round) {
        {
            platform::SqlitePreferenceStore file(dir);
            file.DeleteAll();
        }
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            close(ready[0]);
            platform::SqlitePreferenceStore file(dir);
            const LevelLists lists = LoadLevelLists(SAWDUST_ASSET_DIR "/levels");
            SingletonRegistry::ResetAll();
            engine::World world;
            file.SetInt(PrefKey::FirstOpen, 1);
            file.SetInt(PrefKey::CurrentLevel, 12);
            world.SetPrefs(&file);
            engine::UiSystem::Of(world).SetScreenSize(540, 960);
            App app = BuildApp(world, lists.normal, lists.hard,
                               {std::string(SAWDUST_ASSET_DIR) + "/screens", std::nullopt, platform::RegularFileReader()});
            StartLevel(app, false);
            for (int i = 0; i < 300; ++i) world.Tick(1.0f / 60.0f);
            const char go = 1;
            (void)!write(ready[1], &go, 1);
            pfb_Gameplay& g = *app.ui->pfb_Gameplay;
            for (;;) {
                for (void (pfb_Gameplay::*send)() : {&pfb_Gameplay::OnLeft, &pfb_Gameplay::OnRight, &pfb_Gameplay::OnUndo,
                                                     &pfb_Gameplay::OnRedo, &pfb_Gameplay::OnUndo}) {
                    (g.*send)();
                    for (int i = 0; i < 8; ++i) world.Tick(1.0f / 60.0f);
                }
            }
        }
        close(ready[1]);
        char go = 0;
        ASSERT_EQ(read(ready[0], &go, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(rng)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);

        platform::SqlitePreferenceStore file(dir);
        if (!file.HasKey(PrefKey::Resume)) continue;
        ++kept;
        const std::string text = file.GetString(PrefKey::Resume);
        const std::optional<KeptPlay> play = KeptPlay::Parse(text);
        ASSERT_TRUE(play.has_value()) << "round " << round << ": '" << text << "'";
        EXPECT_EQ(play->level, 12);
        EXPECT_FALSE(play->hard);
    }
    EXPECT_GT(kept, kRounds / 2) << "the kills hardly ever came after a command";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

} // namespace
