#pragma once
#include "flow/Facade.h"
#include "progress/PlayerData.h"

// "Reduced motion": decorative movement (grow-ins, bounces, sweeps, slides) is cut short or
// becomes a fade. Only decoration asks this; the rules' timeline and every delay that paces
// the game (a screen change, the win's stages) keep their times, so a play runs the same.
inline bool MotionReduced() {
    const ::PlayerData* data = Facade::Data();
    return data && data->ReducedMotion() == 1;
}

// A decorative tween's length: as authored, or none with reduced motion.
inline float DecorTime(float seconds) { return MotionReduced() ? 0.0f : seconds; }
