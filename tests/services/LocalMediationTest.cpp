/*
 * Drives LocalMediation through simulated time and compares the notifications it raises with
 * expected lists. The fixture owns a world, and Start creates the SDK in it, subscribes a recorder
 * and runs the clock past initialisation. Tests then load, show and close ads, using Run to move
 * time on. The recorder turns each callback into one line of text, so a single comparison covers
 * both which events came and their order. Start has to come before any ad call, and a test that
 * wants a second SDK must tear down and rebuild the world itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"
#include "infra/MonoSingleton.h"
#include "services/LocalMediation.h"

namespace {

// Every notification of the three formats, with its time, as one list of lines.
class Heard {
public:
    // Handlers capture this, so the recorder must stay at the same address while the SDK can still
    // raise events. Assigning a fresh Heard over it is fine, as that changes the contents and not
    // the address.
    void Listen(IAdMediation& sdk, engine::World& world) {
        m_World = &world;
        sdk.OnSdkInitializedEvent += [this] { Note("initialised"); };
        Listen(sdk.Banner, "banner");
        Listen(sdk.Interstitial, "inter");
        Listen(sdk.Rewarded, "reward");
    }
    std::vector<std::string> lines;
    std::vector<double> times;
    void Clear() {
        lines.clear();
        times.clear();
    }

private:
    // The prefix f is captured by value: the caller passes a temporary string that is gone long
    // before the first callback.
    void Listen(AdFormatEvents& e, const std::string& f) {
        e.OnAdLoadedEvent += [this, f](const std::string&, const AdInfo&) { Note(f + " loaded"); };
        // The error code goes into the line so that a test can tell a load without fill (204) from
        // an unknown unit.
        e.OnAdLoadFailedEvent += [this, f](const std::string&, const AdErrorInfo& r) {
            Note(f + " failed " + std::to_string(r.code));
        };
        e.OnAdDisplayedEvent += [this, f](const std::string&, const AdInfo&) { Note(f + " displayed"); };
        e.OnAdDisplayFailedEvent += [this, f](const std::string&, const AdErrorInfo&, const AdInfo&) {
            Note(f + " display failed");
        };
        e.OnAdHiddenEvent += [this, f](const std::string&, const AdInfo&) { Note(f + " hidden"); };
        e.OnAdReceivedRewardEvent += [this, f](const std::string&, const AdInfo&) { Note(f + " reward"); };
        e.OnAdRevenuePaidEvent += [this, f](const std::string&, const AdInfo& i) {
            Note(f + " paid " + i.networkName + " " + i.adFormat);
        };
    }
    // Adds to both lists together, so lines[i] happened at times[i].
    void Note(std::string line) {
        lines.push_back(std::move(line));
        times.push_back(m_World->UnscaledTime());
    }
    engine::World* m_World = nullptr;
};

class LocalMediationTest : public ::testing::Test {
protected:
    void SetUp() override { SingletonRegistry::ResetAll(); }
    // Drops the world before the singletons are reset. It leaves world null, so a test that calls
    // this itself has to make a new one before Start.
    void TearDown() override {
        world.reset();
        SingletonRegistry::ResetAll();
    }

    // Subscribes before InitializeSdk, so the initialised notification can't be missed, and
    // returns after kInitTime has passed. With a malformed key it still returns an SDK, but one
    // that is not initialised.
    LocalMediation& Start(AdConfig c) {
        config = c;
        sdk = LocalMediation::Create(*world, config);
        heard.Listen(*sdk, *world);
        sdk->SetSdkKey(config.sdkKey);
        sdk->InitializeSdk();
        Run(LocalMediation::kInitTime);
        return *sdk;
    }
    // Advances in ticks of at most 0.05 s and shortens the last one to land on the end: Run(0.12)
    // ticks 0.05, 0.05 and 0.02. The 1e-9 margin keeps rounding from adding one more, almost empty
    // tick.
    void Run(double seconds) {
        const double end = world->UnscaledTime() + seconds;
        while (world->UnscaledTime() < end - 1e-9) world->Tick(static_cast<float>(std::min(0.05, end - world->UnscaledTime())));
    }

    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    AdConfig config = AdConfig::Defaults();
    LocalMediation* sdk = nullptr;
    Heard heard;
};

TEST_F(LocalMediationTest, LoadsAnswerAfterTheLatencyFilledAtTheConfiguredRate) {
    for (float fill : {1.0f, 0.0f}) {
        SCOPED_TRACE(fill);
        // Each fill rate needs an SDK of its own, so the fixture is torn down and rebuilt by hand
        // inside the loop.
        TearDown();
        SetUp();
        world = std::make_unique<engine::World>();
        heard = Heard();
        AdConfig c = AdConfig::Defaults();
        c.interstitial.latency = 2.0f;
        c.interstitial.fillRate = fill;
        LocalMediation& ads = Start(c);
        EXPECT_EQ(heard.lines, std::vector<std::string>{"initialised"});
        heard.Clear();
        const double asked = world->UnscaledTime();
        ads.LoadInterstitial(c.interstitial.adUnitId);
        ads.LoadInterstitial(c.interstitial.adUnitId); // one load in flight at a time
        // Stops 0.05 s short of the 2 s latency. The next Run crosses it, and the first of its
        // 0.05 s ticks lands on 2.0, which is why the time can be checked to within 1e-6.
        Run(1.95);
        EXPECT_TRUE(heard.lines.empty());
        EXPECT_FALSE(ads.IsInterstitialReady(c.interstitial.adUnitId));
        Run(0.1);
        ASSERT_EQ(heard.lines.size(), 1u);
        // Only the extremes are tried, 1 for a sure fill and 0 for a sure failure, so chance plays
        // no part.
        EXPECT_EQ(heard.lines[0], fill > 0 ? "inter loaded" : "inter failed 204");
        EXPECT_NEAR(heard.times[0] - asked, 2.0, 1e-6);
        EXPECT_EQ(ads.IsInterstitialReady(c.interstitial.adUnitId), fill > 0);
    }
}

TEST_F(LocalMediationTest, ARewardedVideoPaysOnlyWhenPlayedToTheEndThenClosesItself) {
    AdConfig c = AdConfig::Defaults();
    c.rewarded.latency = 0.5f;
    LocalMediation& ads = Start(c);
    const std::string& unit = c.rewarded.adUnitId;
    ads.LoadRewardedAd(unit);
    Run(0.5);
    ASSERT_TRUE(ads.IsRewardedAdReady(unit));
    heard.Clear();

    ads.ShowRewardedAd(unit);
    EXPECT_TRUE(ads.AdOnScreen());
    // Revenue is reported as the ad appears, before and apart from the player's reward, so an ad
    // closed early has still paid.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"reward displayed", "reward paid HouseAds REWARDED"}));
    // The video is expected to last 15 s: after 14.9 s, 0.1 s remains and nothing new has been
    // raised.
    Run(14.9);
    EXPECT_NEAR(ads.RewardRemaining(), 0.1f, 1e-3f);
    EXPECT_EQ(heard.lines.size(), 2u) << "ended early";
    Run(0.1);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"reward displayed", "reward paid HouseAds REWARDED",
                                                     "reward reward", "reward hidden"}));
    EXPECT_FALSE(ads.AdOnScreen());
    EXPECT_FALSE(ads.IsRewardedAdReady(unit)) << "a shown ad is spent";

    // Closed two seconds before the end: hidden, no reward, and none later either.
    ads.LoadRewardedAd(unit);
    Run(0.5);
    heard.Clear();
    ads.ShowRewardedAd(unit);
    Run(13.0);
    EXPECT_TRUE(ads.CloseAd());
    // Goes on to 18 s after the start, past the 15 s at which an uncancelled timer would have paid
    // the reward.
    Run(5.0);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"reward displayed", "reward paid HouseAds REWARDED", "reward hidden"}));

    // Shown with nothing loaded: a display failure, nothing on screen.
    heard.Clear();
    ads.ShowRewardedAd(unit);
    EXPECT_EQ(heard.lines, std::vector<std::string>{"reward display failed"});
    EXPECT_FALSE(ads.AdOnScreen());
}

TEST_F(LocalMediationTest, AnInterstitialClosesOnlyOnceItsTimerHasRunAndOneAdShowsAtATime) {
    AdConfig c = AdConfig::Defaults();
    c.interCloseDelay = 3.0f;
    LocalMediation& ads = Start(c);
    ads.LoadInterstitial(c.interstitial.adUnitId);
    ads.LoadRewardedAd(c.rewarded.adUnitId);
    // Long enough for both loads to be answered, so both ads are ready before either is shown.
    Run(1.0);
    heard.Clear();
    ads.ShowInterstitial(c.interstitial.adUnitId);
    ads.ShowRewardedAd(c.rewarded.adUnitId); // over an ad on screen: refused
    EXPECT_EQ(ads.ShownKind(), AdKind::Interstitial);
    // 2.9 s is short of the 3 s close delay, so the close is refused; the next 0.1 s completes it.
    Run(2.9);
    EXPECT_FALSE(ads.CloseAd());
    Run(0.1);
    EXPECT_TRUE(ads.CloseAd());
    // The ad has already gone, so a second close reports false and raises no second hidden line.
    EXPECT_FALSE(ads.CloseAd());
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"inter displayed", "inter paid HouseAds INTER",
                                                     "reward display failed", "inter hidden"}));
    EXPECT_TRUE(ads.IsRewardedAdReady(c.rewarded.adUnitId)) << "the refused ad was lost";
}

TEST_F(LocalMediationTest, TheBannerLoadsOnceMadeAndPaysWhenFirstShown) {
    AdConfig c = AdConfig::Defaults();
    LocalMediation& ads = Start(c);
    heard.Clear();
    ads.CreateBanner(c.banner.adUnitId, BannerPosition::BottomCenter);
    Run(c.banner.latency);
    EXPECT_EQ(heard.lines, std::vector<std::string>{"banner loaded"});
    EXPECT_FALSE(ads.BannerVisible());
    ads.ShowBanner(c.banner.adUnitId);
    // Hiding and showing again adds no lines: displayed and paid are raised for the first showing
    // only, and a hidden banner raises nothing.
    ads.HideBanner(c.banner.adUnitId);
    ads.ShowBanner(c.banner.adUnitId);
    EXPECT_TRUE(ads.BannerVisible());
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"banner loaded", "banner displayed", "banner paid HouseAds BANNER"}));
}

TEST_F(LocalMediationTest, AKeyOrUnitOfTheWrongFormStaysOff) {
    engine::Log::Clear();
    AdConfig c = AdConfig::Defaults();
    c.sdkKey = "not-a-key";
    LocalMediation& ads = Start(c);
    EXPECT_FALSE(ads.IsInitialized());
    EXPECT_TRUE(heard.lines.empty());
    // Fatal on purpose, because back() on an empty list below would be undefined.
    ASSERT_FALSE(engine::Log::Entries().empty());
    EXPECT_NE(engine::Log::Entries().back().message.find("SDK key"), std::string::npos);
    ads.LoadInterstitial(c.interstitial.adUnitId);
    // Waits well beyond the load so that a late answer would show up too.
    Run(5.0);
    EXPECT_TRUE(heard.lines.empty());

    TearDown();
    SetUp();
    world = std::make_unique<engine::World>();
    heard = Heard();
    LocalMediation& good = Start(AdConfig::Defaults());
    heard.Clear();
    good.LoadInterstitial("0123456789abcdef");
    // No Run comes between the call and this check: an unknown unit fails inside the load call
    // itself, without waiting for the latency.
    EXPECT_EQ(heard.lines, std::vector<std::string>{"inter failed " + std::to_string(LocalMediation::kErrorUnknownUnit)});
}

} // namespace
