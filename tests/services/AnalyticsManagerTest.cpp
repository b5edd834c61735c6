/*
 * Points the global Analytics at an in-memory recorder and reads back what AnalyticsManager sends
 * through it. Every test starts with the manager reset and the recorder installed, logs through
 * the static calls, then compares the recorded names and parameters. The recorder belongs to the
 * fixture, so it has to be uninstalled before the fixture dies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/Analytics.h"
#include "services/AnalyticsManager.h"

namespace {

class AnalyticsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnalyticsManager::Reset();
        Analytics::Install(&events);
    }
    // Uninstalls first, since Analytics was handed a plain pointer to a member that is about to be
    // destroyed.
    void TearDown() override {
        Analytics::Install(nullptr);
        AnalyticsManager::Reset();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : events.Events()) names.push_back(e.name);
        return names;
    }
    MemoryAnalytics events;
};

TEST_F(AnalyticsManagerTest, PlainEventsLoseFullStopsAndWhitespaceOnly) {
    const struct {
        const char* given;
        const char* sent;
    } cases[] = {
        {"start_level_12", "start_level_12"},
        {"win time.3", "wintime3"},
        {" a\tb\nc\rd\fe\vf. ", "abcdef"},
        {"...", ""},
        {"hint_on_level_hard_4", "hint_on_level_hard_4"},
    };
    for (const auto& c : cases) {
        // Empties the recorder so that the size check counts this case alone.
        events.Clear();
        AnalyticsManager::LogEvent(c.given);
        ASSERT_EQ(events.Events().size(), 1u) << c.given;
        EXPECT_EQ(events.Events()[0].name, c.sent) << c.given;
        EXPECT_TRUE(events.Events()[0].params.empty());
    }
}

TEST_F(AnalyticsManagerTest, AnEventWithAParameterKeepsItsNameAsGiven) {
    AnalyticsManager::LogEvent("level. done", "level", "3");
    ASSERT_EQ(events.Events().size(), 1u);
    EXPECT_EQ(events.Events()[0].name, "level. done");
    ASSERT_EQ(events.Events()[0].params.size(), 1u);
    EXPECT_EQ(events.Events()[0].params[0].first, "level");
    EXPECT_EQ(std::get<std::string>(events.Events()[0].params[0].second), "3");
}

TEST_F(AnalyticsManagerTest, AConstrainedEventGoesOutOncePerKeyForTheRun) {
    AnalyticsManager::LogEventConstraint("first open", "open");
    AnalyticsManager::LogEventConstraint("first open", "open");
    AnalyticsManager::LogEventConstraint("other", "open");  // the key, not the name, gates
    AnalyticsManager::LogEventConstraint("tab", "name", "hard", "tab");
    AnalyticsManager::LogEventConstraint("tab", "name", "hard", "tab");
    // Five calls leave two events: "other" is dropped because "open" was already used, and the
    // second "tab" because its last argument, the key, repeats.
    EXPECT_EQ(Names(), (std::vector<std::string>{"firstopen", "tab"}));

    AnalyticsManager::Reset();  // a new run
    AnalyticsManager::LogEventConstraint("first open", "open");
    // Two, because Reset forgets the used keys but leaves the recorder's earlier event in place.
    EXPECT_EQ(events.Count("firstopen"), 2);
}

}  // namespace
