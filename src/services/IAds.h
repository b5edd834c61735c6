#pragma once
#include <functional>
#include <utility>

#include "services/CallLog.h"

// Advertising as the game calls it. Every request may come to nothing (no ad ready, pacing,
// no network); the game never waits for one.
class IAds {
public:
    virtual ~IAds() = default;
    // An interstitial, if the pacing rules allow one now.
    virtual void ShowInter() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    // A rewarded ad. `callback(true)` runs once the player has earned the reward and the ad has
    // closed; with no ad ready, or an ad closed early, it is never called.
    virtual void ShowReward(std::function<void(bool)> callback) = 0;
};

// Notes each request. A rewarded ad stays open until the test (or whoever plays the ad)
// finishes it with FinishReward, as a real one stays open until the player closes it.
class RecordingAds : public IAds {
public:
    explicit RecordingAds(CallLog& log) : m_Log(&log) {}
    void ShowInter() override { m_Log->Note("ShowInter"); }
    void ShowBanner() override { m_Log->Note("ShowBanner"); }
    void HideBanner() override { m_Log->Note("HideBanner"); }
    void ShowReward(std::function<void(bool)> callback) override {
        m_Log->Note("ShowReward");
        m_Pending = std::move(callback);
    }

    bool RewardOpen() const { return static_cast<bool>(m_Pending); }
    // Closes the open rewarded ad; the callback hears `earned` only when it is true, as the
    // real one does. False when no rewarded ad was open.
    bool FinishReward(bool earned) {
        if (!m_Pending) return false;
        std::function<void(bool)> callback = std::move(m_Pending);
        m_Pending = nullptr;
        if (earned && callback) callback(true);
        return true;
    }
    void Clear() { m_Pending = nullptr; }

private:
    CallLog* m_Log;
    std::function<void(bool)> m_Pending;
};
