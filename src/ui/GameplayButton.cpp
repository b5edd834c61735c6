/*
 * Turns a held pointer into repeated calls of Callback: a press sinks the node and starts the
 * Repeat routine, and the lift stops the routine and raises the node. m_Sunk stays set until the
 * rise ends, so a new press during it does not take a half-raised height for the resting one.
 */
#include "ui/GameplayButton.h"

#include "engine/World.h"
#include "services/Services.h"

using namespace engine;

void Gameplay_Button::Start() {
    interactable = true;
    yPosition = GetNode().Position().y;
}

void Gameplay_Button::OnPointerDown(PointerEventData&) {
    if (!interactable) return;
    Services::Sound().PlaySound(SoundClip::button, 1.0f);
    if (pushForce != 0.0f) {
        // Where the button rests may have moved with the window's layout since it started.
        if (!m_Sunk) yPosition = GetNode().Position().y;
        m_Sunk = true;
        Vec3 to = GetNode().Position();
        to.y = yPosition - pushForce;
        GetWorld().GetTweens().Kill(&GetNode());
        GetWorld().GetTweens().Move(&GetNode(), to, kPushTime);
    }
    // A second press without a lift replaces the running routine; two at once would double the
    // calls.
    if (RoutineMove) StopRoutine(RoutineMove);
    RoutineMove = StartRoutine(Repeat());
}

void Gameplay_Button::OnPointerUp(PointerEventData&) {
    if (pushForce != 0.0f && m_Sunk) {
        Vec3 to = GetNode().Position();
        to.y = yPosition;
        GetWorld().GetTweens().Kill(&GetNode());
        GetWorld().GetTweens().Move(&GetNode(), to, kPushTime).OnComplete([this] { m_Sunk = false; });
    }
    if (RoutineMove) {
        StopRoutine(RoutineMove);
        RoutineMove = {};
    }
}

bool Gameplay_Button::Repeating() const { return static_cast<bool>(RoutineMove) && GetWorld().GetTimeline().IsRunning(RoutineMove); }

Routine Gameplay_Button::Repeat() {
    for (;;) {
        Callback.Invoke();
        co_await Wait(kRepeat);
    }
}
