#pragma once
// Every timing of the puzzle's rules, in one place. The scene's components read their tween
// and delay lengths from here, and the rules model schedules its events with the same
// numbers, so the two cannot drift apart.
#include <cstdint>

namespace sawdust::rules {

// Time in whole microseconds. The game's clock puts due work on the same grid, so the model's
// events fall at exactly the times the scene's delayed calls and tween ends do.
using Time = int64_t;
inline constexpr Time kNever = INT64_MAX;

inline constexpr Time kWormStep = 50'000;     // the worm's three segments glide one cell
inline constexpr Time kWormFall = 50'000;     // one cell of the worm's fall
inline constexpr Time kBlockStep = 50'000;    // one cell of a wood group's fall; its end checks for a win
inline constexpr Time kChainPause = 10'000;   // after a group's step, before the next one is tried
inline constexpr Time kFallPause = 50'000;    // after a worm step or fall, before the fall check
inline constexpr Time kHandReach = 300'000;   // the hand reaches the worm that walked off and puts it back
inline constexpr Time kPutBack = 500'000;     // from the put-back to the worm taking commands again
inline constexpr Time kRespawn = 3'100'000;   // from a new level to the worm taking commands

// The composite delays the rules schedule.
inline constexpr Time kChainStep = kBlockStep + kChainPause;   // a falling group's next step
inline constexpr Time kStepFallCheck = kWormStep + kFallPause; // the fall check after a step
inline constexpr Time kFallFallCheck = kWormFall + kFallPause; // the next check after one cell of fall

// Seconds for the scene's tweens and delayed calls.
constexpr float Seconds(Time t) { return static_cast<float>(static_cast<double>(t) / 1e6); }
// A composite delay as the scene adds it, in float: 0.05f + 0.01f is not 0.06f. Both land on
// the same microsecond, but the frames in between see the clock a hair apart.
constexpr float SceneSeconds(Time a, Time b) { return Seconds(a) + Seconds(b); }
// Each delay the rules schedule, in the float the scene adds it as.
constexpr float SceneDelay(Time delay) {
    if (delay == kChainStep) return SceneSeconds(kBlockStep, kChainPause);
    if (delay == kStepFallCheck) return SceneSeconds(kWormStep, kFallPause);
    if (delay == kFallFallCheck) return SceneSeconds(kWormFall, kFallPause);
    return Seconds(delay);
}

} // namespace sawdust::rules
