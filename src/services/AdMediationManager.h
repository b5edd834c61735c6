#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Timeline.h"
#include "infra/MonoSingleton.h"
#include "services/AdConfig.h"
#include "services/IAdMediation.h"

// Talks to the ad mediation SDK: starts it, keeps an interstitial and a rewarded ad loaded
// (retrying with a growing pause after failures), shows them when asked and allowed, and
// reports every paid impression to analytics. Interstitials pause for gapTimeInter seconds
// after one is shown; a paid-out rewarded ad starts the same pause.
class AdMediationManager : public MonoSingleton<AdMediationManager> {
public:
    static constexpr const char* kUserId = "USER_ID";
    static constexpr float kDelayBanner = 3.0f;
    static constexpr int32_t kMaxRetryExponent = 6;

    std::string bannerAdUnitId;
    std::string InterstitialUnitId;
    std::string RewardAdUnitId;
    std::function<void(bool)> CallbackFunc;
    int32_t retryAttemptReward = 0;
    int32_t retryAttemptInter = 0;
    bool isBlockInter = false;
    bool isEarnedReward = false;
    bool isDelayInter = false;
    bool isTestMode = false;
    engine::TweenHandle twDelayBanner;

    // Made on its own node over `sdk` (not owned, outlives the manager); it starts the SDK on
    // its first frame.
    static AdMediationManager* Create(engine::World& world, IAdMediation& sdk, const AdConfig& config);

    void ShowInterstitial();
    void ShowInterstitial(const std::function<void()>& callback);
    void ShowInterstitialAdDelay();
    void ShowRewardAd(std::function<void(bool)> callback);
    void ShowBanner();
    void HideBanner();
    void DelayShowBanner();
    void LoadInterstitial();
    void LoadRewardedAd();
    bool IsInterstitialReady() const;
    // Asks for a load when none is ready.
    bool IsRewardReady();
    float GetBannerHeight() const;

    // The room the banner takes at the bottom of the screen now: its height once it has loaded
    // and while it is shown, else 0. The screens read it on "rebuild_layout".
    float BannerSpace() const;
    bool BannerShown() const { return m_BannerShown; }
    // Seconds before the retry after `attempt` consecutive load failures: 2, 4, ... 64.
    static float RetryDelay(int32_t attempt);
    // The pause after an interstitial (or a reward) is counting down.
    bool BlockCountdownRunning() const { return m_BlockTime.IsActive(); }

    const AdConfig& Config() const { return m_Config; }

protected:
    void Start() override;

private:
    void OnSdkInitialized();
    void InitializeBannerAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void CountBlockTime();
    // Counts a failed load of one unit and asks again after the back-off for that count.
    void RetryLoad(int32_t& attempt, engine::TweenHandle& retry, void (AdMediationManager::*load)());
    void OnAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& info);

    void OnBannerAdLoadedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& error);
    void OnInterstitialDisplayFailedEvent(const std::string& adUnitId, const AdErrorInfo& error, const AdInfo& info);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& error);
    void OnRewardedAdDisplayFailedEvent(const std::string& adUnitId, const AdErrorInfo& error, const AdInfo& info);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const AdInfo& info);

    IAdMediation* m_Sdk = nullptr;
    AdConfig m_Config;
    engine::TweenHandle m_BlockTime;
    engine::TweenHandle m_RetryInter;
    engine::TweenHandle m_RetryReward;
    bool m_BannerLoaded = false;
    bool m_BannerShown = false;
    bool m_BannerMade = false;
};
