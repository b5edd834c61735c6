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
class HintManager;

// Where things stand in the world. One grid cell is one unit. The camera is fitted per level
// around its play area (LevelPlayArea), so nothing here depends on the window's shape.
struct LevelLayout {
    static constexpr engine::Vec3 kWoodOrigin{-2.0f, -7.5f, 0.0f};      // wood cell (x, y) centres at origin + (x - 0.5, y - 0.5)
    // The blueprint is placed per level (BlueprintHome); this is only where its node starts.
    static constexpr engine::Vec3 kBlueprintOrigin{-2.0f, 2.0f, 0.0f};
    // Rows over the wood's top that the worm's head can reach: three standing upright on the
    // top row, one more for a step up before it falls back.
    static constexpr float kWormHeadroom = 4.0f;
    // The columns a worm's head can be in while the worm is still in play: the hand takes it
    // once all three segments are past column -3 or 8, so a straight worm reaches two beyond.
    static constexpr int kWormLeftColumn = -5;
    static constexpr int kWormRightColumn = 10;
    static constexpr float kBenchShown = 0.6f; // of the bench under row 1, so the worm reads as standing on it
    static constexpr float kMargin = 0.5f;     // around the play area
    // The worm's start cells, facing right.
    static constexpr GridPos kHeadStart{0, 1};
    static constexpr GridPos kBodyStart{-1, 1};
    static constexpr GridPos kTailStart{-2, 1};
    // Cells of each kind the pool holds from the start: a full 8 x 8 board.
    static constexpr int kPoolAmount = 64;
};

// Room the screens' controls take at the window's edges, in design units of 1920 tall: a
// top bar (caption and the hint, shop, settings and home buttons) and, held upright, the
// direction pad with undo and reset below the board; held sideways, the pad at the right.
struct LevelInsets {
    static constexpr engine::ViewInsets kPortrait{0.0f, 180.0f, 0.0f, 560.0f};
    static constexpr engine::ViewInsets kLandscape{0.0f, 230.0f, 760.0f, 0.0f};
};

struct WorldRect {
    engine::Vec2 min;
    engine::Vec2 max;
    engine::Vec2 Centre() const { return (min + max) * 0.5f; }
    engine::Vec2 Size() const { return max - min; }
};

// The blueprint's resting position for a level: drawn at the wood's cell size, its columns
// over the wood's, its first row just above the highest the worm can reach.
engine::Vec3 BlueprintHome(const LevelData& d);

// What a level must show whole, in world units: the worm's columns before the hand takes it,
// a strip of the bench, the wood, the rows the worm can reach over it, the blueprint.
WorldRect LevelPlayArea(const LevelData& d);

// Centres the camera on the level's play area and makes all of it the must-see area.
void FitCamera(engine::Camera& camera, const LevelData& d);

// Sort orders, back to front.
struct LevelDrawOrder {
    // The room (wall and bench) draws under every canvas, so a screen's backdrop at a
    // negative sort order dims the room and still leaves the board in front of it.
    static constexpr int kSceneryLayer = -1000;
    static constexpr int kBackground = -100;
    static constexpr int kBlueprintFill = -20;
    static constexpr int kBlueprintEdge = -19;
    static constexpr int kFloor = -10;
    static constexpr int kWoodFill = 0;
    static constexpr int kWoodTint = 1;
    static constexpr int kWoodHatch = 2;
    static constexpr int kWoodShine = 3;
    static constexpr int kWoodEdge = 4;
    static constexpr int kTailEcho = 9;
    static constexpr int kWormStrip = 10;
    static constexpr int kWormBody = 11;
    static constexpr int kWormTail = 12; // over the body, so the body's ends tuck under it
    static constexpr int kWormHead = 13;
    static constexpr int kChips = 14;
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
    HintManager* hints = nullptr;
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
