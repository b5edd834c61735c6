#pragma once
#include <string>
#include <vector>

#include "board/LevelData.h"
#include "engine/Math.h"
#include "engine/World.h"

class GameManager;
class WormController;
class RawBlockManager;
class BluePrintManager;
class HandGrabWormIn;
class PlayerData;
class LevelManager;
class UndoManager;
class CreateController;

// Where things stand in the world. One grid cell is one unit; the camera shows twelve cells
// across (the worm's columns -3 .. 8) and a portrait screen's height.
struct LevelLayout {
    static constexpr engine::Vec3 kWoodOrigin{-2.0f, -7.5f, 0.0f};      // wood cell (x, y) centres at origin + (x - 0.5, y - 0.5)
    // The blueprint is placed per level (FitBlueprint) between these heights; this is only
    // where its node starts.
    static constexpr engine::Vec3 kBlueprintOrigin{-2.0f, 2.0f, 0.0f};
    static constexpr float kBlueprintZoneBottom = 0.0f;
    static constexpr float kBlueprintZoneTop = 9.1f;
    static constexpr float kWormHeadroom = 2.5f; // kept free above the wood for the worm
    static constexpr engine::Vec2 kVisible{12.0f, 12.0f * 1920.0f / 1080.0f};
    // The worm's start cells, facing right.
    static constexpr GridPos kHeadStart{0, 1};
    static constexpr GridPos kBodyStart{-1, 1};
    static constexpr GridPos kTailStart{-2, 1};
    // Cells of each kind the pool holds from the start: a full 8 x 8 board.
    static constexpr int kPoolAmount = 64;
};

// Sort orders, back to front.
struct LevelDrawOrder {
    static constexpr int kBackground = -100;
    static constexpr int kBlueprintFill = -20;
    static constexpr int kBlueprintEdge = -19;
    static constexpr int kFloor = -10;
    static constexpr int kWoodFill = 0;
    static constexpr int kWoodTint = 1;
    static constexpr int kWoodShine = 2;
    static constexpr int kWoodEdge = 3;
    static constexpr int kTailEcho = 9;
    static constexpr int kWormStrip = 10;
    static constexpr int kWormPiece = 11;
    static constexpr int kWormHead = 12;
    static constexpr int kChips = 13;
    static constexpr int kHand = 30;
};

// The objects of the one level scene, shared by the window and the headless game.
struct LevelScene {
    GameManager* game = nullptr;
    WormController* worm = nullptr;
    RawBlockManager* wood = nullptr;
    BluePrintManager* blueprint = nullptr;
    HandGrabWormIn* hand = nullptr;
    PlayerData* playerData = nullptr;
    LevelManager* levelManager = nullptr;
    UndoManager* undo = nullptr;
    CreateController* pool = nullptr;
};

// Builds the scene into an empty world: boards, their carriers and hands, the worm, the
// ground, the fetch-back hand, the managers and the cell pool. The level lists must not be
// empty. No level is created yet.
LevelScene BuildLevelScene(engine::World& world, std::vector<LevelConfig> normal, std::vector<LevelConfig> hard);

// A picture of the game's art by name, with the size it is drawn at.
const engine::Sprite* Art(const std::string& name);

// The scene is at rest: no fall pending for worm or wood, the worm takes commands, and no
// board or worm is being brought in.
bool SceneAtRest(const LevelScene& scene);
