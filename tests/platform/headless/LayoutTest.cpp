#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "board/LevelCode.h"
#include "board/LevelData.h"
#include "platform/headless/AppRun.h"
#include "platform/store/AssetDir.h"
#include "platform/store/LevelFiles.h"
#include "progress/MyLevels.h"
#include "progress/PlayerData.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/PanelRoom.h"
#include "ui/PlayRoom.h"
#include "ui/SafeArea.h"
#include "ui/UIBehavior.h"
#include "ui/UIManager.h"

namespace {

using sawdust::ScriptedApp;

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    static Box Of(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()}; }
    bool Inside(const Box& o) const { return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h; }
    bool Overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    bool Same(const Box& o) const { return std::fabs(x - o.x) <= 1 && std::fabs(y - o.y) <= 1 && std::fabs(w - o.w) <= 1 && std::fabs(h - o.h) <= 1; }
};

std::string Text(const Box& b) {
    return "[" + std::to_string(b.x) + ", " + std::to_string(b.y) + ", " + std::to_string(b.w) + ", " + std::to_string(b.h) + "]";
}

struct Shape {
    int w, h;
    bool phone; // phones want 44-point targets, desktops 32
};

// The tour's shapes and a few more: narrow and tall, square, a phone on its side, a large desktop.
constexpr std::array kShapes{
    Shape{360, 640, true},    Shape{360, 780, true},     Shape{390, 844, true},    Shape{412, 915, true},
    Shape{844, 390, true},    Shape{1080, 1920, false},  Shape{1080, 2340, false}, Shape{900, 500, false},
    Shape{800, 600, false},   Shape{1280, 720, false},   Shape{300, 900, false},   Shape{1000, 1000, false},
    Shape{2560, 1440, false},
};

// The tallest, the widest and the largest level of a list (their places in it).
std::set<int> Extremes(const std::vector<LevelConfig>& list) {
    int tallest = 0, widest = 0, largest = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const LevelData& d = list[i].LevelData;
        const LevelData& t = list[static_cast<size_t>(tallest)].LevelData;
        const LevelData& w = list[static_cast<size_t>(widest)].LevelData;
        const LevelData& l = list[static_cast<size_t>(largest)].LevelData;
        if (d.Height > t.Height) tallest = static_cast<int>(i);
        if (d.Width > w.Width) widest = static_cast<int>(i);
        if (d.Width * d.Height > l.Width * l.Height) largest = static_cast<int>(i);
    }
    return {tallest, widest, largest};
}

// Each check below runs at every text size the player can choose.
class LayoutAtTextSize : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutAtTextSize, ::testing::ValuesIn(kTextSizes),
                         [](const ::testing::TestParamInfo<int>& size) { return "Percent" + std::to_string(size.param); });

// Every level that stretches the board one way, at every shape: the play area and the worm are
// in the window and under no control and not under the banner; the controls are in the
// window, apart, and large enough for a finger (a mouse on the desktop shapes).
TEST_P(LayoutAtTextSize, TheBoardFitsClearOfTheControlsAndTheControlsAreLargeEnoughAtEveryShape) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    struct Pick {
        bool hard;
        int level;
        bool tutorial = false; // a new player's first level, the walk through and its skip over it
    };
    std::vector<Pick> picks{{false, 0, true}};
    for (int level : Extremes(pack.normal)) picks.push_back({false, level});
    for (int level : Extremes(pack.hard)) picks.push_back({true, level});

    for (const bool leftHanded : {false, true}) {
    for (const Shape& shape : kShapes) {
        for (const Pick& pick : picks) {
            const std::string where = std::to_string(shape.w) + "x" + std::to_string(shape.h) + (pick.hard ? " hard " : " normal ") +
                                      std::to_string(pick.level) + (pick.tutorial ? " in the walk through" : "") +
                                      (leftHanded ? " left-handed" : "");
            SCOPED_TRACE(where);
            engine::MemoryPreferenceStore store;
            store.SetInt(PrefKey::TextSize, GetParam());
            if (!pick.tutorial) store.SetInt(PrefKey::FirstOpen, 1);
            if (leftHanded) store.SetInt(PrefKey::LeftHanded, 1);
            ScriptedApp app(pack.normal, pack.hard, &store, shape.w, shape.h);
            ASSERT_EQ(app.StartError(), "");
            const std::string script = pick.tutorial ? std::string("wait 1; tap pfb_TutorialPanel/button1; wait 4.3")
                                                     : std::string("wait 2; ") + (pick.hard ? "tap pfb_Home/btnHard; wait 1; " : "") +
                                                           "tap list " + std::to_string(pick.level) + "; wait 4";
            const ParsedScript parsed = ParseScript(script);
            ASSERT_EQ(parsed.error, "");
            std::string error;
            if (app.Run(parsed.steps, error) != 0) {
                ADD_FAILURE() << error; // the other shapes still say how they look
                continue;
            }

            const nlohmann::json layout = nlohmann::json::parse(app.ResultJson()).at("layout");
            const Box window = Box::Of(layout.at("window"));
            EXPECT_EQ(window.w, static_cast<float>(shape.w));
            EXPECT_EQ(window.h, static_cast<float>(shape.h));
            ASSERT_TRUE(layout.contains("play") && layout.contains("worm") && layout.contains("board")) << layout.dump();
            const Box play = Box::Of(layout["play"]), worm = Box::Of(layout["worm"]), board = Box::Of(layout["board"]);

            std::vector<std::pair<std::string, Box>> controls;
            for (const auto& [name, rect] : layout.at("controls").items()) controls.emplace_back(name, Box::Of(rect));
            ASSERT_GE(controls.size(), 10u) << "the pad, undo, reset and the top buttons";
            std::vector<std::pair<std::string, Box>> covers = controls;
            if (layout.contains("banner")) covers.emplace_back("the banner", Box::Of(layout["banner"]));

            EXPECT_TRUE(board.Inside(play)) << Text(board) << " in " << Text(play);
            for (const auto& [name, box] : {std::pair{"play area", play}, std::pair{"worm", worm}}) {
                EXPECT_TRUE(box.Inside(window)) << name << " " << Text(box);
                for (const auto& [other, cover] : covers) {
                    EXPECT_FALSE(box.Overlaps(cover)) << name << " " << Text(box) << " under " << other << " " << Text(cover);
                }
            }
            const float least = shape.phone ? 44.0f : 32.0f;
            for (size_t i = 0; i < controls.size(); ++i) {
                const auto& [name, box] = controls[i];
                EXPECT_TRUE(box.Inside(window)) << name << " " << Text(box);
                EXPECT_GE(box.w, least) << name;
                EXPECT_GE(box.h, least) << name;
                for (size_t j = i + 1; j < controls.size(); ++j) {
                    // The walk through's step buttons stand exactly on the controls they teach.
                    if (box.Same(controls[j].second)) continue;
                    EXPECT_FALSE(box.Overlaps(controls[j].second)) << name << " over " << controls[j].first;
                }
            }
            // The pad is on the side of the hand that plays, the undo group on the other.
            if (!pick.tutorial) {
                const auto centre = [&](const char* name) {
                    const Box b = Box::Of(layout.at("controls").at(name));
                    return b.x + b.w / 2.0f;
                };
                const float pad = (centre("pfb_Gameplay/btnLeft") + centre("pfb_Gameplay/btnRight")) / 2.0f;
                EXPECT_EQ(pad < window.w / 2.0f, leftHanded) << "the pad at " << pad;
                // Held sideways both groups share the board's free side.
                if (shape.h > shape.w) {
                    EXPECT_EQ(centre("pfb_Gameplay/btnUndo") > window.w / 2.0f, leftHanded);
                }
            }
        }
    }
    }
}

// The other screens at every shape: the controls of the screen on top are in the window,
// apart, and large enough.
TEST_P(LayoutAtTextSize, EveryScreensControlsFitTheWindowApartAndLargeEnough) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    struct Screen {
        const char* name;   // whose controls are checked
        const char* script; // how it is reached
        bool newPlayer = false;
        int levelsPassed = 0; // more than twenty: Next asks to rate the game
        int myLevels = 0;     // levels kept in My levels
    };
    const std::array screens{
        Screen{"pfb_TutorialPanel", "wait 2", true},
        Screen{"pfb_TutorialPanel", "wait 1; tap pfb_TutorialPanel/button1; wait 4.3", true},
        Screen{"pfb_TutorialPanel", "wait 1; tap pfb_TutorialPanel/button1; wait 4.3; tap pfb_TutorialPanel/button2; wait 0.7; "
                                    "tap pfb_TutorialPanel/button3; wait 0.7",
               true},
        Screen{"pfb_Home", "wait 2"},
        Screen{"pfb_Home", "wait 2; tap pfb_Home/btnHard; wait 1"},
        Screen{"pfb_Settings", "wait 2; tap pfb_Home/btnSettings; wait 1"},
        Screen{"pfb_Access", "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/btnAccess; wait 1"},
        Screen{"pfb_Transfer", "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/importProgress; wait 1"},
        Screen{"pfb_Controls", "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/btnAccess; wait 1; "
                               "tap pfb_Access/btnControls; wait 1"},
        Screen{"pfb_Shop", "wait 2; tap pfb_Home/btnShop; wait 1"},
        Screen{"pfb_Result", "wait 2; tap list 0; moves RRR; wait 4"},
        Screen{"pfb_Settings", "wait 2; tap list 0; wait 4; tap pfb_Gameplay/btnSettings; wait 1"},
        Screen{"pfb_AdReward", "wait 2; tap pfb_Home/btnShop; wait 1; tap pfb_Shop/hint_Ads; wait 6.2"},
        Screen{"pfb_RateGame", "wait 2; tap list 0; moves RRR; tap pfb_Result/btnNext; wait 2.5", false, 21},
        // The editor, its board among its controls: fresh, and grown to its largest board.
        Screen{"pfb_Editor", "wait 2; tap pfb_Home/btnEditor; wait 1"},
        // The letter pad over the editor: its keys a finger's size at every shape.
        Screen{"pfb_NamePad", "wait 2; tap pfb_Home/btnEditor; wait 1; tap pfb_Editor/btnName; wait 0.5"},
        Screen{"pfb_MyLevels", "wait 2; tap pfb_Home/btnMine; wait 1", false, 0, 5},
        Screen{"pfb_MyLevels", "wait 2; tap pfb_Home/btnMine; wait 1; tap pfb_MyLevels/btnNext; wait 0.5", false, 0, 5},
        Screen{"pfb_Editor", "wait 2; tap pfb_Home/btnEditor; wait 1; tap pfb_Editor/btnWidthMore; tap pfb_Editor/btnWidthMore; "
                             "tap pfb_Editor/btnWidthMore; tap pfb_Editor/btnWidthMore; tap pfb_Editor/btnHeightMore; wait 0.5"},
    };
    for (const Shape& shape : kShapes) {
        for (const Screen& screen : screens) {
            SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + " " + screen.script);
            engine::MemoryPreferenceStore store;
            store.SetInt(PrefKey::TextSize, GetParam());
            if (!screen.newPlayer) store.SetInt(PrefKey::FirstOpen, 1);
            if (screen.levelsPassed) store.SetInt(PrefKey::LevelPassed, screen.levelsPassed);
            std::string kept;
            for (int i = 0; i < screen.myLevels; ++i) {
                const LevelConfig& level = pack.normal[static_cast<size_t>(i)];
                kept += (i ? "," : "") + sawdust::EncodeLevel(level.LevelData, level.Name).code;
            }
            if (!kept.empty()) store.SetString(MyLevelsKey::Codes, kept);
            ScriptedApp app(pack.normal, pack.hard, &store, shape.w, shape.h);
            ASSERT_EQ(app.StartError(), "");
            const ParsedScript parsed = ParseScript(screen.script);
            ASSERT_EQ(parsed.error, "");
            std::string error;
            if (app.Run(parsed.steps, error) != 0) {
                ADD_FAILURE() << error; // the other shapes still say how they look
                continue;
            }
            const nlohmann::json layout = nlohmann::json::parse(app.ResultJson()).at("layout");
            const Box window = Box::Of(layout.at("window"));
            std::vector<std::pair<std::string, Box>> controls;
            for (const auto& [name, rect] : layout.at("controls").items()) {
                if (name.rfind(std::string(screen.name) + "/", 0) == 0) controls.emplace_back(name, Box::Of(rect));
            }
            ASSERT_GE(controls.size(), 1u) << layout.dump();
            const float least = shape.phone ? 44.0f : 32.0f;
            for (size_t i = 0; i < controls.size(); ++i) {
                const auto& [name, box] = controls[i];
                EXPECT_TRUE(box.Inside(window)) << name << " " << Text(box);
                EXPECT_GE(box.w, least) << name;
                EXPECT_GE(box.h, least) << name;
                for (size_t j = i + 1; j < controls.size(); ++j) {
                    EXPECT_FALSE(box.Overlaps(controls[j].second)) << name << " over " << controls[j].first;
                }
            }
        }
    }
}

// The screen of that name, or null.
const UIBehavior* ScreenNamed(ScriptedApp& app, const std::string& name) {
    for (const UIBehavior* screen : app.GetApp().ui->listPopup) {
        if (screen->GetNode().Name() == name) return screen;
    }
    return nullptr;
}

// Where a node's rect is drawn now, in window pixels from the top-left, each edge rounded as
// the layout's boxes are.
Box DrawnBox(const engine::Node& node, float windowHeight) {
    const auto* rect = node.GetComponent<engine::RectTransform>();
    if (!rect) return {};
    const engine::Rect r = rect->WorldRect();
    const engine::Canvas* canvas = rect->GetCanvas();
    const float s = canvas ? canvas->ScaleFactor() : 1.0f;
    const float left = std::round(r.x * s), right = std::round((r.x + r.w) * s);
    const float top = std::round(windowHeight - (r.y + r.h) * s), bottom = std::round(windowHeight - r.y * s);
    return {left, top, right - left, bottom - top};
}

Box Union(const Box& a, const Box& b) {
    const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

// Every panel at every shape, opened from home, a level or the editor: the panel and the controls on it
// (the close button that stands on its corner among them) are in the window and clear of the
// banner. A panel opened over another leaves none of the lower one's controls showing round
// it or taking a tap, and its Back brings the lower one back whole.
TEST(Layout, PanelsFitClearOfTheBannerAndCoverThePanelUnderThem) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    struct Panel {
        const char* screen; // the screen on top
        const char* field;  // its panel's field
        const char* script;
        const char* under = nullptr; // the screen it opened over
        const char* back = nullptr;  // the control that returns to it
    };
    const std::array panels{
        Panel{"pfb_Settings", "settings", "wait 2; tap pfb_Home/btnSettings; wait 1"},
        Panel{"pfb_Settings", "settings", "wait 2; tap list 0; wait 4; tap pfb_Gameplay/btnSettings; wait 1"},
        Panel{"pfb_Access", "panel", "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/btnAccess; wait 1", "pfb_Settings",
              "pfb_Access/btnBack"},
        Panel{"pfb_Controls", "panel",
              "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/btnAccess; wait 1; tap pfb_Access/btnControls; wait 1",
              "pfb_Access", "pfb_Controls/btnBack"},
        Panel{"pfb_Transfer", "panel", "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/importProgress; wait 1"},
        Panel{"pfb_Confirm", "panel", "wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/resetProgress; wait 1"},
        Panel{"pfb_Confirm", "panel", "wait 2; tap pfb_Home/btnExit; wait 1"},
        Panel{"pfb_Shop", "shop", "wait 2; tap pfb_Home/btnShop; wait 1"},
        Panel{"pfb_Shop", "shop", "wait 2; tap list 0; wait 4; tap pfb_Gameplay/btnHint; wait 1"},
        Panel{"pfb_Daily", "panel", "wait 2; tap pfb_Home/btnDays; wait 1"},
        Panel{"pfb_NamePad", "panel", "wait 2; tap pfb_Home/btnEditor; wait 1; tap pfb_Editor/btnName; wait 0.5"},
    };
    for (const Shape& shape : kShapes) {
        for (const Panel& panel : panels) {
            SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + " " + panel.script);
            engine::MemoryPreferenceStore store;
            store.SetInt(PrefKey::FirstOpen, 1);
            store.SetInt(PrefKey::HintCount, 0); // the hint button opens the shop
            ScriptedApp app(pack.normal, pack.hard, &store, shape.w, shape.h);
            ASSERT_EQ(app.StartError(), "");
            std::string error;
            ASSERT_EQ(app.Run(ParseScript(panel.script).steps, error), 0) << error;
            const float h = static_cast<float>(shape.h);
            const nlohmann::json layout = nlohmann::json::parse(app.ResultJson()).at("layout");
            const Box window = Box::Of(layout.at("window"));
            const UIBehavior* top = ScreenNamed(app, panel.screen);
            ASSERT_NE(top, nullptr);
            ASSERT_TRUE(top->IsVisible());
            const engine::Node* node = top->Control(panel.field);
            ASSERT_NE(node, nullptr);
            Box box = DrawnBox(*node, h);
            const std::string own = std::string(panel.screen) + "/";
            for (const auto& [name, rect] : layout.at("controls").items()) {
                if (name.rfind(own, 0) == 0) box = Union(box, Box::Of(rect));
            }
            EXPECT_TRUE(box.Inside(window)) << Text(box);
            if (layout.contains("banner")) {
                EXPECT_FALSE(box.Overlaps(Box::Of(layout["banner"]))) << Text(box) << " under the banner " << Text(Box::Of(layout["banner"]));
            }
            if (!panel.under) continue;
            const std::string under = std::string(panel.under) + "/";
            const UIBehavior* lower = ScreenNamed(app, panel.under);
            ASSERT_NE(lower, nullptr);
            const engine::UiSystem& ui = engine::UiSystem::Of(app.World());
            for (const auto& [name, rect] : layout.at("controls").items()) {
                if (name.rfind(under, 0) != 0) continue;
                const Box b = Box::Of(rect);
                EXPECT_TRUE(b.Inside(DrawnBox(*node, h))) << name << " " << Text(b) << " shows beside the panel over it";
                const engine::Graphic* hit = ui.Raycast({b.x + b.w / 2.0f, h - (b.y + b.h / 2.0f)});
                for (const engine::Node* n = hit ? &hit->GetNode() : nullptr; n; n = n->Parent()) {
                    EXPECT_NE(n, &lower->GetNode()) << name << " takes a tap through the panel over it";
                }
            }
            ASSERT_EQ(app.Run(ParseScript(std::string("tap ") + panel.back + "; wait 1").steps, error), 0) << error;
            const nlohmann::json after = nlohmann::json::parse(app.ResultJson()).at("layout").at("controls");
            EXPECT_FALSE(top->IsVisible());
            EXPECT_TRUE(lower->IsVisible());
            EXPECT_TRUE(after.contains(under + "btnBack")) << after.dump();
        }
    }
}

// A larger text size never makes a control smaller, and where a window leaves room (a square
// one) the gameplay's and the settings' controls grow with it. Where the controls already fill a
// side at 100% (the bottom row upright, the short side sideways) they keep their size.
TEST(Layout, ControlsAtALargerTextSizeAreNeverSmallerAndGrowWhereThereIsRoom) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    const char* script = "wait 2; tap list 1; wait 4; tap pfb_Gameplay/btnSettings; wait 1";
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        std::array<nlohmann::json, 2> controls;
        for (size_t i = 0; i < controls.size(); ++i) {
            engine::MemoryPreferenceStore store;
            store.SetInt(PrefKey::FirstOpen, 1);
            store.SetInt(PrefKey::TextSize, i == 0 ? 100 : 150);
            ScriptedApp app(pack.normal, pack.hard, &store, shape.w, shape.h);
            ASSERT_EQ(app.StartError(), "");
            std::string error;
            ASSERT_EQ(app.Run(ParseScript(script).steps, error), 0) << error;
            controls[i] = nlohmann::json::parse(app.ResultJson()).at("layout").at("controls");
        }
        ASSERT_GE(controls[0].size(), 10u);
        for (const auto& [name, rect] : controls[0].items()) {
            ASSERT_TRUE(controls[1].contains(name)) << name;
            EXPECT_GE(controls[1][name][2].get<float>() + 1.0f, rect[2].get<float>()) << name;
            EXPECT_GE(controls[1][name][3].get<float>() + 1.0f, rect[3].get<float>()) << name;
        }
        if (shape.h == shape.w) {
            for (const char* name : {"pfb_Gameplay/btnHome", "pfb_Gameplay/btnUp", "pfb_Settings/btnBack"}) {
                EXPECT_GT(controls[1][name][2].get<float>(), controls[0][name][2].get<float>() * 1.4f) << name;
            }
        }
    }
}

// The pixel size a text is drawn at now: its font size through its nodes' scales and its canvas.
float DrawnTextSize(const engine::Node& node) {
    const auto* text = node.GetComponent<engine::Text>();
    const auto* rect = node.GetComponent<engine::RectTransform>();
    if (!text || !rect) return 0.0f;
    const engine::Canvas* canvas = rect->GetCanvas();
    const float s = canvas ? canvas->ScaleFactor() : 1.0f;
    return text->GetLayout().fontSize * std::sqrt(std::fabs(rect->CanvasMatrix().Determinant())) * s;
}

// On a phone the controls fill the width at 100% already, so the panels grow only as far as
// their corner buttons leave room and the gameplay's groups not at all; their texts still
// grow, inside their boxes (the named ones by at least a sixth), and no text anywhere on the
// screen is drawn smaller than at 100%.
TEST(Layout, TextsOnAPhoneAreLargerAtALargerTextSize) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    struct Screen {
        const char* script;
        const char* screen;
        std::vector<const char*> grow;
    };
    const std::vector<Screen> screens{
        {"wait 2; tap list 1; wait 4", "pfb_Gameplay",
         {"Actions/Undo/Label", "Actions/Reset/Label", "Top/Right/Hint/Badge/Count"}},
        {"wait 2; tap pfb_Home/btnSettings; wait 1", "pfb_Settings", {"Holder/Panel/Title", "Holder/Panel/Access/Label"}},
    };
    for (const Shape& shape : {Shape{360, 640, true}, Shape{390, 844, true}, Shape{412, 915, true}, Shape{844, 390, true}}) {
        for (const Screen& screen : screens) {
            SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + " " + screen.screen);
            std::array<std::vector<std::pair<std::string, float>>, 2> all;
            std::array<std::vector<float>, 2> named;
            std::array<Box, 2> panels;
            for (size_t i = 0; i < all.size(); ++i) {
                engine::MemoryPreferenceStore store;
                store.SetInt(PrefKey::FirstOpen, 1);
                store.SetInt(PrefKey::TextSize, i == 0 ? 100 : 150);
                ScriptedApp app(pack.normal, pack.hard, &store, shape.w, shape.h);
                ASSERT_EQ(app.StartError(), "");
                std::string error;
                ASSERT_EQ(app.Run(ParseScript(screen.script).steps, error), 0) << error;
                const UIBehavior* shown = ScreenNamed(app, screen.screen);
                ASSERT_NE(shown, nullptr);
                if (const engine::Node* panel = shown->GetNode().Find("Holder/Panel")) panels[i] = DrawnBox(*panel, static_cast<float>(shape.h));
                for (const char* name : screen.grow) {
                    const engine::Node* node = shown->GetNode().Find(name);
                    ASSERT_NE(node, nullptr) << name;
                    named[i].push_back(DrawnTextSize(*node));
                }
                std::vector<const engine::Node*> todo{&shown->GetNode()};
                while (!todo.empty()) {
                    const engine::Node* n = todo.back();
                    todo.pop_back();
                    if (n->GetComponent<engine::Text>()) all[i].emplace_back(n->Name(), DrawnTextSize(*n));
                    for (const engine::Node* c : n->Children()) todo.push_back(c);
                }
            }
            // Upright the panel takes the width its corner buttons leave; sideways the height is
            // full at 100% already.
            if (shape.h > shape.w && std::string(screen.screen) == "pfb_Settings") {
                EXPECT_GT(panels[1].w, panels[0].w * 1.04f) << Text(panels[0]) << " -> " << Text(panels[1]);
                EXPECT_GT(panels[1].h, panels[0].h * 1.04f) << Text(panels[0]) << " -> " << Text(panels[1]);
            }
            for (size_t k = 0; k < screen.grow.size(); ++k) {
                EXPECT_GT(named[1][k], named[0][k] * 1.16f) << screen.grow[k] << ": " << named[0][k] << " -> " << named[1][k];
            }
            ASSERT_EQ(all[0].size(), all[1].size());
            for (size_t k = 0; k < all[0].size(); ++k) {
                EXPECT_GE(all[1][k].second + 0.01f, all[0][k].second) << all[0][k].first;
            }
        }
    }
}

// At every shape the home's lists, the levels' and the player's own, keep clear of the title and
// the daily card, which stand beside them when the window is held sideways.
TEST(Layout, HomesListsKeepClearOfTheTitleAndTheDailyCard) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    std::string kept;
    for (int i = 0; i < 4; ++i) {
        const LevelConfig& level = pack.normal[static_cast<size_t>(i)];
        kept += (i ? "," : "") + sawdust::EncodeLevel(level.LevelData, level.Name).code;
    }
    // Besides the tour's shapes, two a little wider than square: held sideways with room for
    // only two columns, the level list still stands right of the title.
    std::vector<std::pair<Shape, bool>> runs;
    for (const Shape& shape : kShapes) {
        for (const bool mine : {false, true}) runs.emplace_back(shape, mine);
    }
    runs.emplace_back(Shape{1100, 1000, false}, false);
    runs.emplace_back(Shape{1250, 1000, false}, false);
    for (const auto& [shape, mine] : runs) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + (mine ? " my levels" : " the level list"));
        engine::MemoryPreferenceStore store;
        store.SetInt(PrefKey::FirstOpen, 1);
        store.SetString(MyLevelsKey::Codes, kept);
        ScriptedApp app(pack.normal, pack.hard, &store, shape.w, shape.h);
        ASSERT_EQ(app.StartError(), "");
        std::string error;
        ASSERT_EQ(app.Run(ParseScript(mine ? "wait 2; tap pfb_Home/btnMine; wait 1" : "wait 2").steps, error), 0) << error;
        const float h = static_cast<float>(shape.h);
        const engine::Node& home = app.GetApp().ui->pfb_Home->GetNode();
        std::vector<std::pair<std::string, Box>> beside;
        for (const char* name : {"Logo", "Daily"}) {
            const engine::Node* node = home.Find(name);
            ASSERT_NE(node, nullptr) << name;
            beside.emplace_back(name, DrawnBox(*node, h));
        }
        std::vector<const engine::Node*> cells;
        if (mine) {
            const UIBehavior* own = ScreenNamed(app, "pfb_MyLevels");
            ASSERT_NE(own, nullptr);
            for (const char* name : {"Panel/Cell0", "Panel/Cell1", "Panel/Cell2", "Panel/Cell3"}) cells.push_back(own->GetNode().Find(name));
        } else {
            for (const Menu_HorItem* row : app.GetApp().ui->pfb_Home->MenuZone->ListUIItems) {
                for (const Menu_Item* cell : {row->Menu_Item01, row->Menu_Item02}) cells.push_back(&cell->GetNode());
            }
        }
        size_t shown = 0;
        for (const engine::Node* cell : cells) {
            if (!cell || !cell->ActiveInHierarchy()) continue;
            const Box box = DrawnBox(*cell, h);
            if (!box.Overlaps({0, 0, static_cast<float>(shape.w), h})) continue; // scrolled out of the window
            ++shown;
            for (const auto& [name, other] : beside) {
                EXPECT_FALSE(box.Overlaps(other)) << cell->Name() << " " << Text(box) << " over the " << name << " " << Text(other);
            }
        }
        EXPECT_GE(shown, 2u);
    }
}

// A panel that fits stays as it is; one too large is scaled about its pivot until it fits and
// moved no further than it must to lie in the room.
TEST(Layout, APanelIsScaledAndMovedJustEnoughToFitItsRoom) {
    struct Case {
        const char* what;
        engine::Rect box;
        engine::Vec2 pivot;
        PanelRoom::Fit want;
    };
    const engine::Rect room{0, 20, 200, 100}; // a band of 20 below it, as a banner takes
    const std::vector<Case> cases = {
        {"inside already", {50, 30, 100, 80}, {100, 70}, {1.0f, {0, 0}}},
        {"reaching under the band: raised", {50, 10, 100, 80}, {100, 50}, {1.0f, {0, 10}}},
        {"past the top: lowered", {50, 50, 100, 80}, {100, 90}, {1.0f, {0, -10}}},
        {"too tall: halved about its pivot, then raised", {50, 0, 40, 200}, {70, 20}, {0.5f, {0, 10}}},
        {"too wide: scaled to the width and brought in", {-100, 40, 400, 40}, {100, 60}, {0.5f, {0, 0}}},
        {"too wide off to one side", {-300, 40, 400, 40}, {-100, 60}, {0.5f, {200, 0}}},
    };
    for (const Case& c : cases) {
        const PanelRoom::Fit got = PanelRoom::FitInto(c.box, c.pivot, room);
        EXPECT_FLOAT_EQ(got.scale, c.want.scale) << c.what;
        EXPECT_FLOAT_EQ(got.shift.x, c.want.shift.x) << c.what;
        EXPECT_FLOAT_EQ(got.shift.y, c.want.shift.y) << c.what;
    }
}

// The free area: the largest scale for the area's proportions wins over the larger rectangle,
// and it never reaches under an obstacle.
TEST(Layout, TheFreeAreaIsTheOneThatHoldsThePlayAreaLargest) {
    struct Case {
        const char* what;
        std::vector<engine::Rect> obstacles;
        engine::Vec2 visible;
        engine::Rect want;
    };
    const std::vector<Case> cases = {
        {"nothing in the way", {}, {1, 1}, {0, 0, 100, 100}},
        // A bar along the bottom and a column at the right: a square fits best above the bar.
        {"a bar below, a column at the right", {{0, 80, 100, 20}, {90, 0, 10, 80}}, {1, 1}, {0, 0, 90, 80}},
        // Buttons in the top corners: a tall area goes between them, to the top.
        {"corner buttons, a tall area", {{0, 0, 20, 20}, {80, 0, 20, 20}}, {1, 2}, {20, 0, 60, 100}},
        // The same buttons, a wide area: below them, the whole width.
        {"corner buttons, a wide area", {{0, 0, 20, 20}, {80, 0, 20, 20}}, {4, 1}, {0, 20, 100, 80}},
        {"no room at all", {{0, 0, 100, 100}}, {1, 1}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LargestFreeArea({100, 100}, c.obstacles, c.visible), c.want) << c.what;
    }
}

} // namespace

namespace {

// A phone's notch, corners and home indicator: nothing a finger uses, and no part of the board,
// lies in the bands they cover, upright or on its side, on each kind of screen.
TEST(Layout, NothingInteractiveLiesInTheSafeAreaBands) {
    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    struct Phone {
        int w, h;
        engine::Insets insets; // top, right, bottom, left
    };
    const std::array phones{
        Phone{390, 844, {47, 0, 34, 0}},  // upright: the notch above, the home indicator below
        Phone{844, 390, {0, 47, 21, 47}}, // on its side: the notch at one side, the same band mirrored
        Phone{360, 780, {120, 30, 90, 30}}, // deep bands all round
    };
    const std::array scripts{
        "wait 2",
        "wait 2; tap list 0; wait 4",
        "wait 2; tap list 0; wait 4; tap pfb_Gameplay/btnSettings; wait 1",
        "wait 2; tap list 0; moves RRR; wait 4",
        "wait 2; tap pfb_Home/btnShop; wait 1",
    };
    for (const Phone& phone : phones) {
        for (const char* script : scripts) {
            SCOPED_TRACE(std::to_string(phone.w) + "x" + std::to_string(phone.h) + " " + script);
            engine::MemoryPreferenceStore store;
            store.SetInt(PrefKey::FirstOpen, 1);
            ScriptedApp app(pack.normal, pack.hard, &store, phone.w, phone.h);
            ASSERT_EQ(app.StartError(), "");
            app.SetSafeArea(phone.insets);
            const ParsedScript parsed = ParseScript(script);
            ASSERT_EQ(parsed.error, "");
            std::string error;
            ASSERT_EQ(app.Run(parsed.steps, error), 0) << error;
            const nlohmann::json layout = nlohmann::json::parse(app.ResultJson()).at("layout");
            const Box safe = Box::Of(layout.at("safe"));
            EXPECT_TRUE(safe.Same({phone.insets.left, phone.insets.top, phone.w - phone.insets.left - phone.insets.right,
                                   phone.h - phone.insets.top - phone.insets.bottom}))
                << Text(safe);
            size_t seen = 0;
            for (const auto& [name, rect] : layout.at("controls").items()) {
                EXPECT_TRUE(Box::Of(rect).Inside(safe)) << name << " " << Text(Box::Of(rect)) << " outside " << Text(safe);
                ++seen;
            }
            EXPECT_GE(seen, 1u) << layout.dump();
            for (const char* part : {"play", "worm", "board", "banner"}) {
                if (layout.contains(part)) {
                    EXPECT_TRUE(Box::Of(layout[part]).Inside(safe)) << part << " " << Text(Box::Of(layout[part]));
                }
            }
        }
    }
}

// Written as a phone's page or a test passes them: four widths, nothing else.
TEST(Layout, SafeAreaTextIsFourWidthsOrAClearRefusal) {
    struct Case {
        const char* text;
        bool good;
        engine::Insets want{};
    };
    const std::array cases{
        Case{"47,0,34,0", true, {47, 0, 34, 0}}, Case{"0.5,1,2.25,3", true, {0.5f, 1, 2.25f, 3}},
        Case{"1,2,3", false},  Case{"1,2,3,4,5", false}, Case{"-1,0,0,0", false}, Case{"1,,3,4", false},
        Case{"1e3,0,0,0", false}, Case{"2000,0,0,0", false}, Case{" 1,2,3,4", false}, Case{"", false},
    };
    for (const Case& c : cases) {
        std::string why;
        const std::optional<engine::Insets> got = ParseSafeArea(c.text, why);
        EXPECT_EQ(got.has_value(), c.good) << c.text;
        if (got) {
            EXPECT_EQ(*got, c.want) << c.text;
        } else {
            EXPECT_FALSE(why.empty()) << c.text;
        }
    }
}

} // namespace
