#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "infra/MonoSingleton.h"
#include "services/InterPacing.h"
#include "services/RemoteConfigManager.h"
#include "services/Services.h"

namespace {

// The manager against the stand-in service, whose answers the test gives by hand.
class RemoteConfigManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before Create, so the call log counts this manager's fetches alone.
        SingletonRegistry::ResetAll();
        engine::Log::Clear();
        manager = RemoteConfigManager::Create(world);
        world.Tick(0.0f); // it starts, and with it the first fetch
    }
    void TearDown() override { SingletonRegistry::ResetAll(); }

    RecordingRemoteConfig& service() { return Services::RemoteConfigStandIn(); }
    // Counts since the last reset; engine::Log::Clear does not touch this log.
    int Fetches() const { return Services::StandInLog().Count("FetchAsync"); }
    // Keeps the message texts in order, so one comparison checks wording, order and number of
    // lines.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& e : engine::Log::Entries()) lines.push_back(e.message);
        return lines;
    }

    engine::World world;
    // Not owned here: it goes with its node, so it must not be used once the node is destroyed.
    RemoteConfigManager* manager = nullptr;
};

TEST_F(RemoteConfigManagerTest, StartsOneFreshFetchAsSoonAsItStarts) {
    // Comparing the whole list also fails on a second fetch.
    EXPECT_EQ(Services::StandInLog().Details("FetchAsync"), std::vector<std::string>{"0"});
    EXPECT_EQ(Lines(), std::vector<std::string>{"Fetching data..."});
}

TEST_F(RemoteConfigManagerTest, EveryUnsuccessfulAnswerLogsItsLinesAndFetchesAgainAtOnce) {
    // Outcome and info are separate inputs, and each can add its own line: the cancelled row logs
    // one for the cancelled task and one for the Error reason. The pending row shows that a
    // completed task alone is not a success.
    const struct {
        const char* name;
        TaskOutcome outcome;
        ConfigInfo info;
        std::vector<std::string> lines;
    } cases[] = {
        {"pending", TaskOutcome::Completed, {LastFetchStatus::Pending, FetchFailureReason::Invalid, 0.0, 0.0},
         {"Fetch completed successfully!", "Latest Fetch call still pending.", "Fetching data..."}},
        {"throttled", TaskOutcome::Faulted, {LastFetchStatus::Failure, FetchFailureReason::Throttled, 62.5, 0.0},
         {"Fetch encountered an error.", "Fetch throttled until 62.50 s", "Fetching data..."}},
        {"error", TaskOutcome::Faulted, {LastFetchStatus::Failure, FetchFailureReason::Error, 0.0, 0.0},
         {"Fetch encountered an error.", "Fetch failed for unknown reason", "Fetching data..."}},
        {"invalid", TaskOutcome::Faulted, {LastFetchStatus::Failure, FetchFailureReason::Invalid, 0.0, 0.0},
         {"Fetch encountered an error.", "Fetching data..."}},
        {"cancelled", TaskOutcome::Canceled, {LastFetchStatus::Failure, FetchFailureReason::Error, 0.0, 0.0},
         {"Fetch canceled.", "Fetch failed for unknown reason", "Fetching data..."}},
    };
    for (const auto& c : cases) {
        engine::Log::Clear();
        // One manager serves all rows, and the fetch opened by one answer is the one the next row
        // ends. The count therefore runs on, from 1 to 2 in the first row and from 5 to 6 in the
        // last.
        const int before = Fetches();
        ASSERT_TRUE(service().FinishFetch(c.outcome, c.info)) << c.name;
        EXPECT_EQ(Lines(), c.lines) << c.name;
        EXPECT_EQ(Fetches(), before + 1) << c.name;
        EXPECT_EQ(service().OpenFetches(), 1u) << c.name;
        EXPECT_EQ(Services::StandInLog().Count("ActivateAsync"), 0) << c.name;
    }
    // Five unsuccessful answers have left the built-in values standing.
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 70.0f);
    EXPECT_EQ(InterPacing::Current().levelPassedToShowInter, 5);
}

TEST_F(RemoteConfigManagerTest, ValuesAreWrittenOnlyOnceActivatedAndNoFetchFollows) {
    // The 12.5 given here comes back in the log line after activation as 12.50 s.
    ASSERT_TRUE(service().FinishFetch(TaskOutcome::Completed, {LastFetchStatus::Success, FetchFailureReason::Invalid, 0.0, 12.5}));
    EXPECT_EQ(Services::StandInLog().Count("ActivateAsync"), 1);
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 70.0f) << "written before activation";
    EXPECT_FALSE(manager->Applied());

    engine::Log::Clear();
    // Taken as they come: the second is cut to 32 bits, 2^32 + 3 -> 3.
    ASSERT_TRUE(service().FinishActivate({{"Inter_Time", 120}, {"LevelPassedToShowInter", (int64_t{1} << 32) + 3}}));
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 120.0f);
    EXPECT_EQ(InterPacing::Current().levelPassedToShowInter, 3);
    EXPECT_TRUE(manager->Applied());
    // Asserted, since front() on an empty vector is undefined.
    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines().front(), "Remote data loaded and ready (last fetch time 12.50 s).");
    EXPECT_EQ(Fetches(), 1);
    // A few more frames would show a fetch started from the update loop.
    for (int i = 0; i < 5; ++i) world.Tick(1.0f / 60.0f);
    EXPECT_EQ(Fetches(), 1);
}

// Keys are handled one by one: the missing one keeps 70 and is logged, while the other still
// changes to 2.
TEST_F(RemoteConfigManagerTest, AKeyTheServiceDoesNotHoldKeepsItsBuiltInValue) {
    service().FinishFetch(TaskOutcome::Completed, {LastFetchStatus::Success, FetchFailureReason::Invalid, 0.0, 1.0});
    service().FinishActivate({{"LevelPassedToShowInter", 2}});
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 70.0f);
    EXPECT_EQ(InterPacing::Current().levelPassedToShowInter, 2);
    EXPECT_TRUE(engine::Log::Contains("Remote config: no whole number for \"Inter_Time\"; keeping 70"));
}

TEST_F(RemoteConfigManagerTest, AnAnswerAfterTheManagerIsGoneChangesNothing) {
    service().FinishFetch(TaskOutcome::Completed, {LastFetchStatus::Success, FetchFailureReason::Invalid, 0.0, 1.0});
    world.Destroy(&manager->GetNode());
    // Gives the world a frame to carry out the removal while the activation is still open. The
    // late answer is accepted by the service, but its 9 must not reach the pacing.
    world.Tick(0.0f);
    EXPECT_TRUE(service().FinishActivate({{"Inter_Time", 9}}));
    EXPECT_EQ(InterPacing::Current().gapTimeInter, 70.0f);
}

} // namespace
