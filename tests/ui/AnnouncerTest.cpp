// What the announcer says for a player who cannot see the board: the level as it starts, one
// sentence for each command once it has come to rest, and the win with its count.
#include <string>
#include <vector>

#include "ui/Announcer.h"
#include "ui/AppFixture.h"
#include "ui/Gameplay.h"
#include "worm/WormController.h"

using namespace apptest;

namespace {

// Hears what reaches the page, as the live region would.
class Heard final : public IAnnouncerOutput {
public:
    void Say(const std::string& text) override { said.push_back(text); }
    std::vector<std::string> said;
};

struct Board {
    int width;
    int height;
    std::vector<GridPos> blueprint;
    int32_t best = -1;
};

enum class Do { Up, Down, Left, Right, Undo, Redo };

class Announcing : public AppTest {
protected:
    // A returning player on `board` (every level of both lists is it), at rest on level
    // `level` of the normal list.
    void Play(const Board& board, int32_t level = 0) {
        auto make = [&](bool hard) {
            std::vector<LevelConfig> levels = Levels(3, hard);
            for (LevelConfig& c : levels) {
                c.LevelData.Width = board.width;
                c.LevelData.Height = board.height;
                c.LevelData.ListPosBluePrintBlock = board.blueprint;
                c.SolutionLength = board.best;
            }
            return levels;
        };
        prefs.SetInt(PrefKey::FirstOpen, 1);
        prefs.SetInt(PrefKey::CurrentLevel, level);
        world->SetPrefs(&prefs);
        engine::UiSystem::Of(*world).SetScreenSize(1080, 1920);
        app = BuildApp(*world, make(false), make(true),
                       {std::string(SAWDUST_ASSET_DIR) + "/screens", std::nullopt, platform::RegularFileReader()});
        ASSERT_EQ(app.error, "");
        ASSERT_NE(app.announcer, nullptr);
        app.announcer->SetOutput(&heard);
        StartLevel(app, false);
        Run(4.0);
    }
    void Send(Do what) {
        pfb_Gameplay& g = *app.ui->pfb_Gameplay;
        switch (what) {
        case Do::Up: g.OnUp(); break;
        case Do::Down: g.OnDown(); break;
        case Do::Left: g.OnLeft(); break;
        case Do::Right: g.OnRight(); break;
        case Do::Undo: g.OnUndo(); break;
        case Do::Redo: g.OnRedo(); break;
        }
        Run(3.0); // long enough for a fall from the top and the hand's round trip
    }
    Heard heard;
};

struct Case {
    const char* name;
    Board board;
    std::vector<Do> commands;
    std::string last; // what the last command was announced as
};

TEST_F(Announcing, EachCommandIsOneSentenceOnceItHasComeToRest) {
    const Board plank{4, 1, {{4, 1}}};
    const Board column{1, 3, {{1, 1}}};
    const Board stack{1, 2, {{1, 1}}};
    const std::vector<Case> cases = {
        {"eat", plank, {Do::Right}, "ate wood"},
        {"step", plank, {Do::Up}, "moved up"},
        {"turn", plank, {Do::Left}, "turned around"},
        {"blocked by the floor", plank, {Do::Down}, "blocked"},
        {"body ahead", plank, {Do::Up, Do::Down}, "blocked"},
        // Up the column's side, then right along its top and off it: the worm is caught by
        // the column's top after one cell, and the next step drops it to the floor.
        {"fall one cell", column, {Do::Up, Do::Up, Do::Up, Do::Right, Do::Right, Do::Right, Do::Right},
         "moved right and fell one cell"},
        {"fall two cells", column, {Do::Up, Do::Up, Do::Up, Do::Right, Do::Right, Do::Right, Do::Right, Do::Right},
         "moved right and fell two cells"},
        {"wood falls", stack, {Do::Right, Do::Right, Do::Right, Do::Right}, "moved right, wood fell and won in 4 moves"},
        {"fetch-back", plank, {Do::Left, Do::Left, Do::Left, Do::Left, Do::Left},
         "moved left and the worm fell off and was carried back"},
        {"undo", plank, {Do::Right, Do::Undo}, "undone"},
        {"nothing to undo", plank, {Do::Undo}, "nothing to undo"},
        {"redo", plank, {Do::Right, Do::Right, Do::Undo, Do::Redo}, "redone"},
        {"win without a best", {2, 1, {{2, 1}}}, {Do::Right}, "ate wood and won in 1 move"},
        {"win with a best", {2, 1, {{2, 1}}, 1}, {Do::Left, Do::Right, Do::Right}, "ate wood and won in 3 moves, best 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Relaunch();
        heard.said.clear();
        Play(c.board);
        ASSERT_EQ(heard.said, std::vector<std::string>{"Level 0"});
        for (size_t i = 0; i < c.commands.size(); ++i) {
            Send(c.commands[i]);
            // Exactly one sentence a command, whatever it set going.
            ASSERT_EQ(heard.said.size(), i + 2) << "after command " << i << ", last said: " << heard.said.back();
        }
        EXPECT_EQ(heard.said.back(), c.last) << testing::PrintToString(heard.said);
        EXPECT_EQ(app.announcer->Last(), c.last);
        EXPECT_EQ(app.announcer->Said(), heard.said);
    }
}

// Wood may still fall when the worm takes its next command. That short window is hard to hit
// from the pad, so the rules' side is played to the announcer as the worm would.
TEST_F(Announcing, ACommandTakenBeforeTheLastHasComeToRestSaysTheLastOneFirst) {
    Play({4, 1, {{4, 1}}});
    const sawdust::rules::Level& level = app.scene.game->CurrentLevelConfig->LevelData.Rules();
    const sawdust::rules::Play falling = sawdust::rules::Play::NewLevel(level); // work still due
    const sawdust::rules::Play resting(level, sawdust::rules::State{});
    ASSERT_FALSE(falling.AtRest());
    ASSERT_TRUE(resting.AtRest());
    Announcer& a = *app.announcer;
    a.OnCommand(IRulesWatcher::Sent::Move, sawdust::rules::Reply::Stepped);
    a.OnRulesEvent({0, sawdust::rules::EventKind::GroupStep, 0});
    a.OnShown(falling);
    EXPECT_EQ(heard.said.size(), 1u); // not yet at rest: nothing said
    a.OnCommand(IRulesWatcher::Sent::Undo, sawdust::rules::Reply::Undone);
    EXPECT_EQ(heard.said.back(), "moved right and wood fell");
    a.OnShown(resting);
    EXPECT_EQ(heard.said, (std::vector<std::string>{"Level 0", "moved right and wood fell", "undone"}));
}

TEST_F(Announcing, TheLevelIsCountedAsItsCaptionCountsIt) {
    Play({4, 1, {{4, 1}}}, 2);
    EXPECT_EQ(heard.said, std::vector<std::string>{"Level 2"});
    StartLevel(app, true);
    Run(4.0);
    EXPECT_EQ(heard.said.back(), "Hard level 0");
    // A command refused at a closed gate (the won level) says nothing.
    const size_t before = heard.said.size();
    app.scene.game->win = true;
    app.scene.worm->Move(MOVE_DIRECTION::RIGHT);
    Run(1.0);
    EXPECT_EQ(heard.said.size(), before);
}

TEST_F(Announcing, AFocusedControlIsSaidAtOnceAndKept) {
    Play({4, 1, {{4, 1}}});
    app.announcer->AnnounceFocus("Undo");
    EXPECT_EQ(heard.said.back(), "Undo");
    EXPECT_EQ(app.announcer->Said(), (std::vector<std::string>{"Level 0", "Undo"}));
}

} // namespace
