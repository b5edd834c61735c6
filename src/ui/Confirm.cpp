/*
 * Shows a yes-or-no question and runs the caller's action only on yes. m_Asking is the state that
 * the rest turns on: Ask sets it, any way of closing clears it together with the stored action,
 * and taps count only while it is set.
 */
#include "ui/Confirm.h"

#include <utility>

#include "engine/World.h"
#include "engine/ui/Text.h"
#include "ui/ButtonEffect.h"

using namespace engine;

void pfb_Confirm::Bind(pfb_Confirm& s, TemplateFields& f) {
    s.BindControl(f, "btnYes", s.btnYes);
    s.BindControl(f, "btnNo", s.btnNo);
    s.BindControl(f, "title", s.title);
    s.BindControl(f, "yesLabel", s.yesLabel);
    s.BindControl(f, "noLabel", s.noLabel);
    s.BindNode(f, "panel", &s.panel);
}

void pfb_Confirm::Start() {
    btnYes->Callback.AddListener([this] { OnYes(); });
    btnNo->Callback.AddListener([this] { OnNo(); });
    if (panel) {
        defaultPanelScale = panel->LocalScale();
        // Ask may have come before Start; a question already up must not be collapsed.
        if (!m_Asking) panel->SetLocalScale({0.0f, 0.0f, 0.0f});
    }
}

void pfb_Confirm::Ask(const std::string& question, const std::string& yes, const std::string& no,
                      std::function<void()> onYes) {
    title->text = question;
    yesLabel->text = yes;
    noLabel->text = no;
    m_OnYes = std::move(onYes);
    m_Asking = true;
    GrowPanel(panel, defaultPanelScale, kOpenTime);
}

void pfb_Confirm::ActiveNormalPopup(bool active) {
    if (!active) {
        m_Asking = false;
        m_OnYes = nullptr;
    }
    UIBehavior::ActiveNormalPopup(active);
}

void pfb_Confirm::Close() {
    m_Asking = false;
    m_OnYes = nullptr;
    ShrinkPanel(panel, kCloseTime, [](const UIBehavior& s) { return static_cast<const pfb_Confirm&>(s).IsAsking(); });
}

void pfb_Confirm::OnYes() {
    // A second tap while the panel closes is not a second yes.
    if (!m_Asking) return;
    // Taken out first because Close clears m_OnYes. The action runs after Close, so it can ask a
    // new question without having that one closed under it.
    std::function<void()> action = std::move(m_OnYes);
    Close();
    if (action) action();
}

void pfb_Confirm::OnNo() {
    if (m_Asking) Close();
}
