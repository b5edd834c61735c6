#pragma once
#include "rules/Timing.h"

// The tweens' lengths the boards and the worm animate with. The interstitials' pacing is
// services/InterPacing.h.
struct Constant {
    // The rules' tween lengths, in the scene's seconds (the rules model owns them).
    static constexpr float Worm_TimeFall = sawdust::rules::Seconds(sawdust::rules::kWormFall);
    static constexpr float Worm_TimeMove = sawdust::rules::Seconds(sawdust::rules::kWormStep);
    static constexpr float Block_TimeMove = sawdust::rules::Seconds(sawdust::rules::kBlockStep);
};
