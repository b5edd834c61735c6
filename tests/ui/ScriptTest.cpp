#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PreferenceStore.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "progress/PlayerData.h"
#include "ui/Script.h"
#include "ui/Swipe.h"
#include "platform/store/LevelFiles.h"

namespace {

using Kind = ScriptStep::Kind;

TEST(ScriptParse, ReadsEveryKindOfStep) {
    // The word "tap" has three forms, told apart by what follows: a slash names a control, "list"
    // a level, a comma a point. The mixed case and stray spaces are deliberate: "Left", "space"
    // and "q" must be accepted, and spaces around a step dropped.
    const ParsedScript s = ParseScript(
        "  tap pfb_Home/btnSettings; tap list 12;tap 540,960.5 ; swipe Left; key space; key F11; key q; "
        "moves RRUZ; wait 0.25; scroll list 7");
    ASSERT_EQ(s.error, "");
    // Must be an ASSERT: the lines below index up to 9, which a shorter list would not survive.
    ASSERT_EQ(s.steps.size(), 10u);
    EXPECT_EQ(s.steps[0].kind, Kind::TapControl);
    EXPECT_EQ(s.steps[0].screen, "pfb_Home");
    EXPECT_EQ(s.steps[0].field, "btnSettings");
    EXPECT_EQ(s.steps[1].kind, Kind::TapList);
    EXPECT_EQ(s.steps[1].level, 12);
    EXPECT_EQ(s.steps[2].kind, Kind::TapPoint);
    EXPECT_EQ(s.steps[2].point, (engine::Vec2{540.0f, 960.5f}));
    EXPECT_EQ(s.steps[3].kind, Kind::Swipe);
    EXPECT_EQ(s.steps[3].direction, MOVE_DIRECTION::LEFT);
    EXPECT_EQ(s.steps[4].key, engine::Key::Space);
    EXPECT_EQ(s.steps[5].key, engine::Key::F11);
    EXPECT_EQ(s.steps[6].key, engine::Key::Q);
    EXPECT_EQ(s.steps[7].moves, "RRUZ");
    EXPECT_DOUBLE_EQ(s.steps[8].seconds, 0.25);
    // Positions count from one, so index 8 is step 9.
    EXPECT_EQ(s.steps[8].position, 9);
    EXPECT_EQ(s.steps[8].text, "wait 0.25");
    EXPECT_EQ(s.steps[9].kind, Kind::ScrollList);
    EXPECT_EQ(s.steps[9].level, 7);
}

TEST(ScriptParse, NamesTheFirstBadStepAndItsPlace) {
    struct Case {
        const char* script;
        const char* expected; // the start of the message
    };
    const std::vector<Case> cases = {
        {"tap pfb_Home/btnSettings; jump 3", "step 2 'jump 3': unknown step 'jump'"},
        {"wait 1;; tap pfb_Home", "step 2 'tap pfb_Home': tap wants SCREEN/FIELD"},
        {"tap pfb_Home/", "step 1 'tap pfb_Home/': tap wants SCREEN/FIELD"},
        {"tap list -1", "step 1 'tap list -1': tap list wants a level number"},
        {"tap list", "step 1 'tap list': tap list wants a level number"},
        {"scroll up", "step 1 'scroll up': scroll wants list N"},
        {"tap 10,x", "step 1 'tap 10,x': tap X,Y wants"},
        {"swipe sideways", "step 1 'swipe sideways': swipe wants left, right, up or down"},
        {"key Meta", "step 1 'key Meta': key wants a key name"},
        {"key F13", "step 1 'key F13': key wants a key name"},
        {"moves RRx", "step 1 'moves RRx': moves takes the letters U, D, L, R, Z and Y, not 'x'"},
        {"moves", "step 1 'moves': moves wants the letters"},
        {"wait -1", "step 1 'wait -1': wait wants seconds"},
        {"wait 1e3", "step 1 'wait 1e3': wait wants seconds"},
        {"wait 3601", "step 1 'wait 3601': wait wants seconds"},
        {" ; ;", "the script has no steps"},
    };
    for (const Case& c : cases) {
        const ParsedScript s = ParseScript(c.script);
        EXPECT_TRUE(s.steps.empty()) << c.script;
        EXPECT_EQ(s.error.rfind(c.expected, 0), 0u) << c.script << "\n  gave: " << s.error;
    }
}

// A phone-sized window: the shorter side is 1080 pixels, so a swipe needs 86.4 of them.
class SwipeDetectorTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so a window size set in one test does not reach
    // the next.
    SwipeDetectorTest() { detector.SetWindowSize({1080.0f, 1920.0f}); }
    SwipeDetector detector;
};

TEST_F(SwipeDetectorTest, FiresOnceWhenTheDistanceIsCrossedAndNotAgainUntilTheLift) {
    detector.Press({500, 900}, 0.0, true);
    EXPECT_FALSE(detector.Move({560, 905}, 0.05).has_value()); // 60 px: not yet
    EXPECT_EQ(detector.Move({600, 910}, 0.10), MOVE_DIRECTION::RIGHT);
    EXPECT_FALSE(detector.Move({900, 910}, 0.15).has_value()); // still the same stroke
    // 200 pixels left of the start and still quick, so only the swipe already fired keeps this one
    // silent.
    EXPECT_FALSE(detector.Move({300, 910}, 0.20).has_value()); // even back the other way
    detector.Release();
    detector.Press({500, 900}, 1.0, true);
    EXPECT_EQ(detector.Move({500, 800}, 1.1), MOVE_DIRECTION::DOWN); // y grows upward
}

TEST_F(SwipeDetectorTest, DirectionDistanceTimeAndAxisRules) {
    struct Case {
        const char* name;
        engine::Vec2 to;
        double at;
        std::optional<MOVE_DIRECTION> expected;
    };
    const engine::Vec2 from{500, 900};
    // The limits, in numbers: 87 pixels pass 86.4 and 86 do not. With 100 across, 66 up passes
    // because 1.5 x 66 = 99, while 80 up would need 120.
    const std::vector<Case> cases = {
        {"left", {400, 900}, 0.1, MOVE_DIRECTION::LEFT},
        {"up", {500, 1000}, 0.1, MOVE_DIRECTION::UP},
        {"just long enough", {587, 900}, 0.1, MOVE_DIRECTION::RIGHT},
        {"just too short", {586, 900}, 0.1, std::nullopt},
        {"too slow", {700, 900}, 0.61, std::nullopt},
        {"diagonal", {600, 980}, 0.1, std::nullopt},
        {"one and a half times the other axis", {600, 966}, 0.1, MOVE_DIRECTION::RIGHT},
    };
    for (const Case& c : cases) {
        detector.Press(from, 0.0, true);
        EXPECT_EQ(detector.Move(c.to, c.at), c.expected) << c.name;
        detector.Release();
    }
}

TEST_F(SwipeDetectorTest, AStrokeThatIsNotOursOrGrewSlowNeverFires) {
    detector.Press({500, 900}, 0.0, false); // began on a control
    EXPECT_FALSE(detector.Move({800, 900}, 0.1).has_value());
    detector.Release();

    detector.Press({500, 900}, 0.0, true);
    EXPECT_FALSE(detector.Move({520, 900}, 0.7).has_value()); // past the time: given up
    EXPECT_FALSE(detector.Move({800, 900}, 0.75).has_value());
    detector.Release();

    detector.Press({500, 900}, 0.0, true);
    // A bad angle, unlike lost time, does not end the stroke. Here 1.5 x 60 = 90 is more than the
    // 80 across; at 150 across the same 90 is beaten and the swipe fires.
    EXPECT_FALSE(detector.Move({580, 960}, 0.1).has_value()); // diagonal so far
    EXPECT_EQ(detector.Move({650, 960}, 0.2), MOVE_DIRECTION::RIGHT); // then straightened
}

TEST_F(SwipeDetectorTest, TheDistanceFollowsTheShorterSide) {
    detector.SetWindowSize({900.0f, 500.0f}); // landscape: 8% of 500 is 40 pixels
    detector.Press({450, 250}, 0.0, true);
    // 41 pixels down is just over the 40 needed. Measured by the longer side the limit would be
    // 72, and nothing would fire.
    EXPECT_EQ(detector.Move({450, 209}, 0.1), MOVE_DIRECTION::DOWN);
}

// `tap list N` on the shipped list, for a level far enough down to need several drags: as the
// first step (the list is still growing in after start-up, scaled down to nothing at first),
// and for a new player once the welcome panel, which shades the list and takes its taps, is
// skipped.
TEST(ScriptList, TapListReachesTheLevelFromStartUpAndAroundTheWelcomePanel) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    struct Case {
        bool returning; // been through the tutorial: no welcome panel
        int width, height;
        const char* script;
        int level;
    };
    const std::vector<Case> cases = {
        {true, 1080, 1920, "tap list 44", 44},
        {true, 1280, 720, "tap list 44", 44},
        {true, 900, 500, "scroll list 30; tap list 31", 31},
        // A new player's welcome takes the list's taps until its Skip.
        {false, 1280, 720, "wait 2; tap pfb_TutorialPanel/btnWelcomeSkip; tap list 44", 44},
        {false, 540, 960, "tap pfb_TutorialPanel/btnWelcomeSkip; tap list 44", 44},
        {false, 1280, 720, "wait 2; tap pfb_TutorialPanel/btnWelcomeSkip; tap list 3", 3},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.returning ? "returning" : "new") + " player, " +
                                  std::to_string(c.width) + "x" + std::to_string(c.height) + ": " + c.script;
        engine::MemoryPreferenceStore store;
        if (c.returning) store.SetInt(PrefKey::FirstOpen, 1);
        sawdust::ScriptedApp app(pack.normal, pack.hard, &store, c.width, c.height);
        ASSERT_EQ(app.StartError(), "");
        const ParsedScript parsed = ParseScript(std::string(c.script) + "; wait 3");
        ASSERT_EQ(parsed.error, "");
        std::string error;
        EXPECT_EQ(app.Run(parsed.steps, error), 0) << label << "\n  " << error;
        const std::string state = app.ResultJson();
        EXPECT_NE(state.find("\"screens\":[\"pfb_Gameplay\"],\"lists\":{\"normal\":" + std::to_string(c.level) + ","),
                  std::string::npos)
            << label << "\n  " << state;
    }
}

// The list's end at every window shape the tour takes: the last cell comes into view for a
// returning player and for a new one once the welcome is skipped (a scroll is done once the
// cell is in view); under the welcome a tap says it cannot reach the list instead of dragging.
TEST(ScriptList, ScrollingToTheListsEndWorksAtEveryShape) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    ASSERT_EQ(pack.normal.size(), 60u);
    const std::pair<int, int> shapes[] = {{360, 640}, {360, 780}, {540, 960}, {1080, 1920},
                                          {1080, 2340}, {900, 500}, {800, 600}, {1280, 720}};
    for (const auto& [width, height] : shapes) {
        for (const bool returning : {true, false}) {
            const std::string label = std::string(returning ? "returning" : "new") + " player, " +
                                      std::to_string(width) + "x" + std::to_string(height);
            engine::MemoryPreferenceStore store;
            if (returning) store.SetInt(PrefKey::FirstOpen, 1);
            sawdust::ScriptedApp app(pack.normal, pack.hard, &store, width, height);
            ASSERT_EQ(app.StartError(), "");
            std::string error;
            const std::string script = std::string(returning ? "" : "tap pfb_TutorialPanel/btnWelcomeSkip; ") + "scroll list 59; wait 1";
            EXPECT_EQ(app.Run(ParseScript(script).steps, error), 0) << label << "\n  " << error;
        }
    }
    engine::MemoryPreferenceStore store;
    sawdust::ScriptedApp app(pack.normal, pack.hard, &store, 540, 960);
    ASSERT_EQ(app.StartError(), "");
    std::string error;
    EXPECT_EQ(app.Run(ParseScript("tap list 59").steps, error), 1) << error;
    // Under the welcome the whole list is shaded and takes no taps: the tap says so.
    EXPECT_NE(error.find("waiting for the level list to be uncovered"), std::string::npos) << error;
}

// At rest, on the home screen and in a level, the app asks for no frame before the next
// second: a window showing it sleeps until input or the next due work.
TEST(ScriptApp, AtRestNothingAsksForAFrameWithinASecond) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    for (const char* script : {"wait 8", "tap list 3; wait 8"}) {
        engine::MemoryPreferenceStore store;
        store.SetInt(PrefKey::FirstOpen, 1);
        sawdust::ScriptedApp app(pack.normal, pack.hard, &store, 540, 960);
        ASSERT_EQ(app.StartError(), "");
        std::string error;
        ASSERT_EQ(app.Run(ParseScript(script).steps, error), 0) << script << "\n  " << error;
        EXPECT_GE(app.World().SecondsUntilWork(), 1.0) << script;
    }
}

} // namespace

