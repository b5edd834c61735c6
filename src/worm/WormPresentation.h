#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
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
    size_t Tracked() const { return m_Chips.size(); }

private:
    // Chips are kept and reused: a faded chip is only switched off, so a bite after the
    // first few creates nothing. The pool grows only while bites overlap.
    struct Chip {
        engine::Ref<engine::Node> node;
        engine::SpriteRenderer* renderer = nullptr;
        uint32_t burst = 0; // the puff it flies in
        engine::Vec3 from, to;
    };
    Chip& Spare();
    // One tween flies and fades every chip of a puff: a chip's place and alpha both follow
    // the same eased progress, as a move and a fade of the same length would.
    void Fly(uint32_t burst, float progress);
    void Land(uint32_t burst);
    std::vector<Chip> m_Chips;
    uint32_t m_Bursts = 0;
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

// Draws the worm as one animal, from the pieces' state: a skin strip runs from the tail
// through the body to the head, round each corner the worm is moving through, and the
// pictures sit on it. A step moves each piece straight to the next cell, so mid-step the
// path bends at the cell a piece is heading into; the strip follows that path.
// The head and the tail are turned to the strip where it bends under them; the body's
// picture shows only while its joins meet the strip (it is a bend for the cell it is going
// to); its squash never makes it thinner than the strip; the trailing tail draws the tail
// out behind it, in line. Nothing here changes the pieces: their pictures, turns and mirrors stay
// what the movement made them, and the renderers drawn here are switched off.
class WormSkin : public engine::Renderer {
public:
    static constexpr float kWidth = 76.0f / 128.0f; // the worm's thickness
    static constexpr float kEchoLag = 0.45f;         // how far the trailing tail may draw the tail out

    engine::Node* head = nullptr;
    engine::Node* body = nullptr;
    engine::Node* tail = nullptr;
    engine::SpriteRenderer* headSprite = nullptr;
    engine::SpriteRenderer* bodySprite = nullptr;
    engine::SpriteRenderer* tailSprite = nullptr;
    engine::SpriteRenderer* echoSprite = nullptr; // the trailing tail's
    std::array<const engine::Sprite*, 6> bodyPictures{};
    const engine::Sprite* strip = nullptr;
    const engine::LineRenderer* facing = nullptr; // its texture flip says which way the worm faces
    int bodyOrder = 0, tailOrder = 0, headOrder = 0;

    // The path the skin follows from the tail's centre to the head's, corners included,
    // before the corners are rounded. Empty while the worm is hidden.
    void Path(std::vector<engine::Vec2>& out) const;
    void Emit(engine::DrawList& list) const override;

protected:
    void Start() override;

private:
    mutable std::vector<engine::Vec2> m_Path;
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
