/*
 * Shows, hides and animates a screen through the CanvasGroup on its node, and keeps its bound
 * nodes by field name. Awake finds or adds that group; until then showing and hiding have no
 * effect. GrowPanel shows the screen before its panel grows, while ShrinkPanel hides it only once
 * the panel is gone. Both kill the panel's running tween first, so that two of them never work on
 * one scale.
 */
#include "ui/UIBehavior.h"

#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "flow/Motion.h"
#include "ui/PanelRoom.h"
#include "ui/UIManager.h"

void UIBehavior::Awake() {
    CanvasComponent = GetComponent<engine::CanvasGroup>();
    if (!CanvasComponent) CanvasComponent = GetNode().AddComponent<engine::CanvasGroup>();
    SetUpCamera();
}

void UIBehavior::ActivePopup(bool) {
    // Hiding comes first because it reaches this screen too; the other way round it would end up
    // hidden.
    if (UIManager* manager = UIManager::Instance()) manager->DeactivateAllPopup();
    ActiveNormalPopup(true);
}

void UIBehavior::ActiveNormalPopup(bool active) {
    if (!CanvasComponent) return;
    // Both values change together because IsVisible wants both; `interactable` is left as it was.
    CanvasComponent->alpha = active ? 1.0f : 0.0f;
    CanvasComponent->blocksRaycasts = active;
}

void UIBehavior::SetInteractable(bool b) {
    if (CanvasComponent) CanvasComponent->interactable = b;
}

void UIBehavior::GrowPanel(engine::Node* panel, engine::Vec3 scale, float time) {
    ActiveNormalPopup(true);
    if (!panel) return;
    // Grown to what the window leaves free beside the banner, smaller where that is less.
    const engine::Vec3 target = PanelRoom::On(*panel, *this).Grow(scale);
    engine::Tweens& tweens = GetWorld().GetTweens();
    tweens.Kill(panel);
    tweens.Scale(panel, target, DecorTime(time));
}

void UIBehavior::ShrinkPanel(engine::Node* panel, float time, bool (*reopened)(const UIBehavior&)) {
    if (!panel) {
        ActiveNormalPopup(false);
        return;
    }
    engine::Tweens& tweens = GetWorld().GetTweens();
    tweens.Kill(panel);
    tweens.Scale(panel, 0.0f, DecorTime(time)).OnComplete([this, reopened] {
        if (!reopened || !reopened(*this)) ActiveNormalPopup(false);
    });
}

bool UIBehavior::IsVisible() const { return CanvasComponent && CanvasComponent->alpha > 0.0f && CanvasComponent->blocksRaycasts; }

bool UIBehavior::IsInteractable() const { return CanvasComponent && CanvasComponent->interactable; }

engine::Node* UIBehavior::Control(std::string_view field) const {
    auto it = m_Controls.find(field);
    return it == m_Controls.end() ? nullptr : it->second;
}

void UIBehavior::BindNode(engine::TemplateFields& fields, const std::string& key, engine::Node** out) {
    RequireField(fields, key);
    // The callback keeps its own copy of the key but only the address in `out`, which must still
    // be valid when the node is resolved.
    fields.NodeRef(key, [this, key, out](engine::Node* node) {
        m_Controls[key] = node;
        if (out) *out = node;
    });
}
