/*
 * Plays ads inside the game: a load answers after a delay by a random draw, and a shown ad is
 * timed and reported through its format's events. Each format has a Unit whose state goes None,
 * Loading, Ready and, for the full-screen ones, Showing, then back to None. InitializeSdk must
 * have finished before Find hands out a unit. The full-screen formats share m_Showing, so one such
 * ad is open at a time, while a filled banner stays Ready and is drawn by UpdateBanner.
 */
#include "services/LocalMediation.h"

#include <cstdio>

#include "engine/Log.h"
#include "engine/World.h"

using engine::TimeKind;

LocalMediation* LocalMediation::Create(engine::World& world, const AdConfig& config) {
    auto* sdk = world.CreateNode("LocalMediation")->AddComponent<LocalMediation>();
    sdk->m_Config = config;
    sdk->m_Banner.format = "BANNER";
    // The units point into the component's own config copy and event members, so the caller's
    // config may go away, but the component must stay at its address.
    sdk->m_Banner.config = &sdk->m_Config.banner;
    sdk->m_Banner.events = &sdk->Banner;
    sdk->m_Inter.format = "INTER";
    sdk->m_Inter.config = &sdk->m_Config.interstitial;
    sdk->m_Inter.events = &sdk->Interstitial;
    sdk->m_Reward.format = "REWARDED";
    sdk->m_Reward.config = &sdk->m_Config.rewarded;
    sdk->m_Reward.events = &sdk->Rewarded;
    return sdk;
}

double LocalMediation::Now() const { return GetWorld().UnscaledTime(); }

void LocalMediation::InitializeSdk() {
    if (m_Initialized || m_Initializing) return;
    // A refused key leaves both flags false, so a later call with a valid key can still start up.
    if (!AdConfig::IsSdkKey(m_SdkKey)) {
        engine::Log::Error("ads: the SDK key is not 86 letters, digits or underscores; advertising stays off");
        return;
    }
    m_Initializing = true;
    GetWorld()
        .DelayedCall(
            kInitTime,
            [this] {
                // The flags change before the event, so a handler can request its first loads at
                // once.
                m_Initializing = false;
                m_Initialized = true;
                OnSdkInitializedEvent();
            },
            TimeKind::Unscaled)
        .SetLink(this);
}

// Null until start-up is done or when the id differs from the configured one; callers then drop
// the request or report it.
LocalMediation::Unit* LocalMediation::Find(const std::string& adUnitId, Unit& wanted) {
    return m_Initialized && wanted.config && adUnitId == wanted.config->adUnitId ? &wanted : nullptr;
}

void LocalMediation::Load(Unit& unit) {
    if (unit.state != State::None) return; // already loading, loaded or on screen
    unit.state = State::Loading;
    unit.pending = GetWorld().DelayedCall(unit.config->latency, [this, &unit] { Answer(unit); }, TimeKind::Unscaled)
                       .SetLink(this);
}

// Ends a load with a draw from the generator all formats share: at a fill rate of 0.8, a draw of
// 0.75 fills and 0.9 does not. The state is set before the event, so a handler finds the unit
// already settled.
void LocalMediation::Answer(Unit& unit) {
    // One draw per load, so a fill rate of 0 or 1 never depends on the sequence.
    const float draw = m_Random.Value();
    if (draw < unit.config->fillRate) {
        unit.state = State::Ready;
        unit.paid = false;
        unit.info = AdInfo{unit.config->adUnitId, unit.format, unit.config->network, unit.config->revenue};
        unit.events->OnAdLoadedEvent(unit.config->adUnitId, unit.info);
        if (&unit == &m_Banner) UpdateBanner();
        return;
    }
    unit.state = State::None;
    unit.events->OnAdLoadFailedEvent(unit.config->adUnitId, AdErrorInfo{kErrorNoFill, "no fill"});
    // A banner keeps trying by itself, as the banners of a real mediation refresh.
    if (&unit == &m_Banner)
        unit.pending = GetWorld().DelayedCall(kBannerRetry, [this] { Load(m_Banner); }, TimeKind::Unscaled).SetLink(this);
}

// ---- banner -----------------------------------------------------------------------------------

void LocalMediation::CreateBanner(const std::string& adUnitId, BannerPosition) {
    Unit* unit = Find(adUnitId, m_Banner);
    if (!unit) {
        engine::Log::Warning("ads: no banner unit " + adUnitId);
        return;
    }
    if (unit->created) return;
    unit->created = true;
    Load(*unit);
}

void LocalMediation::SetBannerExtraParameter(const std::string&, const std::string&, const std::string&) {
    // Every banner here is adaptive already.
}

void LocalMediation::SetBannerBackgroundColor(const std::string& adUnitId, AdColor color) {
    if (!Find(adUnitId, m_Banner)) return;
    m_BannerColor = color;
    UpdateBanner();
}

void LocalMediation::ShowBanner(const std::string& adUnitId) {
    Unit* unit = Find(adUnitId, m_Banner);
    // Needs CreateBanner first; an earlier call is dropped, not remembered. During a load the wish
    // is kept in shown, and Answer draws the strip when the fill comes.
    if (!unit || !unit->created) return;
    unit->shown = true;
    UpdateBanner();
}

void LocalMediation::HideBanner(const std::string& adUnitId) {
    Unit* unit = Find(adUnitId, m_Banner);
    if (!unit) return;
    unit->shown = false;
    UpdateBanner();
}

// Scales the configured height with the width: if bannerHeight is 150, a width of 1080 gives 150
// and 540 gives 75.
float LocalMediation::GetAdaptiveBannerHeight(float width) const {
    return m_Config.bannerHeight * width / 1080.0f;
}

// Runs after a change to shown, colour or fill. The first visible update of a fill reports the
// impression, even without a presenter; hiding and showing again reports nothing more.
void LocalMediation::UpdateBanner() {
    const bool visible = BannerVisible();
    if (m_Presenter) m_Presenter->SetBanner(visible, m_Config.bannerHeight, m_BannerColor);
    if (visible && !m_Banner.paid) {
        m_Banner.paid = true;
        Banner.OnAdDisplayedEvent(m_Banner.info.adUnitId, m_Banner.info);
        Banner.OnAdRevenuePaidEvent(m_Banner.info.adUnitId, m_Banner.info);
    }
}

// ---- full-screen ads --------------------------------------------------------------------------

void LocalMediation::LoadInterstitial(const std::string& adUnitId) {
    // After start-up an unknown id gets a failure event at once; before it, the call is dropped in
    // silence.
    if (Unit* unit = Find(adUnitId, m_Inter)) {
        Load(*unit);
    } else if (m_Initialized) {
        Interstitial.OnAdLoadFailedEvent(adUnitId, AdErrorInfo{kErrorUnknownUnit, "unknown ad unit"});
    }
}

bool LocalMediation::IsInterstitialReady(const std::string& adUnitId) const {
    return m_Initialized && adUnitId == m_Config.interstitial.adUnitId && m_Inter.state == State::Ready;
}

void LocalMediation::ShowInterstitial(const std::string& adUnitId) {
    if (Unit* unit = Find(adUnitId, m_Inter)) Show(*unit, AdKind::Interstitial);
}

void LocalMediation::LoadRewardedAd(const std::string& adUnitId) {
    if (Unit* unit = Find(adUnitId, m_Reward)) {
        Load(*unit);
    } else if (m_Initialized) {
        Rewarded.OnAdLoadFailedEvent(adUnitId, AdErrorInfo{kErrorUnknownUnit, "unknown ad unit"});
    }
}

bool LocalMediation::IsRewardedAdReady(const std::string& adUnitId) const {
    return m_Initialized && adUnitId == m_Config.rewarded.adUnitId && m_Reward.state == State::Ready;
}

void LocalMediation::ShowRewardedAd(const std::string& adUnitId) {
    if (Unit* unit = Find(adUnitId, m_Reward)) Show(*unit, AdKind::Rewarded);
}

void LocalMediation::Show(Unit& unit, AdKind kind) {
    if (unit.state != State::Ready || m_Showing) {
        // A Ready unit gets here only because another ad is open, and it keeps its load for a
        // later try. In any other state, even when this unit is itself on screen, the answer is
        // "not ready".
        const bool busy = unit.state == State::Ready;
        unit.events->OnAdDisplayFailedEvent(
            unit.config->adUnitId,
            busy ? AdErrorInfo{kErrorBusy, "another ad is on screen"} : AdErrorInfo{kErrorNotReady, "no ad loaded"},
            unit.info);
        return;
    }
    // Set before the presenter and handlers run, so they see the ad as open and a nested Show is
    // refused.
    unit.state = State::Showing;
    m_Showing = &unit;
    m_ShownKind = kind;
    m_ShownAt = Now();
    if (m_Presenter) m_Presenter->OpenAd(kind, unit.info);
    unit.events->OnAdDisplayedEvent(unit.info.adUnitId, unit.info);
    unit.events->OnAdRevenuePaidEvent(unit.info.adUnitId, unit.info);
    if (kind == AdKind::Rewarded) {
        m_RewardEnd =
            GetWorld().DelayedCall(m_Config.rewardDuration, [this] { Finish(true); }, TimeKind::Unscaled).SetLink(this);
    }
}

bool LocalMediation::CanClose() const {
    if (!m_Showing) return false;
    return m_ShownKind == AdKind::Rewarded || CloseRemaining() <= 0.0f;
}

// Opened at 100.0 with a delay of 5, this gives 2 at 103.0 and 0 from 105.0 on, which is when
// CanClose allows an interstitial to go.
float LocalMediation::CloseRemaining() const {
    if (!m_Showing || m_ShownKind != AdKind::Interstitial) return 0.0f;
    const double left = m_ShownAt + m_Config.interCloseDelay - Now();
    return left > 0.0 ? static_cast<float>(left) : 0.0f;
}

float LocalMediation::RewardRemaining() const {
    if (!m_Showing || m_ShownKind != AdKind::Rewarded) return 0.0f;
    const double left = m_ShownAt + m_Config.rewardDuration - Now();
    return left > 0.0 ? static_cast<float>(left) : 0.0f;
}

bool LocalMediation::CloseAd() {
    if (!CanClose()) return false;
    Finish(false);
    return true;
}

// The common end of both kinds: the reward timer passes true, CloseAd passes false.
void LocalMediation::Finish(bool rewarded) {
    Unit* unit = m_Showing;
    if (!unit) return;
    // Without this, the timer of a video closed early could end a later ad.
    m_RewardEnd.Kill();
    m_Showing = nullptr;
    // Freed before the events, so a handler can load the next ad straight away; info is copied
    // below to keep this ad's data apart from that load.
    unit->state = State::None;
    const AdInfo info = unit->info;
    if (m_Presenter) m_Presenter->CloseAd();
    // The reward is told before the close, as the game counts on.
    if (rewarded) unit->events->OnAdReceivedRewardEvent(info.adUnitId, info);
    unit->events->OnAdHiddenEvent(info.adUnitId, info);
}

void LocalMediation::ShowMediationDebugger() {
    auto line = [](const char* name, const Unit& unit) {
        // Indexed by the value of State, so the names must keep its order.
        static constexpr const char* kStates[] = {"idle", "loading", "ready", "on screen"};
        char fill[32];
        std::snprintf(fill, sizeof fill, "%.0f%%", static_cast<double>(unit.config->fillRate) * 100.0);
        return std::string(name) + " " + unit.config->adUnitId + ": " + kStates[static_cast<int>(unit.state)] + ", " +
               unit.config->network + ", fill " + fill + "\n";
    };
    const std::string text = "Local mediation, user " + m_UserId + "\n" + line("banner", m_Banner) +
                             line("interstitial", m_Inter) + line("rewarded", m_Reward);
    engine::Log::Info("ads: " + text);
    if (m_Presenter) m_Presenter->ShowDebugger(text);
}
