/*
 * Puts the game's own conditions between its screens and the ad mediation. AdManagerAds installs
 * itself as the IAds service in Awake and passes requests on, while AdManager looks the mediation
 * up anew on each call, so a request made without it does nothing.
 */
#include "ui/AdManager.h"

#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "flow/IScreens.h"
#include "progress/PlayerData.h"
#include "services/AdMediationManager.h"
#include "services/InterPacing.h"
#include "services/Services.h"
#include "ui/Panels.h"
#include "ui/UIManager.h"

AdMediationManager* AdManager::Instance() {
    // Never made on demand: without the mediation there is no advertising.
    return AdMediationManager::HasInstance() ? AdMediationManager::Instance() : nullptr;
}

void AdManager::ShowInter() {
    AdMediationManager* ads = Instance();
    const GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    const ::PlayerData* data = Facade::Data();
    if (!ads || !game || !data) return;
    if (!game->levelStarted) return;
    if (!InterPacing::Current().LevelGateOpen(data->LevelPassed())) return;
    ads->ShowInterstitial();
}

void AdManager::ShowReward(std::function<void(bool)> callback) {
    // Without the mediation the callback is not called at all, not even with false.
    if (AdMediationManager* ads = Instance()) ads->ShowRewardAd(std::move(callback));
}

void AdManager::EarnHint(bool success) {
    if (!success) return;
    ::PlayerData* data = Facade::Data();
    if (!data) return;
    // Stored before anything is shown, so the hints are kept even when there is no popup. The
    // counter then shows the count read back: 2 becomes 5.
    data->SetHintCount(data->HintCount() + kHintsPerAd);
    Screens::Gameplay().SetHintCount(data->HintCount());
    UIManager* ui = UIManager::HasInstance() ? UIManager::Instance() : nullptr;
    if (ui && ui->pfb_Popup) ui->pfb_Popup->ShowBoughtHintPopUp(kHintsPerAd);
}

void AdManagerAds::Awake() { Services::Install(static_cast<IAds*>(this)); }

void AdManagerAds::ShowBanner() {
    if (AdMediationManager* ads = AdManager::Instance()) ads->ShowBanner();
}

void AdManagerAds::HideBanner() {
    if (AdMediationManager* ads = AdManager::Instance()) ads->HideBanner();
}
