/*
 * Runs banner, interstitial and rewarded ads through one mediation SDK. Start subscribes and
 * begins the SDK's initialization; its completion event sets up the three formats, which from then
 * on are driven by the SDK's events. Interstitials and rewarded ads are loaded ahead: a closed ad
 * or a failed display asks for the next one at once, a failed load asks again after a growing
 * delay. Interstitials share the isBlockInter gate, which a countdown reopens. Banner changes
 * raise a layout event, and paid impressions go to analytics.
 */
#include "services/AdMediationManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/World.h"
#include "infra/EventHandler.h"
#include "infra/EventID.h"
#include "services/InterPacing.h"
#include "services/Analytics.h"
#include "services/AnalyticsManager.h"

using engine::TimeKind;

// The SDK is kept as a pointer, so it must outlive the manager. Everything here has to be set
// before Start runs, which gives up without an SDK and reads the key from m_Config.
AdMediationManager* AdMediationManager::Create(engine::World& world, IAdMediation& sdk, const AdConfig& config) {
    auto* manager = world.CreateNode("AdMediationManager")->AddComponent<AdMediationManager>();
    manager->m_Sdk = &sdk;
    manager->m_Config = config;
    manager->bannerAdUnitId = config.banner.adUnitId;
    manager->InterstitialUnitId = config.interstitial.adUnitId;
    manager->RewardAdUnitId = config.rewarded.adUnitId;
    manager->isTestMode = config.testMode;
    return manager;
}

// Doubles with each attempt up to the cap: attempt 1 gives 1 << 1 = 2 seconds, and attempt 3 gives
// 8 if the cap is at least 3. Clamping also keeps the shift count from being negative.
float AdMediationManager::RetryDelay(int32_t attempt) {
    const int32_t exponent = std::clamp(attempt, 0, kMaxRetryExponent);
    return static_cast<float>(1 << exponent);
}

void AdMediationManager::Start() {
    if (!m_Sdk) return;
    // Subscribed before InitializeSdk, so that an SDK that finishes at once is still heard.
    m_Sdk->OnSdkInitializedEvent += [this] { OnSdkInitialized(); };
    m_Sdk->SetSdkKey(m_Config.sdkKey);
    m_Sdk->SetUserId(kUserId);
    m_Sdk->InitializeSdk();
}

void AdMediationManager::OnSdkInitialized() {
    InitializeBannerAds();
    InitializeInterstitialAds();
    InitializeRewardedAds();
    // One handler serves all four formats; the unit id and the info passed with the event tell
    // them apart.
    auto revenue = [this](const std::string& unit, const AdInfo& info) { OnAdRevenuePaidEvent(unit, info); };
    m_Sdk->Interstitial.OnAdRevenuePaidEvent += revenue;
    m_Sdk->Rewarded.OnAdRevenuePaidEvent += revenue;
    m_Sdk->Banner.OnAdRevenuePaidEvent += revenue;
    m_Sdk->MRec.OnAdRevenuePaidEvent += revenue;
    if (isTestMode) m_Sdk->ShowMediationDebugger();
}

void AdMediationManager::InitializeBannerAds() {
    m_Sdk->CreateBanner(bannerAdUnitId, BannerPosition::BottomCenter);
    m_Sdk->SetBannerExtraParameter(bannerAdUnitId, "adaptive_banner", "true");
    m_Sdk->SetBannerBackgroundColor(bannerAdUnitId, AdColor{0.0f, 0.0f, 0.0f, 1.0f});
    // Must be set before the ShowBanner below, which calls the SDK only for a banner that has been
    // made.
    m_BannerMade = true;
    m_Sdk->Banner.OnAdLoadedEvent += [this](const std::string& unit, const AdInfo& info) {
        OnBannerAdLoadedEvent(unit, info);
    };
    // Load failures, clicks, expanding and collapsing need nothing from the game.
    m_Sdk->Banner.OnAdLoadFailedEvent += [](const std::string&, const AdErrorInfo&) {};
    m_Sdk->Banner.OnAdClickedEvent += [](const std::string&, const AdInfo&) {};
    m_Sdk->Banner.OnAdExpandedEvent += [](const std::string&, const AdInfo&) {};
    m_Sdk->Banner.OnAdCollapsedEvent += [](const std::string&, const AdInfo&) {};
    ShowBanner();
}

void AdMediationManager::OnBannerAdLoadedEvent(const std::string&, const AdInfo&) {
    // Set before the event goes out, so that a listener asking BannerSpace already gets the
    // banner's height.
    m_BannerLoaded = true;
    EventHandler::ExecuteEvent(EventID::m_rebuild_layout);
}

void AdMediationManager::InitializeInterstitialAds() {
    AdFormatEvents& e = m_Sdk->Interstitial;
    e.OnAdLoadedEvent += [this](const std::string& u, const AdInfo& i) { OnInterstitialLoadedEvent(u, i); };
    e.OnAdLoadFailedEvent += [this](const std::string& u, const AdErrorInfo& r) { OnInterstitialLoadFailedEvent(u, r); };
    e.OnAdDisplayedEvent += [](const std::string&, const AdInfo&) {};
    e.OnAdClickedEvent += [](const std::string&, const AdInfo&) {};
    e.OnAdHiddenEvent += [this](const std::string& u, const AdInfo& i) { OnInterstitialHiddenEvent(u, i); };
    e.OnAdDisplayFailedEvent += [this](const std::string& u, const AdErrorInfo& r, const AdInfo& i) {
        OnInterstitialDisplayFailedEvent(u, r, i);
    };
    // The first load comes after the handlers are in place, so its answer finds them whenever it
    // arrives.
    LoadInterstitial();
}

void AdMediationManager::InitializeRewardedAds() {
    AdFormatEvents& e = m_Sdk->Rewarded;
    e.OnAdLoadedEvent += [this](const std::string& u, const AdInfo& i) { OnRewardedAdLoadedEvent(u, i); };
    e.OnAdLoadFailedEvent += [this](const std::string& u, const AdErrorInfo& r) { OnRewardedAdLoadFailedEvent(u, r); };
    e.OnAdDisplayedEvent += [](const std::string&, const AdInfo&) {};
    e.OnAdClickedEvent += [](const std::string&, const AdInfo&) {};
    e.OnAdHiddenEvent += [this](const std::string& u, const AdInfo& i) { OnRewardedAdHiddenEvent(u, i); };
    e.OnAdDisplayFailedEvent += [this](const std::string& u, const AdErrorInfo& r, const AdInfo& i) {
        OnRewardedAdDisplayFailedEvent(u, r, i);
    };
    e.OnAdReceivedRewardEvent += [this](const std::string& u, const AdInfo& i) { OnRewardedAdReceivedRewardEvent(u, i); };
    LoadRewardedAd();
}

// ---- interstitials ----------------------------------------------------------------------------

void AdMediationManager::LoadInterstitial() {
    if (m_Sdk) m_Sdk->LoadInterstitial(InterstitialUnitId);
}

bool AdMediationManager::IsInterstitialReady() const {
    return m_Sdk && m_Sdk->IsInterstitialReady(InterstitialUnitId);
}

void AdMediationManager::ShowInterstitial() {
    if (isBlockInter || !m_Sdk) return;
    // With no ad ready the gate stays open: this call only asks for a load, and a later call can
    // show the ad.
    if (!IsInterstitialReady()) {
        LoadInterstitial();
        return;
    }
    // Closed before the SDK is called, so a show requested from within that call is turned away.
    isBlockInter = true;
    m_Sdk->ShowInterstitial(InterstitialUnitId);
    AnalyticsManager::LogEvent(AnalyticsManager::_Inter_Show);
    CountBlockTime();
}

void AdMediationManager::ShowInterstitial(const std::function<void()>& callback) {
    if (isBlockInter || !m_Sdk) return;
    if (!IsInterstitialReady()) {
        LoadInterstitial();
        return;
    }
    isBlockInter = true;
    m_Sdk->ShowInterstitial(InterstitialUnitId);
    CountBlockTime();
    // Runs right after the show call, not when the ad is closed. It does not run at all when the
    // gate is closed or no ad was ready.
    if (callback) callback();
}

void AdMediationManager::ShowInterstitialAdDelay() {
    if (isBlockInter || !IsInterstitialReady()) return;
    isBlockInter = true;
    isDelayInter = true;
    m_Sdk->ShowInterstitial(InterstitialUnitId);
}

void AdMediationManager::RetryLoad(int32_t& attempt, engine::TweenHandle& retry, void (AdMediationManager::*load)()) {
    // One pending retry a unit: a failure while one waits restarts it with the longer delay.
    ++attempt;
    // The attempt was counted first, so the first failure after a successful load waits
    // RetryDelay(1), 2 seconds, rather than 1.
    retry.Kill();
    retry = GetWorld().DelayedCall(RetryDelay(attempt), [this, load] { (this->*load)(); }, TimeKind::Unscaled).SetLink(this);
}

void AdMediationManager::CountBlockTime() {
    // One countdown: a new start replaces a running one, from the value configured now.
    m_BlockTime.Kill();
    // The gate opens when this ends, whichever ad started it. With a gate of 30 seconds, an
    // interstitial shown at 0 and a reward paid at 20 reopen it at 50, not at 30.
    m_BlockTime = GetWorld()
                      .DelayedCall(InterPacing::Current().TimeGateSeconds(), [this] { isBlockInter = false; }, TimeKind::Unscaled)
                      .SetLink(this);
}

// A load that succeeds ends the run of failures, so the next one starts again from the shortest
// retry delay.
void AdMediationManager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) { retryAttemptInter = 0; }

void AdMediationManager::OnInterstitialLoadFailedEvent(const std::string&, const AdErrorInfo&) {
    RetryLoad(retryAttemptInter, m_RetryInter, &AdMediationManager::LoadInterstitial);
}

void AdMediationManager::OnInterstitialDisplayFailedEvent(const std::string&, const AdErrorInfo&, const AdInfo&) {
    LoadInterstitial();
}

void AdMediationManager::OnInterstitialHiddenEvent(const std::string&, const AdInfo&) {
    isDelayInter = false;
    LoadInterstitial();
}

// ---- rewarded ads -----------------------------------------------------------------------------

void AdMediationManager::LoadRewardedAd() {
    if (m_Sdk) m_Sdk->LoadRewardedAd(RewardAdUnitId);
}

// Asking has a side effect: when the answer is false, a load has already been requested, so
// callers need not do it themselves.
bool AdMediationManager::IsRewardReady() {
    if (m_Sdk && m_Sdk->IsRewardedAdReady(RewardAdUnitId)) return true;
    LoadRewardedAd();
    return false;
}

void AdMediationManager::ShowRewardAd(std::function<void(bool)> callback) {
    if (!m_Sdk || !IsRewardReady()) return;
    // Stored before showing: the SDK may answer at once.
    CallbackFunc = std::move(callback);
    // Cleared for each show, so a reward noted for an earlier ad cannot pay for this one.
    isEarnedReward = false;
    m_Sdk->ShowRewardedAd(RewardAdUnitId);
    AnalyticsManager::LogEvent(AnalyticsManager::_Reward_Show);
}

void AdMediationManager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) { retryAttemptReward = 0; }

void AdMediationManager::OnRewardedAdLoadFailedEvent(const std::string&, const AdErrorInfo&) {
    RetryLoad(retryAttemptReward, m_RetryReward, &AdMediationManager::LoadRewardedAd);
}

void AdMediationManager::OnRewardedAdDisplayFailedEvent(const std::string&, const AdErrorInfo&, const AdInfo&) {
    LoadRewardedAd();
}

// Only notes the reward; the callback waits for the hidden event, so the player gets it once the
// ad is gone. This event must therefore come before the hidden one.
void AdMediationManager::OnRewardedAdReceivedRewardEvent(const std::string&, const AdInfo&) { isEarnedReward = true; }

void AdMediationManager::OnRewardedAdHiddenEvent(const std::string&, const AdInfo&) {
    LoadRewardedAd();
    // Closed without a reward: the callback is dropped, not called with false.
    if (!isEarnedReward) {
        CallbackFunc = nullptr;
        return;
    }
    isEarnedReward = false;
    // Taken out first: the reward may itself ask for another ad.
    std::function<void(bool)> callback = std::move(CallbackFunc);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly. This must
    // precede the call, or it would wipe a callback stored by a new ShowRewardAd made inside it.
    CallbackFunc = nullptr;
    if (callback) callback(true);
    // The pause after a reward is a full gap from now; it does not block interstitials that
    // were not blocked.
    CountBlockTime();
}

// ---- banner -----------------------------------------------------------------------------------

void AdMediationManager::ShowBanner() {
    // Recorded even when no banner exists yet. Until one has loaded BannerSpace stays 0, so no
    // layout event is needed here; the load handler raises it.
    m_BannerShown = true;
    if (m_Sdk && m_BannerMade) m_Sdk->ShowBanner(bannerAdUnitId);
    if (m_BannerLoaded) EventHandler::ExecuteEvent(EventID::m_rebuild_layout);
}

void AdMediationManager::HideBanner() {
    // Measured before the flag is cleared, since BannerSpace would give 0 afterwards. Hiding a
    // banner that took no space causes no rebuild.
    const bool had = BannerSpace() > 0.0f;
    m_BannerShown = false;
    if (m_Sdk && m_BannerMade) m_Sdk->HideBanner(bannerAdUnitId);
    if (had) EventHandler::ExecuteEvent(EventID::m_rebuild_layout);
}

void AdMediationManager::DelayShowBanner() {
    // A repeated call restarts the wait, leaving one pending show.
    twDelayBanner.Kill();
    twDelayBanner = GetWorld().DelayedCall(kDelayBanner, [this] { ShowBanner(); }, TimeKind::Unscaled).SetLink(this);
}

float AdMediationManager::GetBannerHeight() const {
    return m_Sdk ? m_Sdk->GetAdaptiveBannerHeight(1080.0f) : 0.0f;
}

float AdMediationManager::BannerSpace() const {
    // Both flags are needed: a banner that is wanted but still loading takes no space, nor does a
    // loaded one that is hidden.
    return m_BannerLoaded && m_BannerShown ? GetBannerHeight() : 0.0f;
}

// ---- revenue ----------------------------------------------------------------------------------

void AdMediationManager::OnAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& info) {
    // The same parameters go out under two event names, so an impression paying 0.01 is reported
    // as 0.01 in each; adding the two together would count it twice. The currency is fixed, so the
    // revenue must already be in US dollars.
    const AnalyticsParams params = {{"ad_platform", m_Config.adPlatform},
                                    {"ad_source", info.networkName},
                                    {"ad_unit_name", adUnitId},
                                    {"ad_format", info.adFormat},
                                    {"value", info.revenue},
                                    {"currency", std::string("USD")}};
    IAnalytics& analytics = Analytics::Service();
    analytics.LogEvent("ad_max", params);
    analytics.LogEvent("ad_impression", params);
}
