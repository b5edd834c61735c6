#pragma once
#include "engine/ui/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A value in [minValue, maxValue] set by pressing or dragging along the handle's area,
// left to right. fillRect's right anchor and handleRect's anchors follow the value.
// The value is dragged from the first touch, without the drag threshold.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    Event<float> onValueChanged;

    float Value() const { return m_Value; }
    void SetValue(float value);              // notifies when the value changes
    void SetValueWithoutNotify(float value);
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;

protected:
    void Start() override;

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& data);
    float m_Value = 0.0f;
};

} // namespace engine
