/*
 * Animates a press as scale tweens around InitScale, the size the target had on waking. A press
 * down shrinks the target and clears pressEnded; the first release or exit after it sets the flag,
 * so one press ends once. Only a release goes on to run the handlers.
 */
#include "ui/ButtonEffect.h"

#include "engine/World.h"
#include "engine/ui/Image.h"
#include "flow/Motion.h"

using namespace engine;

void ButtonEffect::Awake() {
    _target = &GetNode();
    InitScale = _target->LocalScale();
    btnImage = GetComponent<Image>();
}

void ButtonAnimateComponent::Awake() {
    // A target set before waking is kept, which is why this does not call the base Awake: that one
    // would replace it with the button's own node.
    if (!_target) _target = &GetNode();
    InitScale = _target->LocalScale();
    btnImage = GetComponent<Image>();
}

void ButtonEffect::OnEnable() {
    if (_target) _target->SetLocalScale(InitScale);
    pressEnded = false;
}

void ButtonEffect::Interactable() {
    interactable = true;
    if (btnImage) btnImage->color = Color::White();
}

void ButtonEffect::Uninteractable() {
    interactable = false;
    if (btnImage) btnImage->color = disabledColor;
}

void ButtonEffect::OnPointerDown(PointerEventData&) {
    if (!interactable || !_target) return;
    TempTween.Kill();
    // With reduced motion the button does not dip; its press still counts the same.
    if (!MotionReduced()) TempTween = GetWorld().GetTweens().Scale(_target, InitScale * kPressScale, kPressTime);
    pressEnded = false;
}

void ButtonEffect::OnPointerUp(PointerEventData&) {
    if (!interactable || pressEnded || !_target) return;
    pressEnded = true;
    TempTween.Kill();
    TempTween = GetWorld().GetTweens().Scale(_target, InitScale, DecorTime(kReleaseTime));
    // The curve configuration must hold the button's kind; without it the spring is plain.
    if (ConfigController* config = !MotionReduced() ? ConfigController::Instance() : nullptr) {
        if (const Curve* curve = config->curveConfig.GetCurveByType(CurveType)) TempTween.SetEase(*curve);
    }
    if (RunsHandlers()) Callback.Invoke();
}

// Unlike the release, this does not ask for interactable, so a button disabled while held still
// grows back when the pointer leaves it.
void ButtonEffect::OnPointerExit(PointerEventData&) {
    if (pressEnded || !_target) return;
    pressEnded = true;
    TempTween.Kill();
    TempTween = GetWorld().GetTweens().Scale(_target, InitScale, DecorTime(kReleaseTime));
}
