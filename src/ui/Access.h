#pragma once
#include "engine/Math.h"
#include "ui/UIBehavior.h"

class ButtonEffect;
namespace engine {
class Toggle;
}

// The accessibility page, opened from the settings over them: left-handed controls and
// reduced motion (and the board's high-contrast palette). Each change is stored at once and a progress reset turns both back to
// their first values; Back (or Escape) returns to the settings.
class pfb_Access : public UIBehavior {
public:
    static constexpr float kOpenTime = 0.3f;
    static constexpr float kCloseTime = 0.15f;

    ButtonEffect* btnBack = nullptr;
    ButtonEffect* btnControls = nullptr; // opens the controls page; a template may leave it out
    ButtonEffect* btnLanguage = nullptr; // steps to the next language; a template may leave it out
    engine::Toggle* leftHanded = nullptr;
    engine::Toggle* reducedMotion = nullptr;
    engine::Toggle* highContrast = nullptr; // the board's high-contrast palette
    engine::Node* panel = nullptr;

    void OnOpen();
    void OnBack();
    // Shows what is stored (after a progress reset, the first values).
    void ShowStored();

    static void Bind(pfb_Access& screen, engine::TemplateFields& fields);

protected:
    void Start() override;

private:
    engine::Vec3 m_Scale{1.0f, 1.0f, 1.0f};
};
