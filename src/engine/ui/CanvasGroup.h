#pragma once
#include "engine/Render.h"
#include "engine/Scene.h"

namespace engine {

// Opacity and input for a whole subtree. alpha multiplies down the tree (nested groups
// multiply); interactable false disables every Selectable below; blocksRaycasts false lets
// pointer input pass through everything below. ignoreParentGroups starts a fresh chain here.
// As an ITintable, Tweens::Fade drives alpha.
class CanvasGroup : public Component, public ITintable {
public:
    CanvasGroup() { MarkKind(ComponentKind::kCanvasGroup); }
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    Color GetColor() const override { return Color::White().WithAlpha(alpha); }
    void SetColor(Color c) override { alpha = c.a; }

    // The effective values at a node: the product / conjunction of the groups above it
    // (including its own), stopping after a group with ignoreParentGroups.
    static float AlphaAt(const Node& node);
    static bool InteractableAt(const Node& node);
    static bool BlocksRaycastsAt(const Node& node);
};

template <>
inline constexpr uint8_t kKindOf<CanvasGroup> = ComponentKind::kCanvasGroup;

} // namespace engine
