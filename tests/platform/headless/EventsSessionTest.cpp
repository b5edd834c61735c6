#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/store/EventLog.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "progress/PlayerData.h"
#include "support/Captured.h"
#include "support/HeadlessRun.h"

namespace fs = std::filesystem;

namespace {

using headlessrun::Headless;
using headlessrun::Outcome;

// A data folder of a player who has been through the tutorial.
fs::path ReturningPlayer(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("sawdust-events-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    platform::SqlitePreferenceStore(dir.string()).SetInt(PrefKey::FirstOpen, 1);
    return dir;
}

// The game's own events in the log, in order. The ad revenue reports are the ad service's
// business and come whenever an ad happens to be paid for, so they are left out.
std::vector<std::string> GameEvents(const fs::path& file) {
    std::vector<std::string> names;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json event = nlohmann::json::parse(line);
        EXPECT_TRUE(event.at("time").is_string());
        EXPECT_TRUE(event.at("params").is_object());
        const std::string name = event.at("name");
        if (name != "ad_max" && name != "ad_impression") names.push_back(name);
    }
    return names;
}

// Level 0 is won with R R R; Next starts level 1.
constexpr const char* kSession = "tap list 0; moves RRR; tap pfb_Result/btnNext; wait 1";

TEST(EventsSession, AScriptedSessionLogsItsEventsInOrder) {
    SKIP_WITHOUT_STREAM_CAPTURE();
    const fs::path dir = ReturningPlayer("on");
    const fs::path log = dir / platform::EventLog::kFileName;
    const Outcome run = Headless({"--data-dir", dir.string(), "--script", kSession});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(GameEvents(log), (std::vector<std::string>{"start_level_0", "win_time_1", "start_level_1"}));

    // A second run appends; winning level 0 again does not raise the count of won levels.
    const Outcome again = Headless({"--data-dir", dir.string(), "--script", "tap list 0; moves RRR; wait 1"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(GameEvents(log),
              (std::vector<std::string>{"start_level_0", "win_time_1", "start_level_1", "start_level_0"}));
    fs::remove_all(dir);
}

TEST(EventsSession, NoAnalyticsWritesNothing) {
    SKIP_WITHOUT_STREAM_CAPTURE();
    const fs::path dir = ReturningPlayer("off");
    const Outcome run = Headless({"--data-dir", dir.string(), "--no-analytics", "--script", kSession});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(run.out.find("\"lists\":{\"normal\":1") != std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(dir / platform::EventLog::kFileName));
    fs::remove_all(dir);
}

} // namespace
