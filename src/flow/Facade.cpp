#include "flow/Facade.h"

#include "engine/World.h"
#include "flow/AssetsManager.h"
#include "progress/PlayerData.h"
#include "services/Services.h"

void Facade::Awake() {
    // The tweens are the world's own and need no set-up, and the window already paces its
    // frames to 60 a second.
    MonoSingleton<Facade>::Awake();
    if (Instance() != this) return; // a duplicate, already on its way out
    if (PlayerData) return;
    // Its own wake loads every stored value before anything else starts.
    PlayerData = GetWorld().CreateNode("PlayerData")->AddComponent<::PlayerData>();
}

::PlayerData* Facade::Data() {
    Facade* facade = Instance();
    return facade ? facade->PlayerData : nullptr;
}

void Facade::Start() {
    if (InitializeScreens) StartError = InitializeScreens();
    // Everything lives in one scene, so the game manager needs nothing to outlive a scene change.
    GetWorld().DelayedCall(kBannerDelay, [] { Services::Ads().ShowBanner(); }).SetLink(this);
}

void Facade::Vibrate() {
    if (PlayerData && PlayerData->Vibration() == 1) Services::Haptics().PlayDefault();
}

void Facade::RateApp() {
    Facade* facade = Instance();
    if (!facade) return;
    facade->GetWorld().DelayedCall(kRateAppDelay, [] { Services::RatePrompt().Show(); }).SetLink(facade);
}

const engine::Sprite* Facade::GetSpriteUI(const std::string& key) const {
    return AssetsManager ? AssetsManager->GetSpriteUI(key) : nullptr;
}
