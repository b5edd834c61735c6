#pragma once
#include <functional>

#include "engine/Scene.h"
#include "services/IAds.h"

class AdMediationManager;

// What the game asks of advertising, with the rule that needs the game's progress: no
// interstitial before the player has gone on from a result screen and passed more than
// levelPassedToShowInter levels.
class AdManager {
public:
    AdManager() = delete;

    static constexpr int32_t kHintsPerAd = 3;

    // The mediation manager, or null when the app runs without advertising.
    static AdMediationManager* Instance();
    static void ShowInter();
    static void ShowReward(std::function<void(bool)> callback);
    // The shop's reward: three hints, the gameplay counter rewritten and the popup that says so.
    static void EarnHint(bool success);
};

// The game's IAds when advertising runs: every request goes through AdManager. Lives on the
// mediation manager's node, so the stand-in takes over again if that goes.
class AdManagerAds : public engine::Component, public IAds {
public:
    void ShowInter() override { AdManager::ShowInter(); }
    void ShowBanner() override;
    void HideBanner() override;
    void ShowReward(std::function<void(bool)> callback) override { AdManager::ShowReward(std::move(callback)); }

protected:
    void Awake() override;
};
