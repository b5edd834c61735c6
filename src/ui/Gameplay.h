#pragma once
#include <cstdint>
#include <string>

#include "engine/Timeline.h"
#include "flow/IScreens.h"
#include "progress/PlayerData.h"
#include "infra/Strings.h"
#include "ui/UIBehavior.h"

class Gameplay_Button;
class ButtonEffect;
class PlayKeeper;
namespace engine {
class Text;
}

// The screen of a level being played: the direction pad, undo, redo, reset, hint, settings,
// home and shop, the hint count, the move counter beside the level's best known length, the
// level caption and the hard marker. Its keys are KeyControl's.
class pfb_Gameplay : public UIBehavior, public IGameplayScreen, public ILevelCaption {
public:
    static constexpr float kCaptionTime = 3.0f;
    static constexpr float kUndoGap = 0.1f;
    static constexpr float kHomeDelay = 0.5f;
    static constexpr float kListGrowDelay = 1.5f;
    static constexpr float kListGrowTime = 0.3f;
    // The hint: the shop follows a refused press after kShopDelay; the reminder's first pulse
    // comes kHintFirstPulse after a level is made, then one every kHintPulseGap.
    static constexpr float kShopDelay = 0.1f;
    static constexpr float kHintFirstPulse = 60.0f;
    static constexpr float kHintPulseGap = 5.0f;
    static constexpr float kHintPulseScale = 0.85f;
    static constexpr float kHintPulseStep = 0.1f;

    Gameplay_Button* btnRight = nullptr;
    Gameplay_Button* btnLeft = nullptr;
    Gameplay_Button* btnUp = nullptr;
    Gameplay_Button* btnDown = nullptr;
    Gameplay_Button* btnUndo = nullptr;
    ButtonEffect* btnRedo = nullptr;
    ButtonEffect* btnReset = nullptr;
    ButtonEffect* btnHint = nullptr;
    ButtonEffect* btnSettings = nullptr;
    ButtonEffect* btnHome = nullptr;
    ButtonEffect* btnShop = nullptr;
    // Offered on a level left mid-play until its first command: takes the play up again.
    ButtonEffect* btnContinue = nullptr;
    PlayKeeper* keeper = nullptr;
    // "Show a move" and what it says when nothing wins from here (see MoveHelp).
    ButtonEffect* btnNextMove = nullptr;
    engine::Node* moveHelpPanel = nullptr;
    engine::Text* moveHelpText = nullptr;
    ButtonEffect* btnMoveHelpUndo = nullptr;
    engine::RoutineHandle routineHint;
    engine::Text* hintCountText = nullptr;
    engine::Text* levelText = nullptr;
    engine::Text* hardText = nullptr;
    // Once the caption has gone: which list and level this is, small, for as long as it is played.
    engine::Text* whereText = nullptr;
    // "Moves 7": the commands in the history; "Best 5": the level's SolutionLength, hidden
    // when its file has none.
    engine::Text* movesText = nullptr;
    engine::Text* bestText = nullptr;
    // What is shown and hidden with the caption and the marker (their own nodes unless the
    // template names a panel around them).
    engine::Node* levelPanel = nullptr;
    engine::Node* hardPanel = nullptr;
    bool beingUndo = false;

    void OnUp();
    void OnDown();
    void OnLeft();
    void OnRight();
    void OnUndo();
    void OnRedo();
    void OnReset();
    void OnHint();
    void OnSettings();
    void OnShop();
    void OnHome();
    void OnContinue();

    // The hint reminder and its pulse of the hint button.
    engine::Routine RoutineHint();
    void HintEffect();

    // IGameplayScreen.
    void ShowLevel() override;
    void StartCr() override;
    void StopCr() override;
    void UninteractableAllButton() override;
    void InteractableAllButton() override;
    void SetHintCount(int32_t count) override;
    // ILevelCaption.
    void SetLevelCaption(const std::string& text) override;

    // The counter's texts and the dimming of Undo and Redo, brought up to the history's state
    // (texts are rewritten only when a number changes).
    void RefreshHistory();
    static std::string MovesCaption(size_t moves) { return TrFormat("gameplay.moves", {std::to_string(moves)}); }
    static std::string BestCaption(int32_t best) { return TrFormat("gameplay.best", {std::to_string(best)}); }
    // "Normal – Level 3": the caption's own count, after the list's name.
    static std::string WhereCaption(bool hard, const std::string& caption) {
        return TrFormat("level.where", {Tr(hard ? "list.hard" : "list.normal"), caption});
    }

    static void Bind(pfb_Gameplay& screen, engine::TemplateFields& fields);

protected:
    void Awake() override;
    void Start() override;
    void Update() override { RefreshHistory(); }

private:
    engine::TweenHandle m_HideCaption;
    bool m_Locked = false; // UninteractableAllButton's lock, which the redo's dimming leaves alone
    // What the counter and the dimming show now; -2 before the first refresh.
    int64_t m_ShownMoves = -2;
    int64_t m_ShownBest = -2;
    unsigned m_ShownWords = 0; // the tables the counter's texts were written from
    int m_ShownUndo = -2;
    int m_ShownRedo = -2;
};
