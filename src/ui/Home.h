#pragma once
#include "progress/PlayerData.h"
#include "ui/UIBehavior.h"

class ButtonEffect;
class HandGrab;
class MenuZone;
namespace engine {
class Text;
}

// The first screen: the level list with its two tabs, the count of completed levels, and
// settings, shop and exit. It also owns the hand of the list's completion animation.
class pfb_Home : public UIBehavior, public IAppleCountView {
public:
    static constexpr float kSettingsDelay = 0.1f;
    static constexpr float kHandFirstPat = 1.35f; // after the hand is asked to play
    static constexpr float kTabTime = 0.3f;
    static constexpr float kTabSelectedY = -60.0f;
    static constexpr float kTabOtherY = -25.0f;

    bool hard = false;
    bool mine = false; // the My levels tab is chosen
    ::MenuZone* MenuZone = nullptr;
    HandGrab* grabHand = nullptr;
    ButtonEffect* btnSettings = nullptr;
    ButtonEffect* btnExit = nullptr;
    ButtonEffect* btnEditor = nullptr;
    ButtonEffect* btnShop = nullptr;
    ButtonEffect* btnNormal = nullptr;
    ButtonEffect* btnHard = nullptr;
    ButtonEffect* btnMine = nullptr;
    engine::Text* appleCount = nullptr;

    void OnSettings();
    void OnExit();
    void OnEditor();
    void OnShop();
    void OnNormal();
    void OnHard();
    void OnMine();
    void Change();
    void UpdateAppleCount() override;

    static void Bind(pfb_Home& screen, engine::TemplateFields& fields);

protected:
    void Awake() override;
    void Start() override;

private:
    void AddHandClips();
};
