#pragma once
#include "engine/Scene.h"
#include "engine/Math.h"
#include "engine/Timeline.h"
#include "engine/ui/Event.h"
#include "engine/ui/PointerEvents.h"
#include "infra/InterfaceRef.h"
#include "progress/ConfigController.h"

namespace engine {
class Image;
class Node;
}

// A press-animated button: shrinks while held, springs back on release with the configured
// bounce and runs its handlers then; a press that slides off is cancelled. Non-interactable,
// it is greyed and ignores presses.
class ButtonEffect : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerExitHandler {
public:
    static constexpr float kPressScale = 0.75f;
    static constexpr float kPressTime = 0.25f;
    static constexpr float kReleaseTime = 0.45f;

    engine::Node* _target = nullptr;
    ::CurveType CurveType = CurveType::SOFT_BOUNCE;
    engine::TweenHandle TempTween;
    bool pressEnded = false;
    engine::Vec3 InitScale{1.0f, 1.0f, 1.0f};
    engine::Event<> Callback;
    bool interactable = true;
    engine::Color disabledColor{0.75f, 0.75f, 0.75f, 0.5f};
    engine::Image* btnImage = nullptr;

    virtual void Interactable();
    virtual void Uninteractable();

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    // Whether the release runs the handlers (the plain press animation has none).
    virtual bool RunsHandlers() const { return true; }
};

// The same press animation for another node; its interactable look does nothing and no
// handler is attached to it.
class ButtonAnimateComponent : public ButtonEffect {
public:
    void Interactable() override {}
    void Uninteractable() override {}

protected:
    void Awake() override;
};
