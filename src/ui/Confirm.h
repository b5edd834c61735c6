#pragma once
#include <functional>
#include <string>

#include "engine/Math.h"
#include "ui/UIBehavior.h"

class ButtonEffect;
namespace engine {
class Text;
}

// One question before something that cannot be taken back: a title, Cancel (`btnNo`) and the
// action (`btnYes`). Every such question is this one screen, over whatever is up. Cancel,
// Escape or a new question elsewhere never runs the action.
class pfb_Confirm : public UIBehavior {
public:
    static constexpr float kOpenTime = 0.2f;
    static constexpr float kCloseTime = 0.15f;

    ButtonEffect* btnYes = nullptr;
    ButtonEffect* btnNo = nullptr;
    engine::Text* title = nullptr;
    engine::Text* yesLabel = nullptr;
    engine::Text* noLabel = nullptr;
    engine::Node* panel = nullptr;
    engine::Vec3 defaultPanelScale{1.0f, 1.0f, 1.0f};

    // Opens the question; `onYes` runs once if the player takes the action.
    void Ask(const std::string& question, const std::string& yes, const std::string& no, std::function<void()> onYes);
    void OnYes();
    void OnNo();
    bool IsAsking() const { return m_Asking; }
    // Hidden from outside (every screen hidden on the way home) is a Cancel.
    void ActiveNormalPopup(bool active) override;

    static void Bind(pfb_Confirm& screen, engine::TemplateFields& fields);

protected:
    void Start() override;

private:
    void Close();
    std::function<void()> m_OnYes;
    bool m_Asking = false;
};
