/*
 * Checks how the ad manager drives a mediation SDK: start-up order, load retries, the pause
 * between interstitials, reward payment, revenue reports and the room kept for the banner. A fake
 * SDK notes each request as text with a time and offers readiness flags, while the tests raise its
 * notifications by hand. The fixture joins the manager, the fake, an in-memory analytics sink and
 * a world whose clock moves just when a test ticks it. A test calls Start first, then alternates
 * notifications with Run and compares the noted calls, the recorded events and the manager's
 * state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/World.h"
#include "infra/EventHandler.h"
#include "infra/EventID.h"
#include "infra/MonoSingleton.h"
#include "services/AdMediationManager.h"
#include "services/Analytics.h"
#include "services/AnalyticsManager.h"
#include "services/InterPacing.h"

namespace {

// The SDK as a test drives it: it notes every call with the time, says ready when told, and
// the test sends the notifications.
class FakeMediation : public IAdMediation {
public:
    struct Call {
        std::string what;
        double time;
    };
    explicit FakeMediation(engine::World& world) : m_World(&world) {}

    void SetSdkKey(const std::string& key) override { Note("key " + key); }
    void SetUserId(const std::string& id) override { Note("user " + id); }
    void InitializeSdk() override { Note("init"); }
    bool IsInitialized() const override { return true; }
    void CreateBanner(const std::string& unit, BannerPosition p) override {
        Note("create banner " + unit + (p == BannerPosition::BottomCenter ? " bottom" : " top"));
    }
    void SetBannerExtraParameter(const std::string&, const std::string& key, const std::string& value) override {
        Note("banner " + key + "=" + value);
    }
    // Notes the sum of the three colour channels and then the alpha, each cut to a whole number,
    // so opaque black reads "0 1".
    void SetBannerBackgroundColor(const std::string&, AdColor c) override {
        Note("banner colour " + std::to_string(static_cast<int>(c.r + c.g + c.b)) + " " + std::to_string(static_cast<int>(c.a)));
    }
    void ShowBanner(const std::string&) override { Note("show banner"); }
    void HideBanner(const std::string&) override { Note("hide banner"); }
    // The same height whatever the width; the banner test expects this 150 back from BannerSpace.
    float GetAdaptiveBannerHeight(float) const override { return 150.0f; }
    void LoadInterstitial(const std::string&) override { Note("load inter"); }
    bool IsInterstitialReady(const std::string&) const override { return interReady; }
    // Showing uses up the ready ad, so a test must raise interReady again before another one can
    // show. ShowRewardedAd treats rewardReady the same way.
    void ShowInterstitial(const std::string&) override {
        Note("show inter");
        interReady = false;
    }
    void LoadRewardedAd(const std::string&) override { Note("load reward"); }
    bool IsRewardedAdReady(const std::string&) const override { return rewardReady; }
    void ShowRewardedAd(const std::string&) override {
        Note("show reward");
        rewardReady = false;
    }
    void ShowMediationDebugger() override { Note("debugger"); }

    // Matches the whole text, so a call noted with a unit id or a value must be asked for with it;
    // "load inter" carries none.
    int Count(const std::string& what) const {
        int n = 0;
        for (const Call& c : calls) n += c.what == what;
        return n;
    }
    std::vector<double> Times(const std::string& what) const {
        std::vector<double> out;
        for (const Call& c : calls)
            if (c.what == what) out.push_back(c.time);
        return out;
    }

    std::vector<Call> calls;
    bool interReady = false;
    bool rewardReady = false;

private:
    // Stamped with unscaled time, so pauses can be measured in real seconds even while a test
    // slows the game down.
    void Note(std::string what) { calls.push_back({std::move(what), m_World->UnscaledTime()}); }
    // A pointer and not a reference, because a reference member would rule out assignment, and the
    // start-up test assigns a new fake over the old one.
    engine::World* m_World;
};

class AdMediationManagerTest : public ::testing::Test {
protected:
    // Singletons, event handlers, the analytics sink and the interstitial gap are shared by the
    // whole process. They are reset before and after each test, so one that sets the gap to 20 s
    // leaves nothing behind for the next.
    void SetUp() override {
        SingletonRegistry::ResetAll();
        EventHandler::ResetForTests();
        Analytics::Install(&events);
        InterPacing::Current().gapTimeInter = InterPacing::kBuiltInGapTimeInter;
    }
    void TearDown() override {
        // The world goes first, while the analytics sink and the event handlers are still in place
        // for whatever its destruction calls.
        world.reset();
        // The installed sink is a member of this fixture, so it has to be taken out before the
        // fixture is destroyed.
        Analytics::Install(nullptr);
        InterPacing::Current().gapTimeInter = InterPacing::kBuiltInGapTimeInter;
        EventHandler::ResetForTests();
        SingletonRegistry::ResetAll();
    }

    // The manager started and the SDK reported itself initialised.
    AdMediationManager& Start(AdConfig config = AdConfig::Defaults()) {
        // The initialised event is sent by hand below because the fake's InitializeSdk just notes
        // the call and never answers.
        manager = AdMediationManager::Create(*world, sdk, config);
        world->Tick(0.0f);
        sdk.OnSdkInitializedEvent();
        return *manager;
    }
    // Advances the unscaled clock in ticks of at most 0.25 s, the last one shortened to end on
    // time: Run(2.75) takes eleven ticks. The 1e-9 margin stops a rounding remainder from adding
    // one more tiny tick.
    void Run(double seconds) {
        const double end = world->UnscaledTime() + seconds;
        while (world->UnscaledTime() < end - 1e-9) world->Tick(static_cast<float>(std::min(0.25, end - world->UnscaledTime())));
    }
    // Chosen by the first letter: 'i' for interstitial, 'r' for rewarded, anything else for the
    // banner. It reads the manager's own configuration, so Start must have run.
    const std::string& Unit(const char* format) const {
        const AdConfig& c = manager->Config();
        return format[0] == 'i' ? c.interstitial.adUnitId : format[0] == 'r' ? c.rewarded.adUnitId : c.banner.adUnitId;
    }

    // Declared before sdk because members are initialised in this order and sdk's initialiser
    // dereferences world.
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    FakeMediation sdk{*world};
    MemoryAnalytics events;
    AdMediationManager* manager = nullptr;
};

TEST_F(AdMediationManagerTest, StartsTheSdkThenMakesTheBannerAndLoadsBothFullScreenFormats) {
    for (bool testMode : {false, true}) {
        SCOPED_TRACE(testMode);
        // The framework has already run SetUp once, so each round tears that down and builds a
        // fresh state. TearDown leaves world null, hence the new one, and the fake is replaced so
        // that it points to that world and starts with an empty call list.
        TearDown();
        SetUp();
        world = std::make_unique<engine::World>();
        sdk = FakeMediation(*world);
        AdConfig config = AdConfig::Defaults();
        config.testMode = testMode;
        Start(config);
        std::vector<std::string> what;
        for (const auto& c : sdk.calls) what.push_back(c.what);
        // The whole list is compared, so an extra, missing or reordered call fails. Test mode may
        // add just the debugger, at the very end.
        std::vector<std::string> expected = {"key " + config.sdkKey,
                                             "user USER_ID",
                                             "init",
                                             "create banner " + config.banner.adUnitId + " bottom",
                                             "banner adaptive_banner=true",
                                             "banner colour 0 1",
                                             "show banner",
                                             "load inter",
                                             "load reward"};
        if (testMode) expected.push_back("debugger");
        EXPECT_EQ(what, expected);
        // Every format's paid impressions are reported, the medium rectangle's too.
        for (const AdFormatEvents* e : {&sdk.Banner, &sdk.Interstitial, &sdk.Rewarded, &sdk.MRec})
            EXPECT_GE(e->OnAdRevenuePaidEvent.Count(), 1u);
    }
}

TEST_F(AdMediationManagerTest, LoadFailuresRetryAfterDoublingPausesUpTo64SecondsAndASuccessStartsOver) {
    Start();
    // Failure n of a row is retried 2^min(6, n) s later; a load in between starts the row again.
    struct Step {
        bool fails;
        double retryAfter; // 0: no retry
    };
    const Step steps[] = {{true, 2}, {true, 4}, {true, 8}, {false, 0}, {true, 2}, {true, 4}, {true, 8},
                          {true, 16}, {true, 32}, {true, 64}, {true, 64}, {false, 0}, {true, 2}};
    // The interstitial row ends on a failure, yet the reward row must begin at 2 s again; a
    // failure count shared by both formats would make it 4 s.
    for (const char* format : {"inter", "reward"}) {
        SCOPED_TRACE(format);
        // Within this loop the name hides the fixture's analytics sink, which is also called
        // events.
        AdFormatEvents& events = format[0] == 'i' ? sdk.Interstitial : sdk.Rewarded;
        const std::string load = std::string("load ") + format;
        for (const Step& s : steps) {
            const size_t before = sdk.Times(load).size();
            const double at = world->UnscaledTime();
            if (s.fails) {
                events.OnAdLoadFailedEvent(Unit(format), AdErrorInfo{204, "no fill"});
            } else {
                events.OnAdLoadedEvent(Unit(format), AdInfo{});
            }
            // Stops one tick short of the retry: for a 2 s pause there must be no load by 1.75 s
            // and exactly one by 2 s. After a success it waits 70 s, longer than the longest pause
            // of 64 s, so a leftover retry would be noticed.
            Run(s.retryAfter > 0 ? s.retryAfter - 0.25 : 70.0);
            EXPECT_EQ(sdk.Times(load).size(), before) << "retried too early";
            if (s.retryAfter == 0) continue;
            Run(0.25);
            ASSERT_EQ(sdk.Times(load).size(), before + 1);
            EXPECT_NEAR(sdk.Times(load).back() - at, s.retryAfter, 1e-6);
        }
    }
}

TEST_F(AdMediationManagerTest, AnInterstitialPausesTheNextForTheGapInRealTime) {
    AdMediationManager& ads = Start();
    // None ready: a load is asked for and nothing shows.
    const int loads = sdk.Count("load inter");
    ads.ShowInterstitial();
    EXPECT_EQ(sdk.Count("show inter"), 0);
    EXPECT_EQ(sdk.Count("load inter"), loads + 1);
    EXPECT_EQ(events.Count(AnalyticsManager::_Inter_Show), 0);

    // The gap is read when the pause starts, and the game's time scale does not stretch it.
    InterPacing::Current().gapTimeInter = 20.0f;
    // At a quarter of normal speed, a 20 s pause counted in game time would last 80 s of the
    // unscaled time that Run measures.
    world->SetTimeScale(0.25f);
    sdk.interReady = true;
    ads.ShowInterstitial();
    EXPECT_EQ(sdk.Count("show inter"), 1);
    EXPECT_EQ(events.Count(AnalyticsManager::_Inter_Show), 1);
    EXPECT_TRUE(ads.isBlockInter);
    // Changed once the pause is running; the block must still lift after the 20 s read at its
    // start.
    InterPacing::Current().gapTimeInter = 70.0f;

    // The first showing cleared the flag. With an ad ready again, the pause is the one thing left
    // that can refuse the next call.
    sdk.interReady = true;
    Run(19.75);
    ads.ShowInterstitial();
    EXPECT_EQ(sdk.Count("show inter"), 1) << "shown inside the pause";
    Run(0.25);
    EXPECT_FALSE(ads.isBlockInter);
    // The refused call left the ad unused, so interReady is still true here and needs no new
    // raise.
    ads.ShowInterstitial();
    EXPECT_EQ(sdk.Count("show inter"), 2);

    // Hidden or failed on screen: the next one is loaded at once.
    const int before = sdk.Count("load inter");
    sdk.Interstitial.OnAdHiddenEvent(Unit("inter"), AdInfo{});
    sdk.Interstitial.OnAdDisplayFailedEvent(Unit("inter"), AdErrorInfo{}, AdInfo{});
    EXPECT_EQ(sdk.Count("load inter"), before + 2);
}

TEST_F(AdMediationManagerTest, TheRewardIsPaidOnlyWhenEarnedBeforeTheAdClosesAndItExtendsThePause) {
    AdMediationManager& ads = Start();
    std::vector<bool> paid;
    auto callback = [&paid](bool ok) { paid.push_back(ok); };

    // Nothing ready: a load, no ad, and the callback never hears of it.
    ads.ShowRewardAd(callback);
    // A close with no ad on screen must not pay the callback that was just passed in.
    sdk.Rewarded.OnAdHiddenEvent(Unit("reward"), AdInfo{});
    EXPECT_EQ(sdk.Count("show reward"), 0);
    EXPECT_TRUE(paid.empty());
    EXPECT_EQ(events.Count(AnalyticsManager::_Reward_Show), 0);

    // Closed early: the next ad is loaded, nothing paid.
    sdk.rewardReady = true;
    ads.ShowRewardAd(callback);
    EXPECT_EQ(events.Count(AnalyticsManager::_Reward_Show), 1);
    const int loads = sdk.Count("load reward");
    sdk.Rewarded.OnAdHiddenEvent(Unit("reward"), AdInfo{});
    EXPECT_EQ(sdk.Count("load reward"), loads + 1);
    EXPECT_TRUE(paid.empty());

    // An interstitial starts the pause; 60 s on a reward is watched to the end, and the pause
    // runs a full gap from then.
    sdk.interReady = true;
    ads.ShowInterstitial();
    // The pause has 10 s left after this. Closing the earned reward starts a full 70 s anew, so
    // the block lifts 130 s after the interstitial and not 70 s after it.
    Run(60.0);
    sdk.rewardReady = true;
    ads.ShowRewardAd(callback);
    sdk.Rewarded.OnAdReceivedRewardEvent(Unit("reward"), AdInfo{});
    EXPECT_TRUE(paid.empty()) << "paid before the ad closed";
    sdk.Rewarded.OnAdHiddenEvent(Unit("reward"), AdInfo{});
    // The callback has been handed over three times by now, but a single entry is expected:
    // neither the request without an ad nor the showing closed early may pay later.
    EXPECT_EQ(paid, std::vector<bool>{true});
    EXPECT_FALSE(ads.isEarnedReward);
    sdk.Rewarded.OnAdHiddenEvent(Unit("reward"), AdInfo{});
    EXPECT_EQ(paid.size(), 1u) << "one reward paid twice";
    Run(69.75);
    EXPECT_TRUE(ads.isBlockInter);
    Run(0.25);
    EXPECT_FALSE(ads.isBlockInter);

    // With no interstitial pause running, a reward's countdown does not start one.
    sdk.rewardReady = true;
    ads.ShowRewardAd(callback);
    sdk.Rewarded.OnAdReceivedRewardEvent(Unit("reward"), AdInfo{});
    sdk.Rewarded.OnAdHiddenEvent(Unit("reward"), AdInfo{});
    EXPECT_EQ(paid.size(), 2u);
    EXPECT_FALSE(ads.isBlockInter);
}

TEST_F(AdMediationManagerTest, EveryPaidImpressionIsReportedTwiceWithSixParametersInOrder) {
    Start();
    sdk.Rewarded.OnAdRevenuePaidEvent(Unit("reward"), AdInfo{Unit("reward"), "REWARDED", "HouseAds", 0.021});
    sdk.Banner.OnAdRevenuePaidEvent(Unit("banner"), AdInfo{Unit("banner"), "BANNER", "Other", 0.0004});
    // Two impressions make two events each, in the order sent: 0 and 1 belong to the reward, 2 and
    // 3 to the banner.
    ASSERT_EQ(events.Events().size(), 4u);
    const AnalyticsParams reward = {{"ad_platform", std::string("Sawdust Local Mediation")},
                                    {"ad_source", std::string("HouseAds")},
                                    {"ad_unit_name", Unit("reward")},
                                    {"ad_format", std::string("REWARDED")},
                                    {"value", 0.021},
                                    {"currency", std::string("USD")}};
    EXPECT_EQ(events.Events()[0].name, "ad_max");
    EXPECT_EQ(events.Events()[1].name, "ad_impression");
    EXPECT_EQ(events.Events()[0].params, reward);
    EXPECT_EQ(events.Events()[1].params, reward);
    EXPECT_EQ(events.Events()[3].name, "ad_impression");
    // Parameter 1 is ad_source, which must come from the banner's own AdInfo and not from the
    // reward reported before it.
    EXPECT_EQ(std::get<std::string>(events.Events()[3].params[1].second), "Other");
}

// Counts "rebuild_layout".
struct LayoutListener {
    void OnRebuild() { ++heard; }
    int heard = 0;
};

TEST_F(AdMediationManagerTest, ALoadedBannerAsksForTheLayoutAgainAndTakesRoomOnlyWhileShown) {
    LayoutListener listener;
    // Registered before Start, so a layout request made during start-up would be counted; showing
    // a banner that has not loaded must cause none.
    EventHandler::RegisterEvent(EventID::m_rebuild_layout, Action<>::Bind(&listener, &LayoutListener::OnRebuild));
    AdMediationManager& ads = Start();
    EXPECT_EQ(listener.heard, 0);
    EXPECT_EQ(ads.BannerSpace(), 0.0f) << "room for a banner that has not loaded";
    sdk.Banner.OnAdLoadedEvent(Unit("banner"), AdInfo{});
    EXPECT_EQ(listener.heard, 1);
    EXPECT_EQ(ads.BannerSpace(), 150.0f);
    ads.HideBanner();
    EXPECT_EQ(listener.heard, 2);
    EXPECT_EQ(ads.BannerSpace(), 0.0f);
    ads.DelayShowBanner();
    ads.DelayShowBanner(); // the second replaces the first
    // The delay is 3 s: still no room at 2.75 s, the full height one tick later.
    Run(2.75);
    EXPECT_EQ(ads.BannerSpace(), 0.0f);
    Run(0.25);
    EXPECT_EQ(ads.BannerSpace(), 150.0f);
    // One showing from start-up and one from the delay; had both delayed calls run, this would be
    // 3.
    EXPECT_EQ(sdk.Count("show banner"), 2);
    // The listener is a local and is gone before TearDown clears the handlers, so it is removed
    // here, by an Action built anew from the same object and method.
    EventHandler::UnregisterEvent(EventID::m_rebuild_layout, Action<>::Bind(&listener, &LayoutListener::OnRebuild));
}

} // namespace
