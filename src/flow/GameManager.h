#pragma once
#include <optional>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/IWinCheck.h"
#include "board/LevelData.h"
#include "engine/Timeline.h"
#include "infra/MonoSingleton.h"
#include "worm/ILevelGate.h"

class WormController;
class RawBlockManager;
class BluePrintManager;
class AnimController;
class HandGrab;
namespace engine {
struct Camera;
}
template <class T>
class StateMachine;

enum class GAME_STATE : int32_t { DEFAULT = 0, START = 1, RUNNING = 2, END = 3, REVIVE = 4, PAUSE = 5, INREVIEW = 6 };

// The level being played: which list it comes from, what is on the board, the flags that gate
// input and re-creation, and the win check with its sequence. The board and the worm see it
// only as their IWinCheck and ILevelGate; the screens and services it calls sit behind
// Screens and Services.
class GameManager : public MonoSingleton<GameManager>, public IWinCheck, public ILevelGate {
public:
    GameManager();
    ~GameManager() override;

    // Seconds of the win sequence, all on real time.
    static constexpr float kSlideDelay = 1.3f;
    static constexpr float kSlideTime = 1.0f;
    static constexpr float kRevealDelay = 1.0f;
    static constexpr float kRevealScaleTime = 0.3f;
    static constexpr float kSlideOffset = 0.12f;
    static constexpr float kRefreshDelay = 0.3f;

    // Where the win sequence has got to.
    enum class WinStage { None, Glossing, Sliding, Result, Revealed };

    bool levelStarted = false;
    // The camera the screens' canvases, the loading screen's too, are drawn with: the world
    // has one, and the canvases draw in screen space over what it shows.
    engine::Camera* cameraUI = nullptr;
    ::WormController* WormController = nullptr;
    ::RawBlockManager* RawBlockManager = nullptr;
    ::BluePrintManager* BluePrintManager = nullptr;
    const LevelConfig* CurrentLevelConfig = nullptr;
    bool hinted = false;
    bool win = false;
    bool hard = false;
    // What the last win took, as the result screen shows it: the level's index in its list,
    // the commands in the history at the win, the level's best length (-1: none) and whether
    // the win kept to it.
    struct WinRecord {
        bool hard = false;
        int32_t level = -1;
        int64_t moves = 0;
        int64_t best = -1;
        bool par = false;
        int64_t daily = -1; // the day of a daily level, else -1
    };
    WinRecord lastWin;
    // The wood's carrying hand; the level flow plays it through animController.
    HandGrab* handGrab = nullptr;
    // Where the level files live, for the authoring tools; play reads the lists below.
    std::string folderPath = "assets/levels";
    // A list for authoring tools; empty in play.
    std::vector<LevelConfig> ListLevelConfig;
    std::vector<LevelConfig> ListLevel;
    std::vector<LevelConfig> ListLevelHard;
    AnimController* animController = nullptr;
    bool creating = false;
    // A level of the player's own (the editor's, or one of My levels) played in place of the
    // lists': no list index moves and a win marks nothing of the pack. ownLevelIndex is its
    // place in My levels, or -1.
    std::optional<LevelConfig> ownLevel;
    int32_t ownLevelIndex = -1;

    // The gate that closes at the start of each move and reopens once the worm rests.
    bool CanMove() const override { return m_CanMove; }
    void SetCanMove(bool value) override;
    bool IsWon() const override { return win; }
    void SetCreating(bool value) override { creating = value; }

    // Builds the current level of the normal or hard list, or while a daily level is played
    // (see CreateDailyLevel) that level again. Ignored while `creating`.
    void CreateLevel(bool hard);
    // Plays a day's generated level: reset and hints rebuild it, and its win is kept in the
    // daily record instead of the lists' marks. LeaveDaily goes back to the lists.
    void CreateDailyLevel(const LevelConfig& level, int64_t day);
    void LeaveDaily() { dailyDay = -1; }
    int64_t dailyDay = -1; // the day being played, or -1 for the lists
    LevelConfig dailyLevel;
    // The win rule; on the first success of a level, the mark and the win sequence.
    void CheckWin() override;
    void ResetData();

    WinStage Stage() const { return m_Stage; }

    // The game state. DEFAULT, START, RUNNING and END also switch the state machine to their
    // state object; the other values only change the field. The level flow never sets it.
    GAME_STATE GetGameState() const { return m_game_state; }
    void SetGameState(GAME_STATE state);
    StateMachine<GameManager>* Machine() const { return m_StateMachine.get(); }

    // The state objects' hooks; they do nothing here.
    virtual void OnDefaultEnter() {}
    virtual void OnDefaultExecute() {}
    virtual void OnDefaultExit() {}
    virtual void OnStartEnter() {}
    virtual void OnStartExecute() {}
    virtual void OnStartExit() {}
    virtual void OnRunningEnter() {}
    virtual void OnRunningExecute() {}
    virtual void OnRunningExit() {}
    virtual void OnEndEnter() {}
    virtual void OnEndExecute() {}
    virtual void OnEndExit() {}

protected:
    void Awake() override;
    void Start() override;
    bool IsWin() const;

private:
    engine::Routine WaitForCanMove();
    // A later step of the win sequence, dropped if another level has been created meanwhile.
    std::function<void()> ForThisLevel(void (GameManager::*step)());
    void SlideBoards();
    void ShowResult();
    void Reveal();

    GAME_STATE m_game_state = GAME_STATE::DEFAULT;
    std::unique_ptr<StateMachine<GameManager>> m_StateMachine;
    bool m_CanMove = true;
    engine::RoutineHandle TempWFCM;
    WinStage m_Stage = WinStage::None;
    uint32_t m_LevelInstance = 0; // a new level cancels what the old one's sequence had pending
};
