#pragma once
#include <array>
#include <cstdint>

#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "rules/Timing.h"

class WormController;

// The hand that fetches the worm back when it has walked off the play area: it reaches for the
// worm, carries a picture of it to the start cells and goes back to rest.
class HandGrabWormIn : public engine::Component {
public:
    static constexpr float kReachTime = sawdust::rules::Seconds(sawdust::rules::kHandReach); // then it puts the worm back
    static constexpr float kCarryTime = 0.5f;
    static constexpr float kReturnTime = 1.0f;

    WormController* wormController = nullptr;
    engine::Node* worm = nullptr; // what the hand reaches for; its start position is the drop point
    engine::SpriteRenderer* hand = nullptr;
    engine::SpriteRenderer* finger = nullptr;
    // 0 hand and 2 finger once it lets go; 1 hand and 3 finger while it carries.
    std::array<const engine::Sprite*, 4> sprites{};
    engine::Vec3 defaultPositionWorm;
    engine::Vec3 defaultPosition; // rest for side +1 (the worm left to the left)
    engine::Vec3 defaultScale{1.0f, 1.0f, 1.0f};
    engine::Node* wormSprite = nullptr; // the worm picture shown while carrying
    int32_t leftRight = 1;

    // Chooses the side: +1 as placed, -1 mirrored about x = 0.
    void LeftRight(int32_t i);
    // Reaches for the worm that walked off.
    void GrabWormIn();
    // The worm is back on its start cells: the hand carries its picture there and goes back.
    void CarryBack();
    // The fetch-back is under way (until the hand is back at rest).
    bool IsBusy() const { return m_Busy; }

    void Capture();

protected:
    void Start() override { Capture(); }

private:
    void Show(int handPicture, int fingerPicture);

    bool m_Busy = false;
    bool m_Captured = false;
};
