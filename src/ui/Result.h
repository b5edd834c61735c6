#pragma once
#include <vector>

#include "engine/Math.h"
#include "flow/IScreens.h"
#include "ui/UIBehavior.h"

class ButtonEffect;
namespace engine {
class Canvas;
}

// Shown once a level is won: Next moves on to the following level of the same list, Home
// goes back to the list. The win sequence opens it and, a second later, reveals Next.
class pfb_Result : public UIBehavior, public IResultScreen {
public:
    static constexpr float kRevealTime = 0.3f;
    static constexpr int32_t kRatePromptAfter = 20; // completed levels
    static constexpr float kRatePromptDelay = 2.0f;

    // The screen's canvases, its own and any nested in it, gathered when it is created. Each
    // is drawn through the world's one camera, in screen space, at its sort order among the
    // board's layers.
    std::vector<engine::Canvas*> canvas;
    ButtonEffect* btnNext = nullptr;
    ButtonEffect* btnHome = nullptr;
    engine::Node* btnNextTransform = nullptr;
    engine::Vec3 defaultBtnNextScale{1.0f, 1.0f, 1.0f};

    void OnNext();
    void OnHome();

    // IResultScreen.
    void ShowResult() override { ActiveNormalPopup(true); }
    void RevealResultButtons() override;

    static void Bind(pfb_Result& screen, engine::TemplateFields& fields);

protected:
    void Awake() override;
    void Start() override;

private:
    void HideNext();
};
