#pragma once
#include <functional>
#include <string>

#include "infra/MonoSingleton.h"

class PlayerData;
class GameManager;

// The bootstrap of the game and the holder of the one PlayerData of the run: everything that
// reads or writes progress and settings reaches it as Facade::Instance()->PlayerData.
class Facade : public MonoSingleton<Facade> {
public:
    // Made when the facade wakes, on its own node "PlayerData".
    ::PlayerData* PlayerData = nullptr;
    // Scene reference.
    ::GameManager* GameManager = nullptr;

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
