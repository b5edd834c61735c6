#pragma once
#include "engine/ui/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

// An on/off switch flipped by a click. graphic (the check mark) is shown only while on.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    Graphic* graphic = nullptr;
    Event<bool> onValueChanged;

    bool IsOn() const { return m_IsOn; }
    void SetIsOn(bool on); // notifies when it changes
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& data) override;

protected:
    void Start() override;

private:
    void Set(bool on, bool notify);
    void UpdateGraphic();
    bool m_IsOn = true;
};

} // namespace engine
