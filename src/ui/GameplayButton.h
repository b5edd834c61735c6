#pragma once
#include "engine/Scene.h"
#include "engine/Timeline.h"
#include "engine/ui/Event.h"
#include "engine/ui/PointerEvents.h"

// A button that repeats its action while held: once at the press, then every 0.15 s until
// the pointer lifts. It sinks by pushForce while held.
class Gameplay_Button : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    static constexpr float kRepeat = 0.15f;
    static constexpr float kPushTime = 0.1f;

    engine::RoutineHandle RoutineMove;
    engine::Event<> Callback;
    float yPosition = 0.0f;
    float pushForce = 0.2f;
    bool interactable = true;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

    bool Repeating() const;

protected:
    void Start() override;

private:
    engine::Routine Repeat();
    bool m_Sunk = false;
};
