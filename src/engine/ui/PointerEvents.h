#pragma once
#include "engine/Math.h"

namespace engine {

class Node;
class Graphic;

enum class PointerButton : uint8_t { Left, Right, Middle };

// One pointer's state as handed to handlers. Positions are in design units of the canvas of
// the element receiving the event (the screen* fields are window pixels, origin bottom-left).
// The node pointers are valid during the call only.
struct PointerEventData {
    int pointerId = -1; // -1 the mouse, 0.. touches in the order fingers went down
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta; // since the previous frame
    Vec2 screenPosition;
    Vec2 screenPressPosition;
    Vec2 screenDelta;
    PointerButton button = PointerButton::Left;
    int clickCount = 0;          // 2 for a double tap within 0.3 s on the same element
    Node* pointerPress = nullptr; // the element that took the press (gets up and click)
    Node* pointerDrag = nullptr;  // the element that takes the drag
    Node* pointerEnter = nullptr; // the element under the pointer
    Graphic* hit = nullptr;       // the topmost graphic under the pointer
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true; // an IInitializePotentialDragHandler may clear it
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

} // namespace engine
