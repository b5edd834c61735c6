#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "infra/EventHandler.h"
#include "infra/EventID.h"
#include "infra/MonoSingleton.h"
#include "progress/LevelManager.h"
#include "progress/PlayerData.h"
#include "services/Analytics.h"

namespace progresstest {

// One run of the game over a store, as start-up builds it: the world's store and version,
// the player data and the marks, woken and started. Destroying it and making another over
// the same store is a restart.
struct GameRun {
    explicit GameRun(engine::IPreferenceStore& store, const std::string& version = "1.4.0") {
        world.SetPrefs(&store);
        world.SetVersion(version);
        data = world.CreateNode("PlayerData")->AddComponent<PlayerData>();
        marks = world.CreateNode("LevelManager")->AddComponent<LevelManager>();
        marks->SetPlayerData(data);
        world.Tick(1.0f / 60.0f);
    }
    engine::World world;
    PlayerData* data = nullptr;
    LevelManager* marks = nullptr;
};

struct CountView : IAppleCountView {
    void UpdateAppleCount() override { ++redraws; }
    int redraws = 0;
};

// Counts "update_apple_All" while it lives.
struct Announcements {
    Announcements() { EventHandler::RegisterEvent(EventID::m_update_apple_all, Action<>::Bind(this, &Announcements::On)); }
    ~Announcements() { EventHandler::UnregisterEvent(EventID::m_update_apple_all, Action<>::Bind(this, &Announcements::On)); }
    Announcements(const Announcements&) = delete;
    Announcements& operator=(const Announcements&) = delete;
    void On() { ++count; }
    int count = 0;
};

// Five normal and three hard levels, a clean bus, log and analytics record.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        SingletonRegistry::ResetAll();
        EventHandler::ResetForTests();
        engine::Log::Clear();
        Analytics::Install(&analytics);
        PlayerData::ThisRun().totalLevel = 5;
        PlayerData::ThisRun().totalHardLevel = 3;
    }
    void TearDown() override {
        Analytics::Install(nullptr);
        EventHandler::ResetForTests();
    }

    static std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (const engine::LogEntry& e : engine::Log::Entries()) {
            if (e.level == engine::LogLevel::Error) out.push_back(e.message);
        }
        return out;
    }

    engine::MemoryPreferenceStore store;
    MemoryAnalytics analytics;
};

} // namespace progresstest
