/*
 * Checks which calls to the vibration manager reach the haptics device, and with what strength and
 * timing. Each test starts from cleared singletons, a fresh world with player data, and a manager
 * that sends its buzzes to a recording device. Presets buzz at once, while the pulses of a clip
 * are spread over time and need the world to be ticked. The vibration setting and the clip list
 * decide what buzzes.
 */
#include <gtest/gtest.h>

#include "engine/World.h"
#include "infra/MonoSingleton.h"
#include "progress/PlayerData.h"
#include "services/Services.h"
#include "services/VibrationManager.h"

namespace {

class VibrationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SingletonRegistry::ResetAll();
        data = world.CreateNode("PlayerData")->AddComponent<PlayerData>();
        manager = VibrationManager::Create(world, data, &device);
    }
    void TearDown() override { SingletonRegistry::ResetAll(); }

    // Declared before the world, so it is destroyed after it: the manager created in that world
    // was given this address.
    RecordingHapticsDevice device;
    engine::World world;
    PlayerData* data = nullptr;
    VibrationManager* manager = nullptr;
};

TEST_F(VibrationManagerTest, PresetsBuzzOnceAndClipsPlayTheirPulsesInTurn) {
    Services::Haptics().PlayVibrationByType(VIBRATION_TYPE::MEDIUM);
    ASSERT_EQ(device.buzzes.size(), 1u);
    EXPECT_FLOAT_EQ(device.buzzes[0].strength, VibrationManager::Preset(VIBRATION_TYPE::MEDIUM).strength);
    EXPECT_GT(VibrationManager::Preset(VIBRATION_TYPE::HEAVY).strength, device.buzzes[0].strength);
    EXPECT_TRUE(Services::StandInLog().Calls().empty()) << "the real manager took the call";

    device.buzzes.clear();
    manager->PlayVibrationByType(VIBRATION_TYPE::HEART_BEAT);
    // Sixty ticks of 1/60 s make one second, time for the clip's later pulses to come due.
    for (int i = 0; i < 60; ++i) world.Tick(1.0f / 60.0f);
    const HapticClip& beat = VibrationManager::BuiltinClips()[4];
    ASSERT_EQ(device.buzzes.size(), beat.pulses.size());
    EXPECT_NEAR(device.buzzes[1].time - device.buzzes[0].time, beat.pulses[0].seconds + beat.pulses[0].gap, 1e-6);
}

TEST_F(VibrationManagerTest, OnlyVibrationSwitchedOnBuzzes) {
    for (int setting : {0, 2, -1}) {
        data->SetVibration(setting);
        for (int kind = 1; kind <= 18; ++kind) manager->PlayVibrationByType(static_cast<VIBRATION_TYPE>(kind));
    }
    for (int i = 0; i < 60; ++i) world.Tick(1.0f / 60.0f);
    EXPECT_TRUE(device.buzzes.empty());
}

TEST_F(VibrationManagerTest, AClipKindNotInTheListPlaysTheFirstClipAndAnEmptyListNothing) {
    const HapticClip single{"one", {{0.9f, 0.1f, 0.0f}}};
    manager->ListDatas = {{VIBRATION_TYPE::DICE, &single}};
    // Neither this kind nor 42 is in the list, so both fall back to its first entry, DICE.
    manager->PlayVibrationByType(VIBRATION_TYPE::LASER);
    manager->PlayVibrationByType(static_cast<VIBRATION_TYPE>(42));
    ASSERT_EQ(device.buzzes.size(), 2u);
    EXPECT_FLOAT_EQ(device.buzzes[1].strength, 0.9f);

    manager->ListDatas.clear();
    manager->PlayVibrationByType(VIBRATION_TYPE::LASER);
    manager->PlayVibrationByType(VIBRATION_TYPE::SUCCESS); // presets need no list
    // Two buzzes from before plus one for the preset; LASER adds none.
    EXPECT_EQ(device.buzzes.size(), 3u);
}

} // namespace
