#pragma once
#include <cstdint>
#include <string>

#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Timeline.h"
#include "services/AdConfig.h"
#include "services/IAdMediation.h"

// What a full-screen ad of the local mediation is.
enum class AdKind : uint8_t { Interstitial, Rewarded };

// Draws the local mediation's ads: the game's own overlays above everything. The mediation
// decides what is on screen and when; the presenter only shows it and reports the player's
// close button through LocalMediation::CloseAd.
class IAdPresenter {
public:
    virtual ~IAdPresenter() = default;
    virtual void OpenAd(AdKind kind, const AdInfo& ad) = 0;
    virtual void CloseAd() = 0;
    // The strip at the bottom: shown with this height (layout units) or hidden.
    virtual void SetBanner(bool shown, float height, AdColor background) = 0;
    // The mediation's debugging screen: one line a network or ad unit.
    virtual void ShowDebugger(const std::string& text) = 0;
};

// A mediation SDK that runs inside the game: each load answers after the configured latency,
// filled at the configured rate (no network involved), and a shown ad is one of the game's own
// house ads. An interstitial can be closed once closeDelay has passed; a rewarded video pays
// its reward when it has played rewardDuration seconds, then closes itself, and pays nothing
// when closed before. All its time is real time, unaffected by the game's time scale.
class LocalMediation : public engine::Component, public IAdMediation {
public:
    static constexpr float kInitTime = 0.25f;
    static constexpr float kBannerRetry = 10.0f;
    static constexpr int32_t kErrorNoFill = 204;
    static constexpr int32_t kErrorUnknownUnit = -5603;
    static constexpr int32_t kErrorNotReady = -23;
    static constexpr int32_t kErrorBusy = -24;

    static LocalMediation* Create(engine::World& world, const AdConfig& config);

    // Not owned; set by the app's overlays. Without one the ads run unseen.
    void SetPresenter(IAdPresenter* presenter) { m_Presenter = presenter; }

    void SetSdkKey(const std::string& key) override { m_SdkKey = key; }
    void SetUserId(const std::string& id) override { m_UserId = id; }
    void InitializeSdk() override;
    bool IsInitialized() const override { return m_Initialized; }

    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, AdColor color) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    float GetAdaptiveBannerHeight(float width) const override;

    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId) override;

    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override;

    void ShowMediationDebugger() override;

    // The player's close button. An interstitial closes once closeDelay has passed since it
    // opened; a rewarded video closes at any time, paying nothing before its end. False when
    // nothing closed.
    bool CloseAd();
    bool AdOnScreen() const { return m_Showing != nullptr; }
    AdKind ShownKind() const { return m_ShownKind; }
    bool CanClose() const;
    // Seconds left of the rewarded video on screen (0 otherwise).
    float RewardRemaining() const;
    // Seconds left before the interstitial on screen can be closed (0 otherwise).
    float CloseRemaining() const;
    bool BannerVisible() const { return m_Banner.shown && m_Banner.state == State::Ready; }
    const std::string& UserId() const { return m_UserId; }

private:
    enum class State : uint8_t { None, Loading, Ready, Showing };
    struct Unit {
        const char* format = "";
        const AdFormatConfig* config = nullptr;
        AdFormatEvents* events = nullptr;
        State state = State::None;
        AdInfo info;
        engine::TweenHandle pending;
        bool created = false; // banner only
        bool shown = false;   // banner only
        bool paid = false;    // banner only: this load's impression has been reported
    };

    Unit* Find(const std::string& adUnitId, Unit& wanted);
    void Load(Unit& unit);
    void Answer(Unit& unit);
    void Show(Unit& unit, AdKind kind);
    void Finish(bool rewarded);
    void UpdateBanner();
    double Now() const;

    AdConfig m_Config;
    IAdPresenter* m_Presenter = nullptr;
    engine::Random m_Random{0x5A3Du};
    std::string m_SdkKey, m_UserId;
    bool m_Initialized = false;
    bool m_Initializing = false;
    Unit m_Banner, m_Inter, m_Reward;
    Unit* m_Showing = nullptr;
    AdKind m_ShownKind = AdKind::Interstitial;
    double m_ShownAt = 0.0;
    engine::TweenHandle m_RewardEnd;
    AdColor m_BannerColor;
};
