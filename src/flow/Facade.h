#pragma once
#include <functional>
#include <string>

#include "infra/MonoSingleton.h"

namespace engine {
struct Sprite;
}
class PlayerData;
class GameManager;
class ConfigController;
class TutorialController;
class AssetsManager;

// The bootstrap of the game and the holder of the one PlayerData of the run: everything that
// reads or writes progress and settings reaches it as Facade::Instance()->PlayerData.
class Facade : public MonoSingleton<Facade> {
public:
    // Made when the facade wakes, on its own node "PlayerData".
    ::PlayerData* PlayerData = nullptr;
    // Scene reference.
    ::GameManager* GameManager = nullptr;
    ::ConfigController* ConfigController = nullptr;
    ::TutorialController* TutorialController = nullptr;
    ::AssetsManager* AssetsManager = nullptr;

    // Seconds from RateApp to the rate prompt.
    static constexpr float kRateAppDelay = 3.0f;

    // The device's default vibration, when the player has vibration on (the setting exactly 1).
    void Vibrate();
    // Asks the rate prompt to show itself, 3 s from now; the prompt keeps its own rules about
    // whether it really appears. Without a facade there is no clock to wait on: nothing happens.
    static void RateApp();
    // The UI picture named `key` from the assets manager's atlas, or null.
    const engine::Sprite* GetSpriteUI(const std::string& key) const;

    // The player data of the run: the facade's, found or made through Instance(). Null only
    // outside a world.
    static ::PlayerData* Data();

    // Seconds from start to the banner request.
    static constexpr float kBannerDelay = 5.0f;
    // Makes the screen manager and its screens when the facade starts; the app sets it (a bare
    // level scene has no screens). Returns why the screens could not be made, or nothing.
    std::function<std::string()> InitializeScreens;
    // What InitializeScreens reported; start-up stops on it.
    std::string StartError;

protected:
    void Awake() override;
    void Start() override;
};
