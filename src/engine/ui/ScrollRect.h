#pragma once
#include "engine/ui/Event.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Scrolls `content` inside `viewport` by dragging. On release the content keeps its
// velocity, decaying by decelerationRate per second (inertia); beyond the ends it stretches
// under the finger and springs back over about `elasticity` seconds (Elastic), stops at the
// ends (Clamped) or goes anywhere (Unrestricted). Motion runs in Update from the frame's
// unscaled dt in closed form, so the same gesture settles the same way at any frame rate.
// The viewport clips the content: a RectMask2D is added to it when missing.
// normalizedPosition: 0 = bottom / left end, 1 = top / right end shown.
class ScrollRect : public Component, public IInitializePotentialDragHandler, public IBeginDragHandler,
                   public IDragHandler, public IEndDragHandler {
public:
    enum class MovementType : uint8_t { Unrestricted, Elastic, Clamped };

    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr; // null: the scroll rect's own rect
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f; // fraction of the speed left after one second
    Vec2 velocity;                   // design units per second
    Event<Vec2> onValueChanged;      // the normalized position, when the content moved

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float x);
    void StopMovement() { velocity = {}; }
    bool Dragging() const { return m_Dragging; }

    // Content and view bounds in the viewport's local space.
    Rect ContentBounds() const;
    Rect ViewBounds() const;

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    RectTransform* View() const;
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentPosition(Vec2 anchored);
    void NotifyIfMoved();

    bool m_Dragging = false;
    int m_DragPointer = -1;
    Vec2 m_PointerStart;      // viewport local
    Vec2 m_ContentStart;
    Vec2 m_PrevPosition;
    bool m_HasPrev = false;
    Vec2 m_LastFramePosition;
    double m_LastSampleTime = 0.0;
};

} // namespace engine
