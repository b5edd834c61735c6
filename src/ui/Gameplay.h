#pragma once
#include <cstdint>
#include <string>

#include "engine/Timeline.h"
#include "flow/IScreens.h"
#include "progress/PlayerData.h"
#include "ui/UIBehavior.h"

class Gameplay_Button;
class ButtonEffect;
namespace engine {
class Text;
}

// The screen of a level being played: the direction pad, undo, reset, hint, settings, home
// and shop, the hint count, the level caption and the hard marker. Its keys are KeyControl's.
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
    ButtonEffect* btnReset = nullptr;
    ButtonEffect* btnHint = nullptr;
    ButtonEffect* btnSettings = nullptr;
    ButtonEffect* btnHome = nullptr;
    ButtonEffect* btnShop = nullptr;
    engine::RoutineHandle routineHint;
    engine::Text* hintCountText = nullptr;
    engine::Text* levelText = nullptr;
    engine::Text* hardText = nullptr;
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
    void OnReset();
    void OnHint();
    void OnSettings();
    void OnShop();
    void OnHome();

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

    static void Bind(pfb_Gameplay& screen, engine::TemplateFields& fields);

protected:
    void Awake() override;
    void Start() override;

private:
    engine::TweenHandle m_HideCaption;
};
