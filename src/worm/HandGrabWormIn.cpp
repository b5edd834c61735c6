/*
 * Moves the hand in two stages that the caller starts: GrabWormIn sends it to the worm, CarryBack
 * takes it on to the worm's start and then home. Both, like LeftRight, call Capture first, since
 * the targets derive from the placement it records on its first run. Both stages set m_Busy, and
 * the end of the trip home clears it.
 */
#include "worm/HandGrabWormIn.h"

#include "engine/World.h"

void HandGrabWormIn::Capture() {
    if (m_Captured) return;
    m_Captured = true;
    if (worm) defaultPositionWorm = worm->Position();
    defaultPosition = GetNode().Position();
    defaultScale = GetNode().LocalScale();
}

void HandGrabWormIn::LeftRight(int32_t i) {
    Capture();
    leftRight = i;
    const float side = static_cast<float>(i);
    // Position and scale are mirrored together: a rest at x = 6 becomes -6 for side -1, and the
    // picture turns to face the other way.
    GetNode().SetPosition({defaultPosition.x * side, defaultPosition.y, defaultPosition.z});
    GetNode().SetLocalScale({defaultScale.x * side, defaultScale.y, defaultScale.z});
}

void HandGrabWormIn::Show(int handPicture, int fingerPicture) {
    if (hand) hand->sprite = sprites[static_cast<size_t>(handPicture)];
    if (finger) finger->sprite = sprites[static_cast<size_t>(fingerPicture)];
}

void HandGrabWormIn::GrabWormIn() {
    Capture();
    engine::Node* self = &GetNode();
    engine::Tweens& tweens = GetWorld().GetTweens();
    tweens.Kill(self);
    m_Busy = true;
    const engine::Vec3 reach = worm ? worm->Position() : defaultPositionWorm;
    tweens.Move(self, reach, kReachTime);
}

void HandGrabWormIn::CarryBack() {
    Capture();
    engine::Node* self = &GetNode();
    engine::Tweens& tweens = GetWorld().GetTweens();
    tweens.Complete(self); // the reach ends on the worm, at this very moment
    m_Busy = true;
    if (wormSprite) wormSprite->SetActive(true);
    Show(1, 3);
    // The trip home is started from the carry's completion, so the hand lets go exactly at the
    // drop point.
    tweens.Move(self, defaultPositionWorm, kCarryTime).OnComplete([this, self] {
        if (wormSprite) wormSprite->SetActive(false);
        Show(0, 2);
        const float side = static_cast<float>(leftRight);
        GetWorld()
            .GetTweens()
            .Move(self, {defaultPosition.x * side, defaultPosition.y, defaultPosition.z}, kReturnTime)
            .OnComplete([this] { m_Busy = false; });
    });
}
