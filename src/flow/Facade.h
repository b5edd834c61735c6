#pragma once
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

protected:
    void Awake() override;
};
