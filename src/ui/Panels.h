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
class Button;
}

// Settings over the home or gameplay screen: music and effect volume, vibration, progress
// reset, back. Every change is stored at once. The panel scales open and closed.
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
    engine::Node* settings = nullptr;
    engine::Vec3 defaultScalSettings{1.0f, 1.0f, 1.0f};

    void OnSettings();
    void OnBack();
    void MusicSliderChanged(float value);
    void SFXSliderChanged(float value);
    void VibrationStatus(bool isOn);
    void ResetProgress();
    void UpdateSettings();

    static void Bind(pfb_Settings& screen, engine::TemplateFields& fields);

protected:
    void Start() override;

private:
    void ShowStored();
};

// The shop: three hints for watching a rewarded ad.
class pfb_Shop : public UIBehavior {
public:
    static constexpr float kOpenTime = 0.3f;
    static constexpr float kCloseTime = 0.15f;
    static constexpr int32_t kHintsPerAd = 3;

    ButtonEffect* back = nullptr;
    ButtonEffect* hint_Ads = nullptr;
    engine::Node* shop = nullptr;
    engine::Vec3 defaultScaleShop{1.0f, 1.0f, 1.0f};

    void OnShop();
    void OnBack();
    void OnHintAds();
    // The reward of a rewarded ad: the hints, the counter and the popup that confirms them.
    static void EarnHint();

    static void Bind(pfb_Shop& screen, engine::TemplateFields& fields);

protected:
    void Start() override;
};

// Confirms a reward ("x3").
class pfb_Popup : public UIBehavior {
public:
    ButtonEffect* btnNext = nullptr;
    ButtonEffect* btnNext2 = nullptr;
    engine::Text* hintNumber = nullptr;
    engine::Node* hintPopup = nullptr;
    std::vector<engine::Node*> popups;

    void ShowBoughtHintPopUp(int32_t number);
    void OnNext();

    static void Bind(pfb_Popup& screen, engine::TemplateFields& fields);

protected:
    void Start() override;
};

// The first-run walk through the controls: six step panels over the screens and a skip.
class pfb_TutorialPanel : public UIBehavior {
public:
    static constexpr float kStep2Delay = 4.0f;
    static constexpr float kClosingDelay = 3.0f;

    engine::Button* button[5] = {};
    engine::Button* btnSkip = nullptr;
    engine::Node* tutorial[6] = {};
    engine::Node* skipButton = nullptr;

    // Hides every step panel and the skip control; the canvas group is not touched.
    void ActiveNormalPopup(bool active) override;
    void OnStep1();
    void OnStep2();
    void OnStep3();
    void OnStep4();
    void OnStep5();
    void OnSkip();

    static void Bind(pfb_TutorialPanel& screen, engine::TemplateFields& fields);

protected:
    void Start() override;

private:
    void Show(int step, bool on);
};
