/*
 * Implements the press and hover state shared by interactive UI elements, and the button, slider
 * and toggle built on it. Pointer events set the state, StateTint turns it into a colour, and the
 * controls check IsInteractable before acting on input. Slider and toggle send each value change
 * through one Set, which stores the value and refreshes the visuals before it notifies listeners.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace engine {

// ---- selectable --------------------------------------------------------------------------------

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // The old graphic is released only while this selectable still owns it, so a later owner's
    // claim survives.
    if (Graphic* old = m_Target.Get(); old && old->m_Owner == this) old->m_Owner.Reset();
    m_Target = graphic;
    if (graphic) graphic->m_Owner = this;
}

void Selectable::Awake() {
    // A target assigned before Awake is kept; otherwise the graphic on the same node is used.
    if (!m_Target) SetTargetGraphic(GetComponent<Graphic>());
}

void Selectable::OnDisable() {
    // Without this, an element disabled while pressed would come back still pressed.
    m_Pressed = false;
    m_Inside = false;
}

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::InteractableAt(GetNode());
}

Color Selectable::StateTint(bool groupsInteractable) const {
    Color c = colors.normalColor;
    // Disabled outranks pressed, and pressed outranks highlighted. The caller passes in the
    // groups' state, so no group lookup happens here.
    if (!interactable || !groupsInteractable) {
        c = colors.disabledColor;
    } else if (IsPressed()) {
        c = colors.pressedColor;
    } else if (m_Inside) {
        c = colors.highlightedColor;
    }
    const float m = colors.colorMultiplier;
    return {std::min(c.r * m, 1.0f), std::min(c.g * m, 1.0f), std::min(c.b * m, 1.0f), std::min(c.a * m, 1.0f)};
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) m_Pressed = true;
}
// Clears without asking IsInteractable, so an element switched off during a press is still
// released.
void Selectable::OnPointerUp(PointerEventData&) { m_Pressed = false; }
void Selectable::OnPointerEnter(PointerEventData&) { m_Inside = true; }
void Selectable::OnPointerExit(PointerEventData&) { m_Inside = false; }

// ---- button ------------------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable()) return;
    onClick.Invoke();
}

// ---- slider ------------------------------------------------------------------------------------

float Slider::NormalizedValue() const {
    // Avoids dividing by zero. A reversed range works too: from 10 to 0, a value of 4 gives -6 /
    // -10 = 0.6.
    if (maxValue == minValue) return 0.0f;
    return std::clamp((m_Value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(Lerp(minValue, maxValue, std::clamp(t, 0.0f, 1.0f))); }
void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

void Slider::Set(float value, bool notify) {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN and infinities fall back to the lower limit.
    float v = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
    if (wholeNumbers) v = std::round(v);
    // Compared after clamping: on a range of 0 to 100, setting 150 twice notifies once at most.
    const bool changed = v != m_Value;
    m_Value = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(v);
}

// Brings the initial value into range and places the visuals without notifying.
void Slider::Start() { Set(m_Value, false); }

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    if (fillRect) {
        // Only the horizontal anchors are written, so the vertical layout and sizeDelta stay as
        // set up.
        fillRect->anchorMin.x = 0.0f;
        fillRect->anchorMax.x = t;
    }
    if (handleRect) {
        handleRect->anchorMin.x = t;
        handleRect->anchorMax.x = t;
    }
}

void Slider::SetFromPointer(const PointerEventData& data) {
    // The handle travels across its parent's rect (or the fill's, or the slider's own).
    RectTransform* area = nullptr;
    for (RectTransform* r : {handleRect, fillRect}) {
        // The first parent rect found wins, the handle's before the fill's.
        if (!area && r && r->GetNode().Parent()) area = r->GetNode().Parent()->GetComponent<RectTransform>();
    }
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    const Rect rect = area->GetRect();
    if (rect.w <= 0.0f) return;
    const Vec2 local = area->CanvasToLocal(data.position);
    // Local x counts from the pivot, so the rect's left edge is subtracted. In a 200 wide area
    // with pivot 0.5, x = 50 gives (50 + 100) / 200 = 0.75.
    SetNormalizedValue((local.x - rect.x) / rect.w);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) SetFromPointer(data);
}

void Slider::OnDrag(PointerEventData& data) {
    // Each event sets the value from the pointer's absolute position, so no error builds up over a
    // drag.
    if (IsInteractable()) SetFromPointer(data);
}

// Lets the handle follow small movements that the threshold would hold back.
void Slider::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

// ---- toggle ------------------------------------------------------------------------------------

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    const bool changed = on != m_IsOn;
    m_IsOn = on;
    UpdateGraphic();
    if (changed && notify) onValueChanged.Invoke(on);
}

void Toggle::Start() { UpdateGraphic(); }

void Toggle::UpdateGraphic() {
    // Off disables the graphic component and leaves its node active.
    if (graphic && graphic->IsAlive()) graphic->SetEnabled(m_IsOn);
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable()) return;
    // Goes through the notifying setter, so a click reaches listeners just as a call from code
    // does.
    SetIsOn(!m_IsOn);
}

} // namespace engine
