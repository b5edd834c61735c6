#include "flow/GameManager.h"

#include "board/Blocks.h"
#include "board/RawBlockManager.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "infra/Strings.h"
#include "flow/DayText.h"
#include "flow/Facade.h"
#include "flow/IScreens.h"
#include "flow/GameStates.h"
#include "flow/HandGrab.h"
#include "infra/EventHandler.h"
#include "infra/EventID.h"
#include "progress/DailyRecord.h"
#include "progress/LevelManager.h"
#include "progress/MyLevels.h"
#include "progress/PlayerData.h"
#include "services/AnalyticsManager.h"
#include "services/Services.h"
#include "solver/Date.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"

// Defined here because the header only forward-declares StateMachine, and unique_ptr needs the
// complete type to destroy it.
GameManager::GameManager() = default;
GameManager::~GameManager() = default;

void GameManager::Awake() {
    PlayerData::ThisRun().totalHardLevel = static_cast<int32_t>(ListLevelHard.size());
    PlayerData::ThisRun().totalLevel = static_cast<int32_t>(ListLevel.size());
    MonoSingleton<GameManager>::Awake();
    m_StateMachine = std::make_unique<StateMachine<GameManager>>(this);
}

void GameManager::SetGameState(GAME_STATE state) {
    m_game_state = state;
    if (!m_StateMachine) return;
    switch (state) {
    case GAME_STATE::DEFAULT: m_StateMachine->ChangeState(GM_DefaultState::Instance()); break;
    case GAME_STATE::START: m_StateMachine->ChangeState(GM_StartState::Instance()); break;
    case GAME_STATE::RUNNING: m_StateMachine->ChangeState(GM_RunningState::Instance()); break;
    case GAME_STATE::END: m_StateMachine->ChangeState(GM_EndState::Instance()); break;
    default: break;
    }
}

void GameManager::Start() {
    if (PlayerData* data = Facade::Data(); data && data->LevelOfDifficult() == 1) hard = true;
}

void GameManager::SetCanMove(bool value) {
    m_CanMove = value;
    if (value) return;
    // One watcher at a time: a second close restarts the wait instead of leaving two routines
    // polling.
    if (TempWFCM) StopRoutine(TempWFCM);
    TempWFCM = StartRoutine(WaitForCanMove());
}

engine::Routine GameManager::WaitForCanMove() {
    for (;;) {
        // Polled once a frame; while no worm is set the routine keeps waiting.
        if (WormController && WormController->CanMove) {
            m_CanMove = true;
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void GameManager::ResetData() {
    if (PlayerData* data = Facade::Data()) data->SetCurrentLevel(0);
}

void GameManager::CreateLevel(bool hardLevel) {
    if (creating) return;
    PlayerData* data = Facade::Data();
    const std::vector<LevelConfig>& list = hardLevel ? ListLevelHard : ListLevel;
    if (!data || (list.empty() && !ownLevel)) {
        engine::Log::Error(std::string("CreateLevel: ") + (data ? "the level list is empty" : "no player data"));
        return;
    }
    UndoManager::Instance()->Clear();
    creating = true;
    ++m_LevelInstance;
    // A win sequence called off before its reveal would leave the buttons it locked locked for
    // good: the reveal that unlocks them belongs to the old level and never comes.
    if (win && m_Stage != WinStage::Revealed) Screens::Gameplay().InteractableAllButton();
    m_Stage = WinStage::None;
    if (animController) animController->Play();
    if (WormController) WormController->Respawn();
    EventHandler::ExecuteEvent(EventID::m_despawn_all);
    hinted = false;
    win = false;

    const engine::PreferenceGroup group(data->Store()); // the level indexes and the list played
    // Both indexes wrap to the first level once they run past their list; a stored index below
    // zero (a damaged store) starts the list again as well.
    if (data->CurrentLevel() > PlayerData::ThisRun().totalLevel - 1 || data->CurrentLevel() < 0) data->SetCurrentLevel(0);
    if (data->CurrentHardLevel() > PlayerData::ThisRun().totalHardLevel - 1 || data->CurrentHardLevel() < 0) {
        data->SetCurrentHardLevel(0);
    }
    std::string event = AnalyticsManager::_Start_Level;
    if (ownLevel) {
        hard = false;
        CurrentLevelConfig = &*ownLevel;
        event += "own";
    } else if (dailyDay >= 0) {
        // The lists' places and the list played stay as they were.
        hard = false;
        CurrentLevelConfig = &dailyLevel;
        event += "daily_" + sawdust::solver::FormatDay(dailyDay);
        data->ShowCaptionText(TrFormat("daily.caption", {DayText(dailyDay)}));
    } else if (hardLevel) {
        data->SetLevelOfDifficult(1);
        hard = true;
        const int32_t index = data->CurrentHardLevel();
        CurrentLevelConfig = &ListLevelHard[static_cast<size_t>(index)];
        event += "hard_" + std::to_string(index);
    } else {
        data->SetLevelOfDifficult(0);
        hard = false;
        const int32_t index = data->CurrentLevel();
        CurrentLevelConfig = &ListLevel[static_cast<size_t>(index)];
        event += std::to_string(index);
    }
    AnalyticsManager::LogEvent(event);

    if (RawBlockManager) RawBlockManager->Init(CurrentLevelConfig->LevelData);
    if (BluePrintManager) BluePrintManager->Init(CurrentLevelConfig->LevelData);
    // The level's rules start with it: every command of this level goes to them.
    if (WormController) WormController->StartLevel(CurrentLevelConfig->LevelData.Rules());
    GetWorld()
        .DelayedCall(kRefreshDelay,
                     [this] {
                         if (RawBlockManager) RawBlockManager->ChangeSpriteState();
                         if (BluePrintManager) BluePrintManager->ChangeSpriteState();
                     })
        .SetLink(&GetNode());
    Screens::Gameplay().ShowLevel();
    Screens::Gameplay().StartCr();
}

void GameManager::CreateDailyLevel(const LevelConfig& level, int64_t day) {
    if (creating) return;
    dailyLevel = level;
    dailyDay = day;
    ownLevel.reset(); // one level at a time: a day's is not the player's own
    ownLevelIndex = -1;
    CreateLevel(false);
}

bool GameManager::IsWin() const {
    if (!RawBlockManager || !CurrentLevelConfig) return false;
    const LevelData& level = CurrentLevelConfig->LevelData;
    // The rules' win: the wood present is exactly the blueprint.
    if (level.Width <= sawdust::rules::kMaxSide && level.Height <= sawdust::rules::kMaxSide && RawBlockManager->OnRulesGrid())
        return level.Rules().IsWin(RawBlockManager->WoodBits());
    // A board the rules' grid cannot name (no level builds one): cell by cell.
    const auto& blueprint = level.ListPosBluePrintBlock;
    if (RawBlockManager->GetCountAvailable() != static_cast<int32_t>(blueprint.size())) return false;
    for (GridPos p : blueprint) {
        if (!RawBlockManager->GetRawBlockAvailableByPosition(p)) return false;
    }
    return true;
}

void GameManager::CheckWin() {
    if (win || !IsWin()) return;
    win = true;
    m_Stage = WinStage::Glossing;
    Services::Sound().PlaySound(SoundClip::glossing, 1.0f);
    Screens::Gameplay().UninteractableAllButton();
    engine::Log::Error("Win");
    PlayerData* data = Facade::Data();
    // A level of the player's own marks only its own place in My levels.
    LevelManager* marks = data && !ownLevel ? LevelManager::Instance() : nullptr;
    if (ownLevel && data && ownLevelIndex >= 0) MyLevels(data->Store()).MarkWon(static_cast<size_t>(ownLevelIndex));
    if (marks) marks->SetPlayerData(data); // also when the manager was only just made on demand
    const UndoManager* history = UndoManager::HasInstance() ? UndoManager::Instance() : nullptr;
    lastWin.hard = hard;
    lastWin.level = data && !ownLevel ? (hard ? data->CurrentHardLevel() : data->CurrentLevel()) : -1;
    lastWin.daily = dailyDay;
    lastWin.moves = history ? static_cast<int64_t>(history->movementDatas.size()) : 0;
    lastWin.best = CurrentLevelConfig ? CurrentLevelConfig->SolutionLength : -1;
    lastWin.par = LevelManager::KeptPar(lastWin.moves, lastWin.best);
    if (dailyDay >= 0) {
        // A daily win goes to the daily record; the lists' marks are not touched.
        lastWin.level = -1;
        if (data) {
            int damaged = 0;
            DailyRecord record = DailyRecord::Parse(data->DailyWins(), &damaged);
            if (record.MarkWon(dailyDay)) {
                if (damaged > 0)
                    engine::Log::Warning("daily: " + std::to_string(damaged) + " damaged entries of the stored " +
                                         PrefKey::DailyWins + " are dropped as the win is saved");
                data->SetDailyWins(record.Format());
            }
        }
        Services::Haptics().PlayVibrationByType(VIBRATION_TYPE::SUCCESS);
    } else {
        lastWin.level = data ? (hard ? data->CurrentHardLevel() : data->CurrentLevel()) : -1;
        if (marks) marks->MarkWon(hard, lastWin.level); // and lastWinLevel
        // The gold mark goes out in the same grouped write as the win's mark.
        if (marks && lastWin.par) marks->MarkPar(hard, lastWin.level);
        Services::Haptics().PlayVibrationByType(VIBRATION_TYPE::SUCCESS);
        if (marks) marks->SaveApple();
    }
    if (RawBlockManager) RawBlockManager->Glossy();
    GetWorld().DelayedCall(kSlideDelay, ForThisLevel(&GameManager::SlideBoards)).SetLink(&GetNode());
    Screens::Gameplay().StopCr();
    EventHandler::ExecuteEvent(EventID::m_update_apple_all);
}

std::function<void()> GameManager::ForThisLevel(void (GameManager::*step)()) {
    // The number is copied when the step is scheduled: one made in level instance 4 does nothing
    // once CreateLevel has moved the counter to 5.
    return [this, step, instance = m_LevelInstance] {
        if (instance == m_LevelInstance) (this->*step)();
    };
}

void GameManager::SlideBoards() {
    if (!RawBlockManager || !BluePrintManager) return;
    m_Stage = WinStage::Sliding;
    const engine::Vec3 mid = BluePrintManager->GetMidPoint();
    if (WormController) WormController->GetNode().SetParent(&RawBlockManager->GetNode(), true);
    engine::Tweens& tweens = GetWorld().GetTweens();
    // The finished piece comes to rest in the middle of the view.
    const engine::Vec2 c = GetWorld().GetCamera().center;
    // With the camera at (0, 0) and a mid point of (4, 6) this board goes to (-1.88, -2.88) and
    // the blueprint to (-2.12, -3.12), 0.24 apart on each axis.
    tweens.Move(&RawBlockManager->GetNode(), {c.x - 0.5f * mid.x + kSlideOffset, c.y - 0.5f * mid.y + kSlideOffset, 0.0f}, kSlideTime)
        .SetUpdate(engine::TimeKind::Unscaled);
    // Only this move reports completion, so the result opens once although two boards slide.
    tweens.Move(&BluePrintManager->GetNode(), {c.x - 0.5f * mid.x - kSlideOffset, c.y - 0.5f * mid.y - kSlideOffset, 0.0f}, kSlideTime)
        .SetUpdate(engine::TimeKind::Unscaled)
        .OnComplete(ForThisLevel(&GameManager::ShowResult));
}

void GameManager::ShowResult() {
    m_Stage = WinStage::Result;
    Services::Sound().PlaySound(SoundClip::winning, 0.5f);
    Screens::Manager().DeactivateAllPopup();
    Screens::Result().ShowResult();
    // The delays add up: sliding starts 1.3 s after the win, the result opens at 2.3 s and the
    // reveal comes at 3.3 s.
    GetWorld().DelayedCall(kRevealDelay, ForThisLevel(&GameManager::Reveal)).SetLink(&GetNode());
}

void GameManager::Reveal() {
    m_Stage = WinStage::Revealed;
    // Undoes the UninteractableAllButton of CheckWin.
    Screens::Gameplay().InteractableAllButton();
    Services::Ads().ShowInter();
    Screens::Result().RevealResultButtons();
}
