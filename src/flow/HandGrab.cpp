/*
 * Starts the level-entry hand animations, at once for canvas hands and after `delay` for the
 * others.
 */
#include "flow/HandGrab.h"

#include "engine/World.h"

void HandGrab::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
}

void HandGrab::Play() {
    if (!animator) return;
    if (canvas) {
        animator->Play("HandGrabCanvas");
        return;
    }
    // The call holds the animator as it is now; later changes to the field do not reach it.
    engine::Animator* a = animator;
    GetWorld().DelayedCall(delay, [a] { a->Play("HandGrab"); }).SetLink(&GetNode());
}

void HandGrab::Done() {
    if (animator) animator->Play(canvas ? "HandGrabNormalCanvas" : "HandGrabNormal");
}

void AnimController::Play() {
    for (HandGrab* hand : handGrabs) {
        if (hand) hand->Play();
    }
}
