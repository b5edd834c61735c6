#pragma once
#include "ui/UIBehavior.h"

namespace engine {
class Button;
}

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
