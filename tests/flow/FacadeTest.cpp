/*
 * Runs the Facade inside a whole level scene and checks vibration, the delayed rating prompt, the
 * wiping of stored data, the references into the scene and the look-up of UI pictures. Build ties
 * the world to a counting preference store, builds the scene, runs one frame of zero length and
 * then fetches the Facade singleton. Values the scene should start from go into the store before
 * Build. Singletons outlive a test, so the registry is reset before and after each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/PuzzleFixture.h"
#include "engine/PreferenceStore.h"
#include "engine/Render.h"
#include "engine/World.h"
#include "flow/AssetsManager.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "flow/HandGrab.h"
#include "flow/LevelScene.h"
#include "flow/TutorialController.h"
#include "infra/MonoSingleton.h"
#include "progress/ConfigController.h"
#include "progress/PlayerData.h"
#include "services/Services.h"
#include "services/VibrationManager.h"

namespace {

// Counts the groups a writer opens and what it deletes inside and outside them.
class GroupedStore : public engine::MemoryPreferenceStore {
public:
    void BeginGroup() override {
        ++depth;
        ++groups;
    }
    void EndGroup() override { --depth; }
    void DeleteAll() override {
        (depth > 0 ? deletedInGroup : deletedOutside) += 1;
        MemoryPreferenceStore::DeleteAll();
    }
    void DeleteKey(const std::string& key) override {
        ++deletedOutside; // one key at a time is not one transaction
        MemoryPreferenceStore::DeleteKey(key);
    }
    // The two delete counters count calls, not keys: one DeleteAll over four values adds one.
    // Depth is back at zero when each opened group has been closed.
    int depth = 0, groups = 0, deletedInGroup = 0, deletedOutside = 0;
};

class FacadeTest : public ::testing::Test {
protected:
    void SetUp() override { SingletonRegistry::ResetAll(); }
    void TearDown() override {
        world.reset();
        SingletonRegistry::ResetAll();
    }
    void Build() {
        world->SetPrefs(&prefs);
        scene = BuildLevelScene(*world, {puzzletest::Level(2, 1, {{2, 1}})}, {puzzletest::Level(2, 1, {{2, 1}}, true)});
        world->Tick(0.0f);
        facade = Facade::Instance();
        ASSERT_NE(facade, nullptr);
    }
    void Run(double seconds) {
        const double end = world->UnscaledTime() + seconds;
        // Steps of at most 1/60 s, the last one cut short to land on the end. The tolerance keeps
        // rounding in the clock from adding one more, vanishingly small step.
        while (world->UnscaledTime() < end - 1e-9) {
            world->Tick(static_cast<float>(std::min(1.0 / 60.0, end - world->UnscaledTime())));
        }
    }

    // Declared ahead of the world, which keeps a pointer to it, so that it is destroyed after the
    // world.
    GroupedStore prefs;
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    LevelScene scene;
    Facade* facade = nullptr;
};

TEST_F(FacadeTest, VibratesTheDevicesDefaultOnlyWhenTheSettingIsExactlyOne) {
    // 2 and -1 tell a comparison with 1 apart from a mere test for non-zero or positive.
    for (int32_t setting : {1, 0, 2, -1}) {
        // The framework calls SetUp once per test, so each setting gets its own clean start by
        // hand. TearDown leaves the world null, hence the new one below; the store lives on and
        // its setting is overwritten.
        TearDown();
        SetUp();
        world = std::make_unique<engine::World>();
        prefs.SetInt(PrefKey::Vibration, setting);
        Build();
        RecordingHapticsDevice device;
        VibrationManager* haptics = VibrationManager::Create(*world, scene.playerData, &device);
        Services::Install(static_cast<IHaptics*>(haptics));
        facade->Vibrate();
        if (setting == 1) {
            ASSERT_EQ(device.buzzes.size(), 1u) << setting;
            EXPECT_FLOAT_EQ(device.buzzes[0].strength, VibrationManager::kDefaultPulse.strength);
            EXPECT_FLOAT_EQ(device.buzzes[0].seconds, VibrationManager::kDefaultPulse.seconds);
        } else {
            EXPECT_TRUE(device.buzzes.empty()) << setting;
        }
        // The device ends with this round and the world with the next TearDown, so the service is
        // taken out before either goes. The cast tells Install which service the null is for.
        Services::Install(static_cast<IHaptics*>(nullptr));
    }
}

TEST_F(FacadeTest, RateAppAsksThePromptThreeSecondsLaterOncePerCall) {
    Build();
    Services::StandInLog().Clear();
    const double asked = world->UnscaledTime();
    Facade::RateApp();
    // Stops 0.05 s short of the delay; the next run ends 0.05 s past it, so the prompt must fall
    // between the two. It can come only on a frame, hence the tolerance of 1/60 s.
    Run(Facade::kRateAppDelay - 0.05);
    EXPECT_EQ(Services::StandInLog().Count("ShowRatePrompt"), 0);
    Run(0.1);
    ASSERT_EQ(Services::StandInLog().Count("ShowRatePrompt"), 1);
    EXPECT_NEAR(Services::StandInLog().FirstTime("ShowRatePrompt") - asked, Facade::kRateAppDelay, 1.0 / 60.0);
    Run(5.0);
    EXPECT_EQ(Services::StandInLog().Count("ShowRatePrompt"), 1);
}

TEST_F(FacadeTest, RemoveAllDataEmptiesTheStoreInOneGroup) {
    Build();
    scene.playerData->SetCurrentLevel(0);
    scene.playerData->SetVibration(0);
    // Written straight to the store, past the player data, so that deleting only the keys the
    // player data knows would leave these behind.
    prefs.SetString("Extra", "kept by nothing");
    prefs.SetFloat("Volume", 0.5f);
    ASSERT_GE(prefs.Values().size(), 4u);
    // Building the scene and setting values may already have opened groups, so only the difference
    // counts.
    const int groupsBefore = prefs.groups;
    ASSERT_NE(facade->ConfigController, nullptr);
    facade->ConfigController->RemoveAllData();
    EXPECT_TRUE(prefs.Values().empty());
    EXPECT_EQ(prefs.groups - groupsBefore, 1);
    EXPECT_EQ(prefs.deletedInGroup, 1);
    EXPECT_EQ(prefs.deletedOutside, 0);
    EXPECT_EQ(prefs.depth, 0);
}

TEST_F(FacadeTest, TheSceneReferencesAreTheScenesOwn) {
    Build();
    EXPECT_EQ(facade->GameManager, scene.game);
    EXPECT_EQ(facade->ConfigController, ConfigController::Instance());
    ASSERT_NE(facade->TutorialController, nullptr);
    EXPECT_FALSE(facade->TutorialController->IsTutorialMode());
    ASSERT_NE(facade->AssetsManager, nullptr);

    GameManager& game = *scene.game;
    EXPECT_EQ(game.cameraUI, &world->GetCamera());
    ASSERT_NE(game.handGrab, nullptr);
    EXPECT_EQ(game.handGrab->GetNode().Name(), "WoodCarrier");
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(SAWDUST_ASSET_DIR) / ".." / game.folderPath))
        << game.folderPath;
    EXPECT_TRUE(game.ListLevelConfig.empty());
}

TEST_F(FacadeTest, TheUiAtlasHasEveryUiPictureByNameAndNothingElse) {
    Build();
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SAWDUST_ASSET_DIR) / "art")) {
        const std::string name = entry.path().stem().string();
        if (name.rfind("ui_", 0) == 0 && entry.path().extension() == ".svg") files.insert(name);
    }
    const std::vector<std::string>& names = SpriteAtlas::UiNames();
    // Equal sets fail in both directions: for a picture without a name in the atlas and for a name
    // without a picture.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), files);
    for (const std::string& name : names) {
        const engine::Sprite* sprite = facade->GetSpriteUI(name);
        ASSERT_NE(sprite, nullptr) << name;
        EXPECT_EQ(sprite->name, name);
        // The same pointer, not just an equal sprite: both ways of asking must lead to one object.
        EXPECT_EQ(sprite, facade->AssetsManager->GetSpriteUI(name));
    }
    for (const char* missing : {"", "ui_", "wood_edge_00", "UI_LOGO", "ui_logo.svg"}) {
        EXPECT_EQ(facade->GetSpriteUI(missing), nullptr) << missing;
    }
}

} // namespace
