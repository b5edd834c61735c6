#pragma once
#include "rules/Timing.h"

// Process-wide timings and pacing values. The two pacing values start at their built-in
// values every run; the remote configuration may overwrite them once it has been fetched.
struct Constant {
    // The rules' tween lengths, in the scene's seconds (the rules model owns them).
    static constexpr float Worm_TimeFall = sawdust::rules::Seconds(sawdust::rules::kWormFall);
    static constexpr float Worm_TimeMove = sawdust::rules::Seconds(sawdust::rules::kWormStep);
    static constexpr float Block_TimeMove = sawdust::rules::Seconds(sawdust::rules::kBlockStep);
    static constexpr float kBuiltInGapTimeInter = 70.0f;
    static constexpr int kBuiltInLevelPassedToShowInter = 5;
    // Seconds between interstitials.
    static inline float gapTimeInter = kBuiltInGapTimeInter;
    // Interstitials start once more levels than this are passed.
    static inline int levelPassedToShowInter = kBuiltInLevelPassedToShowInter;
};
