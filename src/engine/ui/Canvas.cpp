/*
 * Works out how big a canvas is on screen and what the canvas groups above a node add up to. A
 * nested canvas passes questions of scale to the canvas its RectTransform reports, so one scaler
 * decides for the tree. Size and origin are the UI system's safe rectangle divided by that scale.
 * Group values come from a fresh walk up the parents on each call, so a changed field or a moved
 * node counts at once.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

bool Canvas::IsRoot() const {
    for (const Node* n = GetNode().Parent(); n; n = n->Parent()) {
        if (n->GetComponent<Canvas>()) return false;
    }
    return true;
}

float Canvas::ScaleFactor() const {
    if (!IsRoot()) {
        if (RectTransform* rt = GetComponent<RectTransform>()) {
            // GetCanvas must give a canvas other than this one here, or the call would recurse
            // without end.
            if (Canvas* root = rt->GetCanvas()) return root->ScaleFactor();
        }
    }
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    if (!scaler) return 1.0f;
    const UiSystem& ui = UiSystem::Of(const_cast<Canvas*>(this)->GetWorld());
    const Rect safe = ui.SafeRect();
    // A 540x960 safe area against a 1080x1920 reference gives 0.5; a followed UiScale of 1.2 makes
    // it 0.6.
    return scaler->ScaleFactorFor({safe.w, safe.h}) * (scaler->followUiScale ? ui.UiScale() : 1.0f);
}

float Canvas::UiScale() const {
    if (!IsRoot()) {
        if (RectTransform* rt = GetComponent<RectTransform>()) {
            if (Canvas* root = rt->GetCanvas()) return root->UiScale();
        }
    }
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    if (!scaler || !scaler->followUiScale) return 1.0f;
    return UiSystem::Of(const_cast<Canvas*>(this)->GetWorld()).UiScale();
}

bool Canvas::GrowsTexts() const {
    if (!IsRoot()) {
        if (RectTransform* rt = GetComponent<RectTransform>()) {
            if (Canvas* root = rt->GetCanvas()) return root->GrowsTexts();
        }
    }
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    return !scaler || scaler->growTexts;
}

Vec2 Canvas::Size() const {
    const float s = ScaleFactor();
    const Rect safe = UiSystem::Of(const_cast<Canvas*>(this)->GetWorld()).SafeRect();
    // Pixels over scale: 1080 px at 0.5 is 2160 units. A scale of 0 divides by 1 instead.
    return Vec2{safe.w, safe.h} / (s > 0.0f ? s : 1.0f);
}

Vec2 Canvas::Origin() const {
    const float s = ScaleFactor();
    const Rect safe = UiSystem::Of(const_cast<Canvas*>(this)->GetWorld()).SafeRect();
    return Vec2{safe.x, safe.y} / (s > 0.0f ? s : 1.0f);
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) GetNode().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    if (IsRoot()) UiSystem::Of(GetWorld()).Register(this);
}

// Does not ask IsRoot, since the node may have gained a canvas above it after registering.
// Unregister therefore also receives nested canvases that never registered.
void Canvas::OnDisable() { UiSystem::Of(GetWorld()).Unregister(this); }

float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
    // Keeps zero and negative sizes out of the divisions and logarithms below.
    if (screen.x <= 0.0f || screen.y <= 0.0f || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) {
        return 1.0f;
    }
    // Blend in log space: halfway between "twice as wide" and "half as tall" is 1.
    const float match = std::fmin(std::fmax(matchWidthOrHeight, 0.0f), 1.0f);
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    // At match 0.5, twice the width at equal height gives logs 1 and 0, so 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * match);
}

// ---- canvas groups ----------------------------------------------------------------------------

namespace {
template <class F>
void ForGroups(const Node& node, F&& f) {
    for (const Node* n = &node; n; n = n->Parent()) {
        for (const auto& c : n->Components()) {
            auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            // A disabled group is passed over whole, so its ignoreParentGroups does not end the
            // walk either.
            if (!g || !g->IsAlive() || !g->Enabled()) continue;
            f(*g);
            if (g->ignoreParentGroups) return;
        }
    }
}
} // namespace

// Groups of 0.5 and 0.4 on the way up give 0.2; with no group the result is 1.
float CanvasGroup::AlphaAt(const Node& node) {
    float a = 1.0f;
    ForGroups(node, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::InteractableAt(const Node& node) {
    bool on = true;
    ForGroups(node, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

bool CanvasGroup::BlocksRaycastsAt(const Node& node) {
    bool on = true;
    ForGroups(node, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}

} // namespace engine
