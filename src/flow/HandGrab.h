#pragma once
#include <vector>

#include "engine/Animator.h"
#include "engine/Scene.h"

// One of the hands that bring a new level's boards in. What it moves is up to its animator's
// states ("HandGrab", "HandGrabCanvas" and the two rest states).
class HandGrab : public engine::Component {
public:
    engine::Animator* animator = nullptr;
    float delay = 0.0f;
    bool canvas = false;

    void Play();
    void Done();

protected:
    void Awake() override;
};

// Plays every hand of a level creation.
class AnimController : public engine::Component {
public:
    std::vector<HandGrab*> handGrabs;

    void Play();
};
