#include "flow/GameManager.h"

#include "board/Blocks.h"
#include "board/RawBlockManager.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "flow/GameStates.h"
#include "flow/HandGrab.h"
#include "infra/EventHandler.h"
#include "infra/EventID.h"
#include "progress/LevelManager.h"
#include "progress/PlayerData.h"
#include "services/Analytics.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"

GameManager::GameManager() = default;
GameManager::~GameManager() = default;

void GameManager::Awake() {
    PlayerData::totalHardLevel = static_cast<int32_t>(ListLevelHard.size());
    PlayerData::totalLevel = static_cast<int32_t>(ListLevel.size());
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
    if (PlayerData* data = Data(); data && data->LevelOfDifficult() == 1) hard = true;
}

PlayerData* GameManager::Data() {
    if (!playerData) playerData = GetWorld().FindObjectOfType<PlayerData>(true);
    return playerData;
}

void GameManager::SetCanMove(bool value) {
    m_CanMove = value;
    if (value) return;
    if (TempWFCM) StopRoutine(TempWFCM);
    TempWFCM = StartRoutine(WaitForCanMove());
}

engine::Routine GameManager::WaitForCanMove() {
    for (;;) {
        if (WormController && WormController->CanMove) {
            m_CanMove = true;
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void GameManager::ResetData() {
    if (PlayerData* data = Data()) data->SetCurrentLevel(0);
}

void GameManager::CreateLevel(bool hardLevel) {
    if (creating) return;
    PlayerData* data = Data();
    const std::vector<LevelConfig>& list = hardLevel ? ListLevelHard : ListLevel;
    if (!data || list.empty()) {
        engine::Log::Error(std::string("CreateLevel: ") + (data ? "the level list is empty" : "no player data"));
        return;
    }
    UndoManager::Instance()->movementDatas.clear();
    creating = true;
    ++m_LevelInstance;
    m_Stage = WinStage::None;
    if (animController) animController->Play();
    if (WormController) WormController->Respawn();
    EventHandler::ExecuteEvent(EventID::m_despawn_all);
    hinted = false;
    win = false;

    // Both indexes wrap to the first level once they run past their list; a stored index below
    // zero (a damaged store) starts the list again as well.
    if (data->CurrentLevel() > PlayerData::totalLevel - 1 || data->CurrentLevel() < 0) data->SetCurrentLevel(0);
    if (data->CurrentHardLevel() > PlayerData::totalHardLevel - 1 || data->CurrentHardLevel() < 0) {
        data->SetCurrentHardLevel(0);
    }
    std::string event = kStartLevelEvent;
    if (hardLevel) {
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
    Analytics::Service().LogEvent(event, {});

    if (RawBlockManager) RawBlockManager->Init();
    if (BluePrintManager) BluePrintManager->Init();
    GetWorld()
        .DelayedCall(kRefreshDelay,
                     [this] {
                         if (RawBlockManager) RawBlockManager->ChangeSpriteState();
                         if (BluePrintManager) BluePrintManager->ChangeSpriteState();
                     })
        .SetLink(&GetNode());
    Hooks().ShowLevel();
    Hooks().StartCr();
}

bool GameManager::IsWin() const {
    if (!RawBlockManager || !CurrentLevelConfig) return false;
    const auto& blueprint = CurrentLevelConfig->LevelData.ListPosBluePrintBlock;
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
    Hooks().PlaySound("glossing", 1.0f);
    Hooks().UninteractableAllButton();
    engine::Log::Error("Win");
    PlayerData* data = Data();
    LevelManager* marks = data ? LevelManager::Instance() : nullptr;
    if (marks) marks->MarkWon(hard, hard ? data->CurrentHardLevel() : data->CurrentLevel()); // and lastWinLevel
    Hooks().VibrateSuccess();
    if (marks) marks->SaveApple();
    if (RawBlockManager) RawBlockManager->Glossy();
    GetWorld().DelayedCall(kSlideDelay, ForThisLevel(&GameManager::SlideBoards)).SetLink(&GetNode());
    Hooks().StopCr();
    EventHandler::ExecuteEvent(EventID::m_update_apple_all);
}

std::function<void()> GameManager::ForThisLevel(void (GameManager::*step)()) {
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
    tweens.Move(&RawBlockManager->GetNode(), {-0.5f * mid.x + kSlideOffset, -0.5f * mid.y + kSlideOffset, 0.0f}, kSlideTime)
        .SetUpdate(engine::TimeKind::Unscaled);
    tweens.Move(&BluePrintManager->GetNode(), {-0.5f * mid.x - kSlideOffset, -0.5f * mid.y - kSlideOffset, 0.0f}, kSlideTime)
        .SetUpdate(engine::TimeKind::Unscaled)
        .OnComplete(ForThisLevel(&GameManager::ShowResult));
}

void GameManager::ShowResult() {
    m_Stage = WinStage::Result;
    Hooks().PlaySound("winning", 0.5f);
    Hooks().DeactivateAllPopup();
    Hooks().ShowResult();
    GetWorld().DelayedCall(kRevealDelay, ForThisLevel(&GameManager::Reveal)).SetLink(&GetNode());
}

void GameManager::Reveal() {
    m_Stage = WinStage::Revealed;
    Hooks().InteractableAllButton();
    Hooks().ShowInter();
    Hooks().RevealResultButtons();
}
