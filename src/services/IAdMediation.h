#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The ad mediation SDK as the game uses it: initialisation, three ad formats with their load /
// show / ready operations, and the notifications each format sends. Notifications arrive on
// the main thread, from inside a frame.

// A list of handlers; subscribing adds one, sending calls each in the order subscribed.
template <class... Args>
class AdSignal {
public:
    void operator+=(std::function<void(Args...)> handler) { m_Handlers.push_back(std::move(handler)); }
    void operator()(const Args&... args) const {
        // A handler may subscribe more; only those there when sending started are called.
        const size_t n = m_Handlers.size();
        for (size_t i = 0; i < n; ++i) m_Handlers[i](args...);
    }
    size_t Count() const { return m_Handlers.size(); }
    void Clear() { m_Handlers.clear(); }

private:
    std::vector<std::function<void(Args...)>> m_Handlers;
};

// What the SDK tells about one ad: its unit, who served it and what it paid.
struct AdInfo {
    std::string adUnitId;
    std::string adFormat;    // "BANNER", "INTER", "REWARDED", "MREC"
    std::string networkName; // the network that filled it
    double revenue = 0.0;    // in US dollars; for a load notification the expected revenue
};

struct AdErrorInfo {
    int32_t code = 0;
    std::string message;
};

// The notifications of one format. Not every format sends every one (a banner has no hidden,
// only a rewarded ad has reward received).
struct AdFormatEvents {
    AdSignal<std::string, AdInfo> OnAdLoadedEvent;
    AdSignal<std::string, AdErrorInfo> OnAdLoadFailedEvent;
    AdSignal<std::string, AdInfo> OnAdDisplayedEvent;
    AdSignal<std::string, AdErrorInfo, AdInfo> OnAdDisplayFailedEvent;
    AdSignal<std::string, AdInfo> OnAdClickedEvent;
    AdSignal<std::string, AdInfo> OnAdHiddenEvent;
    AdSignal<std::string, AdInfo> OnAdRevenuePaidEvent;
    AdSignal<std::string, AdInfo> OnAdReceivedRewardEvent;
    AdSignal<std::string, AdInfo> OnAdExpandedEvent;
    AdSignal<std::string, AdInfo> OnAdCollapsedEvent;
};

enum class BannerPosition { BottomCenter, TopCenter };

struct AdColor {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

class IAdMediation {
public:
    virtual ~IAdMediation() = default;

    AdSignal<> OnSdkInitializedEvent;
    AdFormatEvents Banner, Interstitial, Rewarded, MRec;

    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    // Sends OnSdkInitializedEvent when done, never from inside this call.
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;

    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key,
                                         const std::string& value) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, AdColor color) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
    // The height of an adaptive banner across a screen `width` wide, in the same units.
    virtual float GetAdaptiveBannerHeight(float width) const = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

    // A screen listing the mediation's networks and their state, for checking a build.
    virtual void ShowMediationDebugger() = 0;
};
