#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/Input.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "platform/store/LevelFiles.h"
#include "progress/PlayerData.h"
#include "ui/Focus.h"
#include "ui/UIManager.h"
#include "ui/UIBehavior.h"

namespace {

using sawdust::ScriptedApp;

class Focus : public ::testing::Test {
protected:
    void SetUp() override {
        pack = LoadLevelLists(platform::AssetDir() + "/levels");
        ASSERT_EQ(pack.error, "");
        store.SetInt(PrefKey::FirstOpen, 1);
        app = std::make_unique<ScriptedApp>(pack.normal, pack.hard, &store);
        ASSERT_EQ(app->StartError(), "");
    }
    void Play(const std::string& script) {
        const ParsedScript parsed = ParseScript(script);
        ASSERT_EQ(parsed.error, "") << script;
        std::string error;
        ASSERT_EQ(app->Run(parsed.steps, error), 0) << error;
    }
    nlohmann::json Result() const { return nlohmann::json::parse(app->ResultJson()); }
    bool Shows(const char* screen) const {
        const nlohmann::json result = Result();
        for (const auto& s : result.at("screens")) {
            if (s == screen) return true;
        }
        return false;
    }
    FocusControl& Ring() { return *FocusControl::Of(app->World()); }
    // The focused control's field on its screen ("pfb_Home/btnSettings"), or "".
    std::string FocusedName() {
        engine::Node* node = Ring().Focused();
        if (!node) return "";
        for (UIBehavior* screen : UIManager::Instance()->listPopup) {
            for (const auto& [field, control] : screen->Controls()) {
                if (control == node) return screen->GetNode().Name() + "/" + field;
            }
        }
        return "(unnamed)";
    }

    LevelLists pack;
    engine::MemoryPreferenceStore store;
    std::unique_ptr<ScriptedApp> app;
};

// Each control the ring walks to is said aloud by its name, once per walk: a screen reader
// player hears where the ring went. A mouse player's clicks say nothing.
TEST_F(Focus, EachControlTheRingWalksToIsSaidByName) {
    Play("wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/btnBack; wait 1");
    const size_t before = Result().at("announced").size();
    Play("key Tab; key Tab; key Tab");
    const nlohmann::json said = Result().at("announced");
    ASSERT_EQ(said.size(), before + 3) << said.dump();
    for (size_t i = before; i < said.size(); ++i) EXPECT_FALSE(said[i].get<std::string>().empty());
    EXPECT_NE(said[before], said[before + 1]) << said.dump();
    EXPECT_EQ(said[before + 2], FocusControl::SpokenName(*Ring().Focused())) << said.dump();
}

// The first Tab shows the ring where the walk starts, each next Tab moves it in reading
// order (the home's top row: exit, editor, shop, settings), and Enter presses what it is on.
TEST_F(Focus, TabWalksTheControlsInReadingOrderAndEnterPressesTheFocusedOne) {
    Play("wait 2");
    EXPECT_FALSE(Ring().Shown());
    Play("key Tab");
    EXPECT_EQ(FocusedName(), "pfb_Home/btnExit");
    Play("key Tab");
    EXPECT_EQ(FocusedName(), "pfb_Home/btnEditor");
    Play("key Tab");
    EXPECT_EQ(FocusedName(), "pfb_Home/btnShop");
    Play("key Tab");
    EXPECT_EQ(FocusedName(), "pfb_Home/btnSettings");
    Play("key Enter; wait 1");
    EXPECT_TRUE(Shows("pfb_Settings"));
    // Over the settings only the panel's controls are walked.
    Play("key Tab");
    EXPECT_EQ(FocusedName().rfind("pfb_Settings/", 0), 0u) << FocusedName();
    for (int i = 0; i < 12; ++i) {
        Play("key Tab");
        EXPECT_EQ(FocusedName().rfind("pfb_Settings/", 0), 0u) << FocusedName();
    }
    // A toggle flips; Escape still backs out.
    for (int i = 0; i < 20 && FocusedName() != "pfb_Settings/keyRepeat"; ++i) Play("key Tab");
    ASSERT_EQ(FocusedName(), "pfb_Settings/keyRepeat");
    Play("key Space");
    EXPECT_EQ(store.GetInt(PrefKey::KeyRepeat, -1), 1);
    Play("key Escape; wait 1");
    EXPECT_FALSE(Shows("pfb_Settings"));
}

// The pad alone gets from home into a level: the D-pad walks down the list, A starts the
// level under the ring. On the level the D-pad and the arrows move the worm, and Tab walks
// the buttons.
TEST_F(Focus, ThePadWalksTheListIntoALevelWhereItsDirectionsMoveTheWorm) {
    Play("wait 2; key PadDown");
    ASSERT_TRUE(Ring().Shown());
    // Down past the tabs into the list.
    for (int i = 0; i < 4 && FocusedName() != "(unnamed)"; ++i) Play("key PadDown");
    ASSERT_EQ(FocusedName(), "(unnamed)") << "a cell of the list";
    Play("key PadA; wait 4");
    ASSERT_TRUE(Shows("pfb_Gameplay"));
    const auto worm = Result().at("worm");
    Play("key PadRight; wait 1");
    EXPECT_NE(Result().at("worm"), worm);
    const auto moved = Result().at("worm");
    Play("key Tab; key Right; wait 1");
    EXPECT_TRUE(Ring().Shown());
    EXPECT_NE(Result().at("worm"), moved) << "the arrow still moves the worm with the ring up";
    EXPECT_EQ(FocusedName().rfind("pfb_Gameplay/", 0), 0u) << FocusedName();
}

// The ring is for keys and pads: the first tap or click takes it away.
TEST_F(Focus, ATapHidesTheRingUntilKeysWalkAgain) {
    Play("wait 2; key Tab; key Tab");
    ASSERT_TRUE(Ring().Shown());
    Play("tap pfb_Home/btnHard; wait 1");
    EXPECT_FALSE(Ring().Shown());
    Play("key Tab");
    EXPECT_TRUE(Ring().Shown());
}

// Shift+Tab walks back; the arrows go to the nearest control their way.
TEST_F(Focus, ShiftTabWalksBackAndArrowsGoTheirWay) {
    Play("wait 2; key Tab; key Tab; key Tab; key Tab");
    ASSERT_EQ(FocusedName(), "pfb_Home/btnSettings");
    engine::Input& input = app->World().GetInput();
    input.SetKey(engine::Key::Shift, true);
    Play("key Tab");
    input.SetKey(engine::Key::Shift, false);
    EXPECT_EQ(FocusedName(), "pfb_Home/btnShop");
    Play("key Left");
    EXPECT_EQ(FocusedName(), "pfb_Home/btnEditor");
    Play("key Right");
    EXPECT_EQ(FocusedName(), "pfb_Home/btnShop");
    Play("key Right");
    EXPECT_EQ(FocusedName(), "pfb_Home/btnSettings");
    // Down from the top row: the daily card and the tab below it, then the list, whose cells
    // have no field names; up again reaches the top row.
    Play("key Down");
    EXPECT_EQ(FocusedName(), "pfb_Home/btnDays");
    for (int i = 0; i < 4 && FocusedName() != "(unnamed)"; ++i) Play("key Down");
    EXPECT_EQ(FocusedName(), "(unnamed)");
    for (int i = 0; i < 5 && FocusedName() != "pfb_Home/btnShop" && FocusedName() != "pfb_Home/btnSettings"; ++i) Play("key Up");
    const std::string top = FocusedName();
    EXPECT_TRUE(top == "pfb_Home/btnShop" || top == "pfb_Home/btnSettings") << top;
}

} // namespace
