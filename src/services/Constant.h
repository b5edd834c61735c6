#pragma once

// Process-wide timings and pacing values. The two pacing values start at their built-in
// values every run; the remote configuration may overwrite them once it has been fetched.
struct Constant {
    static constexpr float Worm_TimeFall = 0.05f;
    static constexpr float Worm_TimeMove = 0.05f;
    static constexpr float Block_TimeMove = 0.05f;
    static constexpr float kBuiltInGapTimeInter = 70.0f;
    static constexpr int kBuiltInLevelPassedToShowInter = 5;
    // Seconds between interstitials.
    static inline float gapTimeInter = kBuiltInGapTimeInter;
    // Interstitials start once more levels than this are passed.
    static inline int levelPassedToShowInter = kBuiltInLevelPassedToShowInter;
};
