#pragma once
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "ui/UIBehavior.h"

class ButtonEffect;
namespace engine {
class Slider;
class Toggle;
class Text;
}

// Settings over the home or gameplay screen: music and effect volume, vibration, whether held
// keys repeat, progress reset, back. Every change is stored at once. The panel scales open
// and closed.
class pfb_Settings : public UIBehavior {
public:
    static constexpr float kOpenTime = 0.3f;
    static constexpr float kCloseTime = 0.15f;
    static constexpr float kResetDelay = 0.5f;

    ButtonEffect* btnBack = nullptr;
    ButtonEffect* resetProgress = nullptr;
    engine::Slider* musicSlider = nullptr;
    engine::Slider* sfxSlider = nullptr;
    engine::Toggle* vibration = nullptr;
    engine::Toggle* keyRepeat = nullptr; // "Repeat held keys"
    engine::Toggle* noWayBack = nullptr; // "Say when a level is lost"
    engine::Node* settings = nullptr;
    engine::Vec3 defaultScalSettings{1.0f, 1.0f, 1.0f};

    void OnSettings();
    void OnBack();
    void MusicSliderChanged(float value);
    void SFXSliderChanged(float value);
    void VibrationStatus(bool isOn);
    void KeyRepeatStatus(bool isOn);
    void NoWayBackStatus(bool isOn);
    // The reset button: asks first; ResetProgress is the reset itself.
    void OnResetProgress();
    void ResetProgress();
    void UpdateSettings();

    static void Bind(pfb_Settings& screen, engine::TemplateFields& fields);

protected:
    void Start() override;

private:
    void ShowStored();
};

// The shop: three hints for watching a rewarded ad, and how many the player has.
class pfb_Shop : public UIBehavior {
public:
    static constexpr float kOpenTime = 0.3f;
    static constexpr float kCloseTime = 0.15f;

    ButtonEffect* back = nullptr;
    ButtonEffect* hint_Ads = nullptr;
    engine::Text* hintCount = nullptr; // "You have 3 hints"; a template may leave it out
    engine::Node* shop = nullptr;
    engine::Vec3 defaultScaleShop{1.0f, 1.0f, 1.0f};

    void OnShop();
    void OnBack();
    void OnHintAds();

    static void Bind(pfb_Shop& screen, engine::TemplateFields& fields);

protected:
    void Start() override;
    void Update() override;

private:
    int32_t m_ShownCount = -1;
};

// Confirms a reward ("x3"). Over the shop it takes the shop's panel's place while it is up:
// one title and one close button, not two of each half covering each other.
class pfb_Popup : public UIBehavior {
public:
    ButtonEffect* btnNext = nullptr;
    ButtonEffect* btnNext2 = nullptr;
    engine::Text* hintNumber = nullptr;
    engine::Node* hintPopup = nullptr;
    std::vector<engine::Node*> popups;

    void ShowBoughtHintPopUp(int32_t number);
    void OnNext();
    void ActiveNormalPopup(bool active) override;

    static void Bind(pfb_Popup& screen, engine::TemplateFields& fields);

protected:
    void Start() override;
};
