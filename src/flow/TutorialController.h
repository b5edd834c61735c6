#pragma once
#include <cstdint>

#include "engine/Scene.h"

// The scene's hook for a tutorial driven from the level itself. The game's tutorial is the
// panel's guided play (ui/Tutorial), so this one has no mode of its own: it never slows the
// first level, plays no step and is never in tutorial mode.
class TutorialController : public engine::Component {
public:
    void SlowLevel01() {}
    void Play(int32_t /*Idx*/) {}
    bool IsTutorialMode() const { return false; }
};
