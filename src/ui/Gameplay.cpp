/*
 * Carries a level in play from button press to worm and back to the screen's counters. Bind must
 * fill the controls before Awake, which uses them to set up the helpers, and Start then connects
 * the buttons. Moves, undo and redo go to PlayKeeper as a letter with the action to run, or
 * straight to WormController when there is no keeper. Nothing tells the screen that the history
 * changed: RefreshHistory compares it with the last shown values every frame. Timed work such as
 * the caption, the undo gap and the way home uses delayed calls linked to a node or component.
 */
#include "ui/Gameplay.h"
#include "flow/Motion.h"
#include "ui/PlayRoom.h"
#include "ui/Resume.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "flow/HintManager.h"
#include "infra/EventHandler.h"
#include "infra/EventID.h"
#include "progress/LevelManager.h"
#include "services/AnalyticsManager.h"
#include "services/Services.h"
#include "ui/AdOverlay.h"
#include "ui/ButtonEffect.h"
#include "ui/EditorPlay.h"
#include "ui/GameplayButton.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/MoveHelp.h"
#include "ui/Loading.h"
#include "ui/Panels.h"
#include "ui/UIManager.h"
#include "worm/UndoManager.h"
#include "worm/WormController.h"

using namespace engine;

// Controls asked for with Has are optional in the template and stay null without it, so code that
// uses them must test for null. The others are bound without asking, and Awake and Start use
// several of them unchecked.
void pfb_Gameplay::Bind(pfb_Gameplay& s, TemplateFields& f) {
    s.BindControl(f, "btnRight", s.btnRight);
    s.BindControl(f, "btnLeft", s.btnLeft);
    s.BindControl(f, "btnUp", s.btnUp);
    s.BindControl(f, "btnDown", s.btnDown);
    s.BindControl(f, "btnUndo", s.btnUndo);
    s.BindControl(f, "btnRedo", s.btnRedo);
    s.BindControl(f, "btnReset", s.btnReset);
    s.BindControl(f, "btnHint", s.btnHint);
    s.BindControl(f, "btnSettings", s.btnSettings);
    s.BindControl(f, "btnHome", s.btnHome);
    s.BindControl(f, "btnShop", s.btnShop);
    if (f.Has("btnContinue")) s.BindControl(f, "btnContinue", s.btnContinue);
    s.BindControl(f, "hintCountText", s.hintCountText);
    s.BindControl(f, "levelText", s.levelText);
    s.BindControl(f, "hardText", s.hardText);
    if (f.Has("whereText")) s.BindControl(f, "whereText", s.whereText);
    s.BindControl(f, "movesText", s.movesText);
    s.BindControl(f, "bestText", s.bestText);
    if (f.Has("levelPanel")) s.BindNode(f, "levelPanel", &s.levelPanel);
    if (f.Has("hardPanel")) s.BindNode(f, "hardPanel", &s.hardPanel);
    s.BindControl(f, "btnNextMove", s.btnNextMove);
    s.BindNode(f, "moveHelpPanel", &s.moveHelpPanel);
    s.BindControl(f, "moveHelpText", s.moveHelpText);
    s.BindControl(f, "btnMoveHelpUndo", s.btnMoveHelpUndo);
}

void pfb_Gameplay::Awake() {
    UIBehavior::Awake();
    Screens::Install(static_cast<IGameplayScreen*>(this));
    if (::PlayerData* data = Facade::Data()) data->SetLevelCaption(this);
    // Without a panel in the template the text's own node takes its part, so ShowLevel handles
    // both cases alike. This has to come before the two lines that hide the panels until a level
    // is shown.
    if (!levelPanel && levelText) levelPanel = &levelText->GetNode();
    if (!hardPanel && hardText) hardPanel = &hardText->GetNode();
    if (levelPanel) levelPanel->SetActive(false);
    if (hardPanel) hardPanel->SetActive(false);
    // The label's place is kept from the start (its text comes when the caption goes), so the
    // board does not move when it shows.
    if (whereText) whereText->text.clear();
    PlayRoom* room = GetNode().AddComponent<PlayRoom>();
    room->screen = this;
    // The counter is no control, but it must not cover the level either.
    room->keepClear = {&movesText->GetNode(), &bestText->GetNode(), whereText ? &whereText->GetNode() : nullptr};
    keeper = GetNode().AddComponent<PlayKeeper>();
    keeper->screen = this;
    keeper->continueButton = btnContinue ? &btnContinue->GetNode() : nullptr;
    if (btnContinue) btnContinue->GetNode().SetActive(false);
    MoveHelp* help = GetNode().AddComponent<MoveHelp>();
    help->screen = this;
    help->button = btnNextMove;
    help->panel = moveHelpPanel;
    help->text = moveHelpText;
    help->undo = btnMoveHelpUndo;
}

// The direction buttons and Undo are Gameplay_Buttons, so a held one calls its handler again every
// 0.15 s. Each handler must therefore cope with calls that come while the worm cannot act.
void pfb_Gameplay::Start() {
    btnRight->Callback.AddListener([this] { OnRight(); });
    btnLeft->Callback.AddListener([this] { OnLeft(); });
    btnUp->Callback.AddListener([this] { OnUp(); });
    btnDown->Callback.AddListener([this] { OnDown(); });
    btnUndo->Callback.AddListener([this] { OnUndo(); });
    btnRedo->Callback.AddListener([this] { OnRedo(); });
    btnReset->Callback.AddListener([this] { OnReset(); });
    btnHint->Callback.AddListener([this] { OnHint(); });
    btnSettings->Callback.AddListener([this] { OnSettings(); });
    btnHome->Callback.AddListener([this] { OnHome(); });
    btnShop->Callback.AddListener([this] { OnShop(); });
    if (btnContinue) btnContinue->Callback.AddListener([this] { OnContinue(); });
    if (::PlayerData* data = Facade::Data()) SetHintCount(data->HintCount());
}

namespace {
// Without a worm the press is dropped. The letter names the command for the keeper, and the lambda
// holds only the worm and the direction, not this screen.
void Move(PlayKeeper* keeper, char letter, MOVE_DIRECTION d) {
    WormController* worm = WormController::Instance();
    if (!worm) return;
    if (keeper) {
        keeper->Command(letter, [worm, d] { worm->Move(d); });
    } else {
        worm->Move(d);
    }
}
} // namespace

void pfb_Gameplay::OnUp() { Move(keeper, 'U', MOVE_DIRECTION::UP); }
void pfb_Gameplay::OnDown() { Move(keeper, 'D', MOVE_DIRECTION::DOWN); }
void pfb_Gameplay::OnLeft() { Move(keeper, 'L', MOVE_DIRECTION::LEFT); }
void pfb_Gameplay::OnRight() { Move(keeper, 'R', MOVE_DIRECTION::RIGHT); }

void pfb_Gameplay::OnContinue() {
    if (keeper) keeper->OnContinue();
}

void pfb_Gameplay::OnUndo() {
    WormController* worm = WormController::Instance();
    GameManager* game = GameManager::Instance();
    // A won board stays as it is: an undo behind the result screen would pull the worm off
    // the finished piece while it slides.
    if (beingUndo || !worm || !worm->CanMove || (game && game->win)) return;
    // The keeper looks at the board before the undo's own gap starts.
    auto undo = [this, worm] {
        // Set inside the action, so the keeper still finds the flag clear when it is handed the
        // command.
        beingUndo = true;
        worm->UndoMovement();
    };
    if (keeper) {
        keeper->Command('Z', undo);
    } else {
        undo();
    }
    // The flag is cleared by time, whether or not the action ran, so Undo cannot stay blocked. The
    // gap of 0.1 s is shorter than the button's repeat of 0.15 s, which leaves room for a held
    // Undo to step back at each repeat.
    GetWorld().DelayedCall(kUndoGap, [this] { beingUndo = false; }).SetLink(this);
}

void pfb_Gameplay::OnRedo() {
    WormController* worm = WormController::Instance();
    GameManager* game = GameManager::Instance();
    // Gated as the undo: not while the worm moves or falls, nor on a won board.
    if (!worm || !worm->CanMove || (game && game->win)) return;
    if (keeper) {
        keeper->Command('Y', [worm] { worm->RedoMovement(); });
    } else {
        worm->RedoMovement();
    }
    // Shows the new count and dimming at once instead of at the next Update.
    RefreshHistory();
}

// Cheap enough for every frame, since texts and colours are touched only when a value differs from
// the one last shown. A missing history counts as 0 moves, and a missing level config gives a best
// of -1, which hides that text like any negative length.
void pfb_Gameplay::RefreshHistory() {
    const UndoManager* history = UndoManager::HasInstance() ? UndoManager::Instance() : nullptr;
    const GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    const int64_t moves = history ? static_cast<int64_t>(history->movementDatas.size()) : 0;
    const int64_t best = game && game->CurrentLevelConfig ? game->CurrentLevelConfig->SolutionLength : -1;
    if (Strings::Current().Generation() != m_ShownWords) { // another language: both texts anew
        // Numbers alone would not reveal a change of language. With 7 moves on show and 7 in the
        // history nothing would be rewritten, but -2 differs from 7, so the caption is made again
        // in the new words.
        m_ShownWords = Strings::Current().Generation();
        m_ShownMoves = m_ShownBest = -2;
    }
    if (moves != m_ShownMoves && movesText) movesText->text = MovesCaption(static_cast<size_t>(moves));
    m_ShownMoves = moves;
    if (best != m_ShownBest && bestText) {
        bestText->GetNode().SetActive(best >= 0);
        if (best >= 0) bestText->text = BestCaption(static_cast<int32_t>(best));
    }
    m_ShownBest = best;
    // Dimmed as the game shows a button that cannot be used; Undo keeps its own press.
    const int canUndo = moves > 0 ? 1 : 0;
    if (canUndo != m_ShownUndo && btnUndo) {
        if (Image* image = btnUndo->GetComponent<Image>()) {
            // Undo is a Gameplay_Button and borrows the grey of Redo's disabledColor, or stays
            // white when there is no Redo button. Only the colour changes here: `interactable`
            // belongs to the lock in UninteractableAllButton.
            image->color = canUndo ? Color::White() : (btnRedo ? btnRedo->disabledColor : Color::White());
        }
    }
    m_ShownUndo = canUndo;
    // The lock counts as having nothing to redo, so this refresh cannot wake Redo while the other
    // buttons are locked.
    const int canRedo = !m_Locked && history && history->RedoCount() > 0 ? 1 : 0;
    if (canRedo != m_ShownRedo && btnRedo) {
        if (canRedo) {
            btnRedo->Interactable();
        } else {
            btnRedo->Uninteractable();
        }
    }
    m_ShownRedo = canRedo;
}

// Builds the level again in the list it came from, by passing the current `hard` back in.
void pfb_Gameplay::OnReset() {
    Services::Ads().ShowInter();
    if (GameManager* game = GameManager::Instance()) game->CreateLevel(game->hard);
}

// Spends one hint and shows the mask. Every test that can refuse comes before the count is
// lowered, so a refused press costs nothing. The empty count is tested first, so with no hints
// left a press leads to the shop even on a level already hinted.
void pfb_Gameplay::OnHint() {
    ::PlayerData* data = Facade::Data();
    GameManager* game = GameManager::Instance();
    if (!data || !game) return;
    if (data->HintCount() <= 0) {
        Services::Haptics().PlayVibrationByType(VIBRATION_TYPE::WARNING);
        GetWorld().DelayedCall(kShopDelay, [this] { OnShop(); }).SetLink(this);
        return;
    }
    if (game->hinted || game->creating) return;
    // A level without a mask that fits its board costs nothing and changes nothing.
    HintManager* hints = HintManager::Instance();
    if (!hints || !hints->CanHint()) return;

    Services::Haptics().PlayVibrationByType(VIBRATION_TYPE::MEDIUM);
    // Set before SetUpHint, because a rebuild in there clears it again. Setting it afterwards
    // would mark the rebuilt level as hinted.
    game->hinted = true;
    data->SetHintCount(data->HintCount() - 1);
    Services::Sound().PlaySound(SoundClip::yes, 1.0f);
    SetHintCount(data->HintCount());
    // A bitten board is rebuilt here, which clears `hinted` and restarts the reminder.
    hints->SetUpHint();
    // Comes after SetUpHint, since a rebuild starts the reminder anew. Stopped any earlier, it
    // would go on pulsing on a level whose hint is already used.
    if (routineHint) StopRoutine(routineHint);

    // The level number ends the event's name: hard level 12 adds "hard_12", normal level 12 adds
    // "12".
    const std::string name = AnalyticsManager::_Hint_Level +
                             (game->hard ? "hard_" + std::to_string(data->CurrentHardLevel())
                                         : std::to_string(data->CurrentLevel()));
    AnalyticsManager::LogEvent(name);
    Log::Info(name);
}

void pfb_Gameplay::OnSettings() {
    if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_Settings) ui->pfb_Settings->OnSettings();
}

void pfb_Gameplay::OnShop() {
    if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_Shop) ui->pfb_Shop->OnShop();
}

// Leaves in overlapping steps. The loading popup and the keeper's notice come at once, the home
// screen 0.5 s later, and the level list grows back from 1.5 s to 1.8 s. The hand animation in
// pfb_Home is timed against these, so a change to one delay has to be matched there.
void pfb_Gameplay::OnHome() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    // A level of the player's own goes back to where it was opened.
    if (PlayingOwnLevel()) {
        ReturnFromOwnLevel();
        return;
    }
    ui->DeactivateAllPopup();
    // The buttons are shut off now because the home screen takes over only after kHomeDelay; a
    // second press in between would start all of this again.
    SetInteractable(false);
    if (ui->pfb_Loading) {
        ui->pfb_Loading->ActiveNormalPopup(true);
        ui->pfb_Loading->Load();
    }
    ui->isHome = true;
    if (keeper) keeper->OnLeftLevel();
    EventHandler::ExecuteEvent(EventID::m_update_apple_all);
    GetWorld()
        .DelayedCall(kHomeDelay,
                     [] {
                         Services::Ads().ShowInter();
                         // Looked up again when the call fires, so the lambda holds no pointer
                         // from half a second earlier.
                         UIManager* manager = UIManager::Instance();
                         if (!manager || !manager->pfb_Home) return;
                         manager->pfb_Home->ActiveNormalPopup(true);
                         manager->pfb_Home->SetInteractable(true);
                     })
        .SetLink(this);
    if (LevelManager* marks = LevelManager::Instance()) marks->UpdateLastApple();
    if (ui->pfb_Home && ui->pfb_Home->MenuZone) {
        Node* list = &ui->pfb_Home->MenuZone->GetNode();
        Tweens& tweens = GetWorld().GetTweens();
        // Ends a growth still running from an earlier return, which would otherwise pull against
        // the new scale. The zero-length tween then shrinks the list at once, and the delayed call
        // brings it back. That call is linked to the list because the list is what it touches.
        tweens.Kill(list);
        tweens.Scale(list, 0.0f, 0.0f);
        GetWorld()
            .DelayedCall(kListGrowDelay, [list, &tweens] { tweens.Scale(list, 1.0f, DecorTime(kListGrowTime)); })
            .SetLink(list);
    }
    // The reminder loops without end, so it has to be stopped here or it would keep pulsing the
    // hint button after the level is left.
    StopCr();
}

// Shows the caption for kCaptionTime, then swaps it for the small label that stays during play.
void pfb_Gameplay::ShowLevel() {
    GameManager* game = GameManager::Instance();
    if (levelPanel) levelPanel->SetActive(true);
    if (hardPanel) hardPanel->SetActive(game && game->hard);
    // A timer left from the previous showing would cut this one short: with a level rebuilt after
    // 2 s, the old call would hide the new caption 1 s later instead of 3 s.
    m_HideCaption.Kill();
    Node* caption = levelPanel;
    if (whereText) whereText->text.clear();
    // `hard` is fixed when the level is shown, while the caption's text is read when the timer
    // fires, so a caption set in the meantime is the one used.
    m_HideCaption = GetWorld().DelayedCall(kCaptionTime, [this, caption, hard = game && game->hard] {
        if (caption) caption->SetActive(false);
        if (whereText) whereText->text = WhereCaption(hard, levelText ? levelText->text : std::string());
    });
    m_HideCaption.SetLink(this);
    if (keeper) keeper->OnLevelShown();
}

// Stops the old routine before starting another, so that one reminder runs at a time and the wait
// of kHintFirstPulse begins afresh.
void pfb_Gameplay::StartCr() {
    if (routineHint) StopRoutine(routineHint);
    routineHint = StartRoutine(RoutineHint());
}

void pfb_Gameplay::StopCr() {
    // The handle stays: stopping an ended routine again does nothing.
    if (routineHint) StopRoutine(routineHint);
}

// Pulses at 60 s, 65 s, 70 s and so on until StopRoutine ends it. HintEffect only starts its
// tweens and returns, so the gap runs from the start of one pulse to the start of the next.
Routine pfb_Gameplay::RoutineHint() {
    co_await Wait(kHintFirstPulse);
    for (;;) {
        HintEffect();
        co_await Wait(kHintPulseGap);
    }
}

// Four steps of 0.1 s make a pulse of 0.4 s, well inside the gap of 5 s, and the last one leaves
// the button at full scale. The chain captures the node and the tweens, not the screen.
void pfb_Gameplay::HintEffect() {
    if (!btnHint) return;
    Node* button = &btnHint->GetNode();
    Tweens& tweens = GetWorld().GetTweens();
    // In, out, in, out: each step starts when the one before it ends.
    tweens.Scale(button, kHintPulseScale, kHintPulseStep).SetEase(Ease::Linear).OnComplete([button, &tweens] {
        tweens.Scale(button, 1.0f, kHintPulseStep).SetEase(Ease::Linear).OnComplete([button, &tweens] {
            tweens.Scale(button, kHintPulseScale, kHintPulseStep).SetEase(Ease::Linear).OnComplete([button, &tweens] {
                tweens.Scale(button, 1.0f, kHintPulseStep).SetEase(Ease::Linear);
            });
        });
    });
}

// Redo is not in the list below because its state also depends on the history. m_Locked has to be
// set before RefreshHistory, and -2 in m_ShownRedo makes the refresh apply the state even if it
// seems unchanged. The direction buttons are not locked here.
void pfb_Gameplay::UninteractableAllButton() {
    btnUndo->interactable = false;
    m_Locked = true;
    m_ShownRedo = -2;
    RefreshHistory();
    for (ButtonEffect* b : {btnReset, btnSettings, btnHome, btnShop, btnHint}) b->Uninteractable();
    if (btnNextMove) btnNextMove->Uninteractable();
}

// Undoes the lock in the same order. Redo comes back only if the history holds something to redo;
// the others come back regardless.
void pfb_Gameplay::InteractableAllButton() {
    btnUndo->interactable = true;
    m_Locked = false;
    m_ShownRedo = -2;
    RefreshHistory();
    for (ButtonEffect* b : {btnReset, btnSettings, btnHome, btnShop, btnHint}) b->Interactable();
    if (btnNextMove) btnNextMove->Interactable();
}

void pfb_Gameplay::SetHintCount(int32_t count) {
    if (hintCountText) hintCountText->text = std::to_string(count);
}

void pfb_Gameplay::SetLevelCaption(const std::string& text) {
    if (levelText) levelText->text = text;
}
