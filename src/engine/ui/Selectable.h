#pragma once
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

// Tints for a control's states; the target graphic's colour is multiplied by them.
struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor = Color::White();
    Color pressedColor = Color::Rgb(0xC8C8C8);
    Color disabledColor = Color::Rgb(0xC8C8C8, 0.5f);
    float colorMultiplier = 1.0f;
};

// Base of the standard controls. IsInteractable() is false when the control's own flag is
// off or a canvas group above it is not interactable; such a control ignores the pointer and
// is drawn with the disabled tint. targetGraphic defaults to the Graphic on the same node.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    bool interactable = true;
    ColorBlock colors;

    Graphic* TargetGraphic() const { return m_Target.Get(); }
    void SetTargetGraphic(Graphic* graphic);

    bool IsInteractable() const;
    bool IsPressed() const { return m_Pressed && m_Inside; }
    bool IsHighlighted() const { return m_Inside; }

    // The tint for the current state; `groupsInteractable` is what the groups above say.
    Color StateTint(bool groupsInteractable) const;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    Ref<Graphic> m_Target;
    bool m_Pressed = false;
    bool m_Inside = false;
};

} // namespace engine
