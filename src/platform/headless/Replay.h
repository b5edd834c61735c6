#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/Grid.h"
#include "board/LevelData.h"
#include "engine/World.h"
#include "flow/LevelScene.h"
#include "infra/GameContext.h"

namespace sawdust {

// The whole game on one level in simulated time, driven the way a player would: each command
// goes in once the scene has come to rest. Each replay is a game of its own: it owns the game
// context its managers, event bus and services live in, and runs every call in it, so replays
// may run side by side, in threads of their own or in turn on one. Between calls, the thread
// stays in the context of the latest replay made that still exists, for code that reaches
// into the scene directly.
// `"won":...,"commands":N,"sim_seconds":S,"worm":[...],"cells":[...]`: the state of the play,
// the fields of every headless run's closing line.
std::string PlayJsonFields(const LevelScene& scene, int commands, double simSeconds);

// Clears what the game's singletons, event bus and player data keep, in the game context
// current on this thread.
void CleanProcessState();

class GameReplay {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    // The frame length the replay ticks with; the outcome must not depend on it.
    void SetFrame(float seconds) { m_Frame = seconds > 0.0f ? seconds : kFrame; }
    // Simulated seconds to wait for rest before calling the scene stuck.
    static constexpr double kPatience = 120.0;

    // Builds the scene and creates the level; unless told otherwise, runs until it rests.
    // Progress goes to `store` when given (not owned), else to the world's in-memory store.
    // It runs in `context` when given (not owned; for a caller that installs something in the
    // game before the level starts), else in a context of its own.
    explicit GameReplay(const LevelConfig& level, bool waitForRest = true, engine::IPreferenceStore* store = nullptr,
                        GameContext* context = nullptr);
    // Plays level `index` of the hard or the normal list, as the player would have picked it
    // from the level list, so that a win marks that level in the store (not owned).
    GameReplay(std::vector<LevelConfig> normal, std::vector<LevelConfig> hard, bool playHard, int32_t index,
               engine::IPreferenceStore* store);
    ~GameReplay();
    GameReplay(const GameReplay&) = delete;
    GameReplay& operator=(const GameReplay&) = delete;

    static bool IsCommand(char letter);
    // U, D, L, R move the worm, Z undoes (refused, as the undo button is, once the level is
    // won). Waits for rest first and after. False for any other letter (nothing happens then)
    // or when the scene never came to rest.
    bool Apply(char letter);
    // Runs frames until the scene rests; false when it did not within kPatience.
    bool WaitForRest();
    // After a win, runs until the result screen has opened. True at once without a win.
    bool WaitForResult();

    bool Won() const;
    int Commands() const { return m_Commands; }
    double SimSeconds() const;
    // Head, body, tail.
    std::array<GridPos, 3> Worm() const;
    // The wood cells still present, sorted by x then y.
    std::vector<GridPos> Cells() const;
    // Per wood cell in build order: eaten (not present) now.
    std::vector<bool> EatenInBuildOrder() const;
    // The line the headless command prints.
    std::string ResultJson() const;

    engine::World& World() { return *m_World; }
    const LevelScene& Scene() const { return m_Scene; }

private:
    void Build(std::vector<LevelConfig> normal, std::vector<LevelConfig> hard, engine::IPreferenceStore* store,
               GameContext* context);
    bool RunUntil(bool (*done)(const GameReplay&));

    // The game's context, its own unless given: made first, gone last.
    std::unique_ptr<GameContext> m_OwnContext;
    GameContext* m_Context = nullptr;
    std::unique_ptr<engine::World> m_World;
    LevelScene m_Scene;
    int m_Commands = 0;
    float m_Frame = kFrame;
};

} // namespace sawdust
