/*
 * Plays levels without a window by ticking a world in simulated time until the scene is at rest,
 * then sending one command and ticking again. Build makes the context, the world and the scene in
 * that order, and the destructor takes them down in reverse. Methods that touch the game first
 * open an InGame, because the managers are looked up through the context and world current on the
 * thread. The closing line is put together from the scene as it stands when asked for.
 */
#include "platform/headless/Replay.h"

#include <algorithm>
#include <sstream>

#include "board/Blocks.h"
#include "board/RawBlockManager.h"
#include "flow/GameManager.h"
#include "infra/EventHandler.h"
#include "infra/MonoSingleton.h"
#include "progress/PlayerData.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"

namespace sawdust {

void CleanProcessState() {
    SingletonRegistry::ResetAll();
    EventHandler::ResetForTests();
    PlayerData::ResetStatics();
}

namespace {

// Every call runs in the replay's own game.
class InGame {
public:
    // Holds for as long as the object lives, so it has to be a named local. They nest: Apply opens
    // one, and RunUntil, reached through WaitForRest, opens another inside it.
    InGame(GameContext& context, engine::World* world) : m_Scope(context, world) {}

private:
    GameContext::Scope m_Scope;
};

} // namespace

GameReplay::GameReplay(const LevelConfig& level, bool waitForRest, engine::IPreferenceStore* store,
                       GameContext* context) {
    // The one level goes into both lists, so CreateLevel finds it whether it is asked for a hard
    // or a normal level.
    Build({level}, {level}, store, context);
    const InGame in(*m_Context, m_World.get());
    m_Scene.game->CreateLevel(level.LevelData.hard);
    if (waitForRest) WaitForRest();
}

GameReplay::GameReplay(std::vector<LevelConfig> normal, std::vector<LevelConfig> hard, bool playHard, int32_t index,
                       engine::IPreferenceStore* store) {
    Build(std::move(normal), std::move(hard), store, nullptr);
    const InGame in(*m_Context, m_World.get());
    // CreateLevel is told only which list to use, so the index has to be in the player data before
    // it is called.
    if (playHard) {
        m_Scene.playerData->SetCurrentHardLevel(index);
    } else {
        m_Scene.playerData->SetCurrentLevel(index);
    }
    m_Scene.game->CreateLevel(playHard);
    WaitForRest();
}

void GameReplay::Build(std::vector<LevelConfig> normal, std::vector<LevelConfig> hard, engine::IPreferenceStore* store,
                       GameContext* context) {
    if (!context) {
        m_OwnContext = std::make_unique<GameContext>();
        context = m_OwnContext.get();
    }
    m_Context = context;
    // Entered for the whole life of the replay and matched by Leave in the destructor; the InGame
    // scopes come on top of this.
    m_Context->Enter();
    m_World = std::make_unique<engine::World>();
    const InGame in(*m_Context, m_World.get());
    // Set before the scene is built, so that whatever reads preferences during the build already
    // sees the caller's store.
    if (store) m_World->SetPrefs(store);
    m_Scene = BuildLevelScene(*m_World, std::move(normal), std::move(hard));
}

GameReplay::~GameReplay() {
    engine::World* world = m_World.get();
    // The world is destroyed while it and its context are current, so that code run by the
    // teardown still finds its own game. With replays A and B on one thread and B's world current,
    // ending A makes B's world current again.
    engine::World* before = engine::World::MakeCurrent(world);
    {
        const GameContext::Scope in(*m_Context);
        m_World.reset();
    }
    // Back to the world current before, unless it was this one: then to the one its end restored.
    if (before != world) engine::World::MakeCurrent(before);
    m_Context->Leave();
}

bool GameReplay::IsCommand(char letter) {
    return letter == 'U' || letter == 'D' || letter == 'L' || letter == 'R' || letter == 'Z' || letter == 'Y';
}

bool GameReplay::RunUntil(bool (*done)(const GameReplay&)) {
    const InGame in(*m_Context, m_World.get());
    // Each call gets the full patience from its own start. The condition is tested before the
    // clock, so a scene already at rest costs no frame, and one that settles on the last tick
    // still counts.
    const double give_up = m_World->UnscaledTime() + kPatience;
    while (!done(*this)) {
        if (m_World->UnscaledTime() >= give_up) return false;
        m_World->Tick(m_Frame);
    }
    return true;
}

bool GameReplay::WaitForRest() {
    return RunUntil([](const GameReplay& r) { return SceneAtRest(r.m_Scene); });
}

bool GameReplay::WaitForResult() {
    return RunUntil([](const GameReplay& r) {
        // Stages after Result count too, so a screen that has already moved on does not keep this
        // waiting.
        return !r.Won() || r.m_Scene.game->Stage() >= GameManager::WinStage::Result;
    });
}

bool GameReplay::Apply(char letter) {
    if (!IsCommand(letter)) return false;
    const InGame in(*m_Context, m_World.get());
    // False here means the command was neither sent nor counted; false from the last line means it
    // went in but the scene did not settle afterwards.
    if (!WaitForRest()) return false;
    // Counts commands sent, even those the game refuses. After R and then Z, "commands" is 2 while
    // "moves" is back to 0, if both were carried out.
    ++m_Commands;
    WormController* worm = m_Scene.worm;
    switch (letter) {
    case 'U': worm->Move(MOVE_DIRECTION::UP); break;
    case 'D': worm->Move(MOVE_DIRECTION::DOWN); break;
    case 'L': worm->Move(MOVE_DIRECTION::LEFT); break;
    case 'R': worm->Move(MOVE_DIRECTION::RIGHT); break;
    case 'Y':
        // As the redo button, gated as the undo.
        if (worm->CanMove && !m_Scene.game->win) worm->RedoMovement();
        break;
    // IsCommand has let only the six letters through, so this is Z.
    default:
        // As the undo button: only while the worm rests, and locked once the level is won.
        if (worm->CanMove && !m_Scene.game->win) worm->UndoMovement();
        break;
    }
    return WaitForRest();
}

bool GameReplay::Won() const {
    const InGame in(*m_Context, m_World.get());
    return m_Scene.game->win;
}

double GameReplay::SimSeconds() const { return m_World->UnscaledTime(); }

namespace {

std::array<GridPos, 3> WormOf(const LevelScene& scene) {
    const WormController* w = scene.worm;
    return {w->WP_Head->PosInMap, w->WP_Body->PosInMap, w->WP_Tail->PosInMap};
}

std::vector<GridPos> CellsOf(const LevelScene& scene) {
    std::vector<GridPos> cells;
    for (const RawBlock* cell : scene.wood->ListRaw) {
        if (cell->IsAvailable) cells.push_back(cell->Position);
    }
    // ListRaw is in build order; sorting makes the output independent of it. (1,5) comes before
    // (2,0), and (2,0) before (2,3).
    std::sort(cells.begin(), cells.end(), [](GridPos a, GridPos b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return cells;
}

} // namespace

std::array<GridPos, 3> GameReplay::Worm() const {
    const InGame in(*m_Context, m_World.get());
    return WormOf(m_Scene);
}

std::vector<GridPos> GameReplay::Cells() const {
    const InGame in(*m_Context, m_World.get());
    return CellsOf(m_Scene);
}

std::vector<bool> GameReplay::EatenInBuildOrder() const {
    const InGame in(*m_Context, m_World.get());
    std::vector<bool> eaten;
    // Eaten cells stay in ListRaw, so the result keeps its length during a level and an index
    // keeps meaning the same cell.
    for (const RawBlock* cell : m_Scene.wood->ListRaw) eaten.push_back(!cell->IsAvailable);
    return eaten;
}

std::string PlayJsonFields(const LevelScene& scene, int commands, double simSeconds) {
    std::ostringstream out;
    auto pos = [&out](GridPos p) { out << '[' << p.x << ',' << p.y << ']'; };
    out << "\"won\":" << (scene.game->win ? "true" : "false") << ",\"commands\":" << commands << ",\"sim_seconds\":";
    // With std::fixed this means six digits after the point, so 1.5 is written as 1.500000. The
    // integers around it are not affected.
    out.precision(6);
    out << std::fixed << simSeconds << ",\"worm\":[";
    const auto worm = WormOf(scene);
    for (size_t i = 0; i < worm.size(); ++i) {
        if (i) out << ',';
        pos(worm[i]);
    }
    out << "],\"cells\":[";
    const auto cells = CellsOf(scene);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) out << ',';
        pos(cells[i]);
    }
    out << "]";
    // The moves are the commands in the history (an undo takes one off, a redo puts it back).
    const UndoManager* history = scene.undo;
    out << ",\"moves\":" << (history ? history->movementDatas.size() : 0) << ",\"best\":";
    const LevelConfig* level = scene.game->CurrentLevelConfig;
    // A negative length means no best is known, which is written as null, as is a missing level.
    if (level && level->SolutionLength >= 0) {
        out << level->SolutionLength;
    } else {
        out << "null";
    }
    out << ",\"redo\":" << (history ? history->RedoCount() : 0);
    // Only a won level has kept par or not.
    if (scene.game->win) out << ",\"par\":" << (scene.game->lastWin.par ? "true" : "false");
    return out.str();
}

std::string GameReplay::ResultJson() const {
    const InGame in(*m_Context, m_World.get());
    // PlayJsonFields leaves the braces to its caller. PrintNextMove relies on the closing one
    // being the last character here.
    return "{" + PlayJsonFields(m_Scene, m_Commands, SimSeconds()) + "}";
}

} // namespace sawdust
