// The hint button on the real app: what a hint costs, what it tints (read back from the draw
// list), the rebuild of a bitten board, the way to the shop, the reminder's pulse, and levels
// whose mask cannot be used.
#include "ui/AppFixture.h"

#include <cmath>
#include <set>
#include <utility>

#include "board/Blocks.h"
#include "board/RawBlockManager.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "flow/Facade.h"
#include "flow/HintManager.h"
#include "flow/LevelScene.h"
#include "progress/PlayerData.h"
#include "ui/Gameplay.h"
#include "ui/Panels.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"
#include "platform/files/RegularFile.h"

using namespace apptest;

namespace {

using Cells = std::set<std::pair<int, int>>;

constexpr double kFrame = 1.0 / 60.0;

// A 5 x 5 block whose mask is false at indexes 0 and 7: cells (1, 1) and (3, 2) must go.
LevelConfig FiveByFive(int index, bool hard) {
    LevelConfig c;
    c.LevelData.hard = hard;
    c.LevelData.Level = index;
    c.LevelData.Width = 5;
    c.LevelData.Height = 5;
    c.HintMask.assign(25, true);
    c.HintMask[0] = false;
    c.HintMask[7] = false;
    for (int y = 1; y <= 5; ++y) {
        for (int x = 1; x <= 5; ++x) {
            if (!(x == 1 && y == 1) && !(x == 3 && y == 2)) c.LevelData.ListPosBluePrintBlock.push_back({x, y});
        }
    }
    c.source = "five.json";
    return c;
}

// The 2 x 1 block of the fixture, with its mask: one step right eats the left cell and wins.
std::vector<LevelConfig> Steps(int n, bool hard) {
    std::vector<LevelConfig> out = Levels(n, hard);
    for (LevelConfig& c : out) c.HintMask = {false, true};
    return out;
}

class Hints : public AppTest {
protected:
    void Start(std::vector<LevelConfig> normal, std::vector<LevelConfig> hard, bool playHard = false,
               int hintCount = 3) {
        prefs.SetInt(PrefKey::FirstOpen, 1);
        prefs.SetInt(PrefKey::HintCount, hintCount);
        if (playHard) prefs.SetInt(PrefKey::LevelOfDifficult, 1);
        world->SetPrefs(&prefs);
        engine::UiSystem::Of(*world).SetScreenSize(1080, 1920);
        app = BuildApp(*world, std::move(normal), std::move(hard), {std::string(SAWDUST_ASSET_DIR) + "/screens", std::nullopt, platform::RegularFileReader()});
        ASSERT_EQ(app.error, "");
        analytics.Clear();
        Services::Install(&analytics);
        StartLevel(app, playHard);
        created = world->UnscaledTime();
        Settle();
    }
    void TearDown() override {
        Services::Install(static_cast<IAnalytics*>(nullptr));
        AppTest::TearDown();
    }

    pfb_Gameplay& Screen() { return *app.ui->pfb_Gameplay; }
    GameManager& Game() { return *app.scene.game; }
    PlayerData& Data() { return *Facade::Data(); }
    engine::Node* HintButton() { return Screen().Control("btnHint"); }

    void Settle() {
        for (int i = 0; i < 600 && !SceneAtRest(app.scene); ++i) world->Tick(1.0f / 60.0f);
        ASSERT_TRUE(SceneAtRest(app.scene));
    }
    void Bite() {
        app.scene.worm->Move(MOVE_DIRECTION::RIGHT);
        Settle();
    }

    // The wood cells drawn with this picture (and, for the tint, this colour), found by the
    // cell whose picture sits where the item is drawn.
    Cells Drawn(const char* picture, bool tinted) {
        Cells out;
        const engine::DrawList& list = world->BuildDrawList();
        for (const engine::DrawItem& item : list.items) {
            if (item.kind != engine::DrawItem::Kind::Sprite || !item.sprite || item.sprite->name != picture) continue;
            if (tinted && !(item.color == RawBlock::kHintTint)) continue;
            const engine::Vec2 at = item.transform.Apply({0.5f, 0.5f});
            for (const RawBlock* cell : app.scene.wood->ListRaw) {
                const engine::Vec3 p = cell->visual->Position();
                if (std::abs(p.x - at.x) < 0.01f && std::abs(p.y - at.y) < 0.01f) {
                    out.insert({cell->Position.x, cell->Position.y});
                }
            }
        }
        return out;
    }
    Cells Tinted() { return Drawn("wood_fill", true); }
    Cells Hatched() { return Drawn("wood_hatch", false); }

    int Vibrations(const char* kind) {
        int n = 0;
        for (const std::string& d : Services::StandInLog().Details("PlayVibrationByType")) n += d == kind ? 1 : 0;
        return n;
    }
    bool Pulsing() { return std::abs(HintButton()->LocalScale().x - 1.0f) > 1e-4f; }
    // The moments, from `from`, at which (read a frame late: the pulse begins at rest) the hint button starts a pulse within `seconds` (its
    // second beat, which starts from rest again, belongs to the same pulse).
    std::vector<double> PulseStarts(double seconds, double from) {
        std::vector<double> out;
        bool was = Pulsing();
        const double end = world->UnscaledTime() + seconds;
        while (world->UnscaledTime() < end - 1e-9) {
            world->Tick(1.0f / 60.0f);
            const bool now = Pulsing();
            const double t = world->UnscaledTime() - from;
            if (now && !was && (out.empty() || t - out.back() > 0.5)) out.push_back(t);
            was = now;
        }
        return out;
    }

    MemoryAnalytics analytics;
    double created = 0.0;
};

TEST_F(Hints, AHintOnAnUntouchedBoardTintsAndHatchesTheMaskedCellsOnceAndPaysOnce) {
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard" : "normal");
        Relaunch();
        Start({FiveByFive(0, false), FiveByFive(1, false)}, {FiveByFive(0, true), FiveByFive(1, true)}, hard);
        if (hard) {
            Data().SetCurrentHardLevel(1);
            Game().CreateLevel(true);
            Settle();
        }
        const std::string event = hard ? "hint_on_level_hard_1" : "hint_on_level_0";
        ASSERT_TRUE(Tinted().empty());
        ASSERT_TRUE(Hatched().empty());
        Services::StandInLog().Clear();

        Tap(HintButton());
        const Cells masked{{1, 1}, {3, 2}};
        EXPECT_EQ(Tinted(), masked);
        EXPECT_EQ(Hatched(), masked);
        EXPECT_TRUE(Game().hinted);
        EXPECT_EQ(Data().HintCount(), 2);
        EXPECT_EQ(prefs.GetInt(PrefKey::HintCount, -1), 2);
        EXPECT_EQ(Screen().hintCountText->text, "2");
        EXPECT_EQ(Vibrations("MEDIUM"), 1);
        EXPECT_EQ(Services::StandInLog().Details("PlaySound"), std::vector<std::string>{"yes 1"});
        EXPECT_EQ(analytics.Count(event), 1);
        EXPECT_EQ(engine::Log::Count(event), 1);

        // A second press takes nothing and says nothing.
        Tap(HintButton());
        Run(1.0);
        EXPECT_EQ(Data().HintCount(), 2);
        EXPECT_EQ(Vibrations("MEDIUM"), 1);
        EXPECT_EQ(analytics.Count(event), 1);

        // An eaten cell takes its marks with it; the other keeps them.
        Bite();
        EXPECT_EQ(Tinted(), (Cells{{3, 2}}));
        EXPECT_EQ(Hatched(), (Cells{{3, 2}}));
        // The next creation brings the cells back plain and the button back to work.
        Game().CreateLevel(hard);
        EXPECT_TRUE(Tinted().empty());
        EXPECT_TRUE(Hatched().empty());
        EXPECT_FALSE(Game().hinted);
    }
}

TEST_F(Hints, AHintOnABittenBoardRebuildsTheLevelAndTintsTheFreshBoard) {
    Start({FiveByFive(0, false)}, {FiveByFive(0, true)});
    Bite();
    ASSERT_FALSE(app.scene.wood->ListRaw[0]->IsAvailable);
    ASSERT_FALSE(app.scene.undo->movementDatas.empty());
    ASSERT_EQ(analytics.Count("start_level_0"), 1);

    Tap(HintButton());
    // Built again from scratch: the worm back at its start, nothing to undo, a new start.
    EXPECT_TRUE(app.scene.wood->ListRaw[0]->IsAvailable);
    EXPECT_EQ(app.scene.worm->WP_Head->PosInMap, LevelLayout::kHeadStart);
    EXPECT_TRUE(app.scene.undo->movementDatas.empty());
    EXPECT_EQ(analytics.Count("start_level_0"), 2);
    EXPECT_TRUE(Game().creating);
    EXPECT_EQ(Tinted(), (Cells{{1, 1}, {3, 2}}));
    EXPECT_EQ(Hatched(), (Cells{{1, 1}, {3, 2}}));
    EXPECT_EQ(Data().HintCount(), 2);
    EXPECT_EQ(analytics.Count("hint_on_level_0"), 1);
    // The rebuild was a creation: once it is over, the button takes another hint.
    EXPECT_FALSE(Game().hinted);
    Settle();
    Tap(HintButton());
    EXPECT_EQ(Data().HintCount(), 1);
    EXPECT_TRUE(Game().hinted);
    EXPECT_EQ(analytics.Count("start_level_0"), 2);
}

TEST_F(Hints, WithNoHintsLeftTheButtonWarnsAndOpensTheShopATenthOfASecondLater) {
    for (const int count : {0, -2}) {
        SCOPED_TRACE(count);
        Relaunch();
        Start(Steps(2, false), Steps(1, true), false, count);
        pfb_Shop& shop = *app.ui->pfb_Shop;
        Services::StandInLog().Clear();

        Screen().OnHint();
        EXPECT_EQ(Vibrations("WARNING"), 1);
        Run(0.09);
        EXPECT_FALSE(shop.IsVisible());
        Run(0.02);
        EXPECT_TRUE(shop.IsVisible());
        EXPECT_EQ(Data().HintCount(), count);
        EXPECT_FALSE(Game().hinted);
        EXPECT_TRUE(Tinted().empty());
        EXPECT_EQ(Vibrations("MEDIUM"), 0);
        EXPECT_EQ(analytics.Count("hint_on_level_0"), 0);
    }
}

TEST_F(Hints, TheReminderPulsesAtSixtySecondsThenEveryFiveUntilTheLevelIsWon) {
    Start(Steps(2, false), Steps(1, true));
    const std::vector<double> starts = PulseStarts(71.0 - (world->UnscaledTime() - created), created);
    ASSERT_EQ(starts.size(), 3u);
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], 60.0 + 5.0 * static_cast<double>(i) + kFrame, kFrame);

    // One pulse: in and out twice, a tenth of a second each, linearly.
    Game().CreateLevel(false);
    created = world->UnscaledTime();
    const std::pair<double, float> shape[] = {{59.9, 1.0f},  {60.05, 0.925f}, {60.1, 0.85f}, {60.15, 0.925f},
                                              {60.2, 1.0f},  {60.3, 0.85f},   {60.4, 1.0f},  {62.0, 1.0f}};
    for (const auto& [at, scale] : shape) {
        Run(created + at - world->UnscaledTime());
        EXPECT_NEAR(HintButton()->LocalScale().x, scale, 1e-3) << at;
    }

    // A win stops it for good; the next level starts the wait again from its creation.
    app.scene.worm->Move(MOVE_DIRECTION::RIGHT);
    Run(0.5);
    ASSERT_TRUE(Game().win);
    EXPECT_TRUE(PulseStarts(70.0, created).empty());
    Game().CreateLevel(false);
    created = world->UnscaledTime();
    const std::vector<double> next = PulseStarts(61.0, created);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NEAR(next[0], 60.0 + kFrame, kFrame);
}

TEST_F(Hints, AHintAndTheWayHomeStopTheReminderToo) {
    struct Case {
        const char* what;
        void (*act)(pfb_Gameplay&);
    };
    const Case cases[] = {{"hint", [](pfb_Gameplay& s) { s.OnHint(); }}, {"home", [](pfb_Gameplay& s) { s.OnHome(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relaunch();
        Start({FiveByFive(0, false)}, Steps(1, true));
        Bite(); // so the hint rebuilds, which restarts the reminder before the hint stops it
        c.act(Screen());
        EXPECT_TRUE(PulseStarts(80.0, created).empty());
    }
}

TEST_F(Hints, ALevelWithoutAFittingMaskGetsNoHintAndCostsNothing) {
    struct Case {
        const char* what;
        std::vector<bool> mask;
        bool dropFromList; // the manager holds no entry at all for the level
        const char* log;
    };
    const Case cases[] = {
        {"missing", {}, false, "Hint: normal level 0 (five.json) has no hint mask, so no hint is given"},
        {"short", std::vector<bool>(24, false), false,
         "Hint: normal level 0 (five.json) has a hint mask of 24 entries for 25 cells, so no hint is given"},
        {"long", std::vector<bool>(30, false), false,
         "Hint: normal level 0 (five.json) has a hint mask of 30 entries for 25 cells, so no hint is given"},
        {"not listed", {}, true, "Hint: normal level 0 (five.json) has no hint mask, so no hint is given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relaunch();
        Start({FiveByFive(0, false)}, Steps(1, true));
        HintManager& hints = *app.scene.hints;
        if (c.dropFromList) {
            hints.hintDatas.clear();
        } else {
            hints.hintDatas[0].isAvailable = c.mask;
        }
        Bite();
        const size_t undo = app.scene.undo->movementDatas.size();
        engine::Log::Clear();
        Services::StandInLog().Clear();

        Tap(HintButton());
        EXPECT_EQ(Data().HintCount(), 3);
        EXPECT_FALSE(Game().hinted);
        EXPECT_FALSE(Game().creating);
        EXPECT_FALSE(app.scene.wood->ListRaw[0]->IsAvailable); // not rebuilt
        EXPECT_EQ(app.scene.undo->movementDatas.size(), undo);
        EXPECT_EQ(analytics.Count("start_level_0"), 1);
        EXPECT_TRUE(Tinted().empty());
        EXPECT_TRUE(Hatched().empty());
        EXPECT_EQ(Services::StandInLog().Count("PlayVibrationByType"), 0);
        EXPECT_EQ(Services::StandInLog().Count("PlaySound"), 0);
        EXPECT_EQ(engine::Log::Count(c.log), 1);
        EXPECT_EQ(engine::Log::Entries().size(), 1u);
        EXPECT_FALSE(hints.SetUpHint());
    }
}

} // namespace
