#pragma once
#include <array>
#include <vector>

#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Timeline.h"

// The worm's looks. Nothing here decides anything about the game: the movement, fall, undo
// and fetch-back drive it.

// The middle piece: straight or bent picture, squashed or shaken at each change.
class BodyWorm : public engine::Component {
public:
    static constexpr float kPulse = 1.2f;
    static constexpr float kPulseTime = 0.06f;
    static constexpr float kShakeTime = 0.1f;

    engine::SpriteRenderer* spr = nullptr;
    std::array<const engine::Sprite*, 6> sprites{};
    engine::Vec3 defaultScale{1.0f, 1.0f, 1.0f};

    // head, body, tail: the pieces' world positions after the step.
    void Change(float scaleX, float scaleY, engine::Vec2 head, engine::Vec2 body, engine::Vec2 tail);
    void OnReset();
    // The picture now shown, 0 .. 5.
    int Picture() const { return m_Picture; }
    void Capture();

protected:
    void Start() override { Capture(); }

private:
    void Pulse(bool alongY, engine::Vec3 scale);
    void Shake();

    int m_Picture = 0;
    bool m_Captured = false;
};

// A small puff of sawdust chips, spread from the node and fading out.
class SawdustPuff : public engine::Component {
public:
    const engine::Sprite* chip = nullptr;
    int count = 7;
    float spread = 0.55f;
    float time = 0.35f;
    int sortingOrder = 40;

    void Play();
    int Alive() const;

private:
    std::vector<engine::Ref<engine::Node>> m_Chips;
};

class HeadWorm : public engine::Component {
public:
    static constexpr float kBiteTime = 0.1f;

    engine::SpriteRenderer* head = nullptr;
    std::array<const engine::Sprite*, 2> state{}; // 0 normal, 1 biting
    SawdustPuff* eatEffect = nullptr;

    void Eat();
    bool Biting() const { return head && head->sprite == state[1] && state[1]; }

protected:
    void Start() override;

private:
    engine::TweenHandle m_Close;
};

// The tail piece: mirrored vertically when it is turned and the worm faces left.
class TailWorm : public engine::Component {
public:
    engine::Vec3 defaultScale{1.0f, 1.0f, 1.0f};

    void Change(float scaleY);
    void OnReset();
    void Capture();

protected:
    void Start() override { Capture(); }

private:
    bool m_Captured = false;
};

// A copy of the tail that trails the real one: it lags behind sideways and downward moves,
// jumps and shakes when a cell or more away, and hides while the worm falls.
class TailDelay : public engine::Component {
public:
    engine::Node* mainTail = nullptr;
    float timeDelay = 0.08f;
    bool fall = false;
    engine::SpriteRenderer* spr = nullptr;

    void OnReset();

protected:
    void Start() override;
    void Update() override;

private:
    void Shake();
};

// One strip of the worm's skin between two pieces.
class LineBody : public engine::Component {
public:
    engine::LineRenderer* line = nullptr;
    engine::Node* first = nullptr;
    engine::Node* last = nullptr;

    void Reverse(float y);

protected:
    void Start() override;
    void Update() override;
};
