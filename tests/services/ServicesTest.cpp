#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/World.h"
#include "infra/MonoSingleton.h"
#include "services/Services.h"

namespace {

// A real manager standing for all four: what it was asked, in order.
class FakeManagers : public engine::Component, public ISound, public IHaptics, public IAds, public IRatePrompt {
public:
    // One list for all the interfaces, so the order of calls across them can be compared.
    std::vector<std::string> heard;
    void PlaySound(std::string_view clip, float) override { heard.push_back(std::string(clip)); }
    void PlayEatSound() override { heard.push_back("eat"); }
    void UpdateVolume() override { heard.push_back("volume"); }
    void PlayVibrationByType(VIBRATION_TYPE type) override { heard.push_back(VibrationName(type)); }
    void PlayDefault() override { heard.push_back("default"); }
    void ShowInter() override { heard.push_back("inter"); }
    void ShowBanner() override { heard.push_back("banner"); }
    void HideBanner() override { heard.push_back("hide banner"); }
    // The callback is discarded, so a reward asked of this fake never pays.
    void ShowReward(std::function<void(bool)>) override { heard.push_back("reward"); }
    void Show() override { heard.push_back("rate"); }
};

// The expected lists below rely on this order and on exactly one call per interface.
void CallEach() {
    Services::Sound().PlaySound(SoundClip::yes, 1.0f);
    Services::Haptics().PlayVibrationByType(VIBRATION_TYPE::MEDIUM);
    Services::Ads().ShowInter();
    Services::RatePrompt().Show();
}

// The pointer converts to each of the four interfaces, so the cast names the one being installed.
void InstallAll(FakeManagers* m) {
    Services::Install(static_cast<ISound*>(m));
    Services::Install(static_cast<IHaptics*>(m));
    Services::Install(static_cast<IAds*>(m));
    Services::Install(static_cast<IRatePrompt*>(m));
}

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { SingletonRegistry::ResetAll(); }
    void TearDown() override { SingletonRegistry::ResetAll(); }
};

TEST_F(ServicesTest, StandInsTakeTheCallsUntilARealManagerIsInstalledAndAgainOnceItIsGone) {
    engine::World world;
    CallEach();
    EXPECT_EQ(Services::StandInLog().Names(),
              (std::vector<std::string>{"PlaySound", "PlayVibrationByType", "ShowInter", "ShowRatePrompt"}));
    EXPECT_EQ(Services::StandInLog().Details("PlaySound"), std::vector<std::string>{"yes 1"});
    EXPECT_EQ(Services::StandInLog().Details("PlayVibrationByType"), std::vector<std::string>{"MEDIUM"});

    Services::StandInLog().Clear();
    auto* real = world.CreateNode("Managers")->AddComponent<FakeManagers>();
    InstallAll(real);
    CallEach();
    EXPECT_EQ(real->heard, (std::vector<std::string>{"yes", "MEDIUM", "inter", "rate"}));
    EXPECT_TRUE(Services::StandInLog().Calls().empty());

    // The manager leaves the scene without uninstalling itself: nobody calls into it again.
    world.Destroy(&real->GetNode());
    world.Tick(1.0f / 60.0f);
    CallEach();
    EXPECT_EQ(Services::StandInLog().Calls().size(), 4u);
}

TEST_F(ServicesTest, InstallingNothingOrResettingGoesBackToTheStandIns) {
    FakeManagers plain; // not in any world: installed until told otherwise
    InstallAll(&plain);
    // A null pointer takes out the ads alone; the other three stay with the fake.
    Services::Install(static_cast<IAds*>(nullptr));
    CallEach();
    EXPECT_EQ(plain.heard, (std::vector<std::string>{"yes", "MEDIUM", "rate"}));
    EXPECT_EQ(Services::StandInLog().Names(), std::vector<std::string>{"ShowInter"});

    // Also lets go of the local object before it leaves scope.
    SingletonRegistry::ResetAll();
    EXPECT_TRUE(Services::StandInLog().Calls().empty());
    CallEach();
    // Still the three from before the reset, so none of the new calls reached it.
    EXPECT_EQ(plain.heard.size(), 3u);
    EXPECT_EQ(Services::StandInLog().Calls().size(), 4u);
}

TEST_F(ServicesTest, TheStandInRewardPaysOnlyWhenEarned) {
    // Nothing is installed, so this is the object that Services::Ads() reaches below.
    RecordingAds& ads = Services::AdsStandIn();
    EXPECT_FALSE(ads.FinishReward(true)); // nothing open
    for (const bool earned : {true, false}) {
        // Captured by reference, which holds because the reward is finished within the same round.
        // An unearned reward leaves it empty: the callback is not called with false, it is not
        // called at all.
        std::vector<bool> paid;
        Services::Ads().ShowReward([&paid](bool success) { paid.push_back(success); });
        EXPECT_TRUE(ads.RewardOpen());
        EXPECT_TRUE(ads.FinishReward(earned));
        EXPECT_FALSE(ads.RewardOpen());
        EXPECT_EQ(paid, earned ? std::vector<bool>{true} : std::vector<bool>{}) << earned;
    }
}

TEST(CallLog, KeepsTheNewestCallsWithTheWorldsRealTime) {
    engine::World world;
    world.Tick(0.25f);
    CallLog log;
    log.Note("first");
    EXPECT_DOUBLE_EQ(log.FirstTime("first"), world.UnscaledTime());
    // A name that was never noted gives -1, which no real time can be mistaken for.
    EXPECT_EQ(log.FirstTime("never"), -1.0);

    // Enough to overflow the log whatever its limit: a limit of 100 would give 207 calls, the last
    // with detail "206".
    const int total = static_cast<int>(CallLog::kMaxCalls) * 2 + 7;
    for (int i = 0; i < total; ++i) log.Note("n", std::to_string(i));
    EXPECT_LE(log.Calls().size(), CallLog::kMaxCalls);
    // The size may fall below the limit after a trim, but not below half of it.
    EXPECT_GE(log.Calls().size(), CallLog::kMaxCalls / 2);
    EXPECT_EQ(log.Calls().back().detail, std::to_string(total - 1));
    EXPECT_EQ(log.Count("first"), 0); // the oldest went first
}

} // namespace
