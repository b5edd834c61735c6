#pragma once
#include <cstdint>

#include "engine/Math.h"
#include "ui/UIBehavior.h"

class ButtonEffect;
namespace engine {
class Text;
class Toggle;
}

// The accessibility page, opened from the settings over them: left-handed controls and
// reduced motion (and the board's high-contrast palette, and the text size, which a tap steps
// through 100%, 125% and 150%). Each change is stored at once and a progress reset turns them
// back to their first values; Back (or Escape) returns to the settings. While it shows, the
// settings' panel under it is hidden: the page is smaller, and their corner buttons would show
// round it.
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
    ButtonEffect* textSize = nullptr;       // steps to the next text size
    engine::Text* textSizeLabel = nullptr;  // the size chosen, as "125%"
    engine::Node* panel = nullptr;

    void OnOpen();
    void OnBack();
    void ActiveNormalPopup(bool active) override;
    // Shows what is stored (after a progress reset, the first values).
    void ShowStored();

    static void Bind(pfb_Access& screen, engine::TemplateFields& fields);

protected:
    void Start() override;

private:
    void ShowTextSize(int32_t percent);
    engine::Vec3 m_Scale{1.0f, 1.0f, 1.0f};
};
