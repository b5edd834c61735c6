#include "worm/WormPresentation.h"

#include <cmath>

#include "engine/World.h"

namespace {
constexpr float kShakeStrength = 0.3f;
constexpr int kShakeVibrato = 10;
constexpr float kShakeRandomness = 90.0f;

engine::Vec2 Planar(engine::Vec3 v) { return {v.x, v.y}; }
} // namespace

// ---- body --------------------------------------------------------------------------------

void BodyWorm::Capture() {
    if (m_Captured) return;
    m_Captured = true;
    defaultScale = GetNode().LocalScale();
    if (!spr) spr = GetComponent<engine::SpriteRenderer>();
}

void BodyWorm::Change(float scaleX, float scaleY, engine::Vec2 head, engine::Vec2 body, engine::Vec2 tail) {
    Capture();
    engine::Node& node = GetNode();
    const float s = scaleY == 0.0f ? 1.0f : scaleY;
    engine::Vec3 scale{defaultScale.x * scaleX, defaultScale.y * s, defaultScale.z};
    node.SetLocalScale(scale);

    int picture = 0;
    if (head.y > body.y) {
        if (tail.y == body.y) {
            picture = 4;
            Shake();
        } else {
            picture = 1;
            Pulse(true, scale);
        }
    } else if (head.y < body.y) {
        if (tail.y == body.y) {
            node.SetLocalScale({defaultScale.x * scaleX, defaultScale.y, defaultScale.z});
            picture = 2;
            Shake();
        } else {
            // Straight down: x mirrored here, y flipped by the scale remembered above.
            node.SetLocalScale({-defaultScale.x * scaleX, defaultScale.y, defaultScale.z});
            picture = 1;
            Pulse(true, scale);
        }
    } else if (tail.x == body.x) {
        picture = body.y > tail.y ? 3 : 5;
        Shake();
    } else {
        picture = 0;
        Pulse(false, scale);
    }
    m_Picture = picture;
    if (spr && sprites[static_cast<size_t>(picture)]) spr->sprite = sprites[static_cast<size_t>(picture)];
}

void BodyWorm::Pulse(bool alongY, engine::Vec3 scale) {
    engine::Node* node = &GetNode();
    engine::Tweens& tweens = GetWorld().GetTweens();
    const float base = alongY ? scale.y : scale.x;
    auto there = alongY ? tweens.ScaleY(node, base * kPulse, kPulseTime) : tweens.ScaleX(node, base * kPulse, kPulseTime);
    there.OnComplete([node, alongY, base] {
        engine::Tweens& t = node->GetWorld().GetTweens();
        if (alongY) {
            t.ScaleY(node, base, kPulseTime);
        } else {
            t.ScaleX(node, base, kPulseTime);
        }
    });
}

void BodyWorm::Shake() {
    GetWorld().GetTweens().ShakeScale(&GetNode(), kShakeTime, engine::Vec3(kShakeStrength, kShakeStrength, kShakeStrength),
                                      kShakeVibrato, kShakeRandomness, true);
}

void BodyWorm::OnReset() {
    Capture();
    GetWorld().GetTweens().Kill(&GetNode());
    GetNode().SetLocalScale(defaultScale);
    m_Picture = 0;
    if (spr && sprites[0]) spr->sprite = sprites[0];
}

// ---- bite --------------------------------------------------------------------------------

void SawdustPuff::Play() {
    engine::World& world = GetWorld();
    engine::Node& origin = GetNode();
    const engine::Vec3 at = origin.Position();
    for (int i = 0; i < count; ++i) {
        engine::Node* chipNode = world.CreateNode("Chip");
        chipNode->SetPosition(at);
        const float size = 0.6f + 0.5f * world.Rng().Value();
        chipNode->SetLocalScale({size, size, 1.0f});
        chipNode->SetRotation(360.0f * world.Rng().Value());
        auto* r = chipNode->AddComponent<engine::SpriteRenderer>(chip, sortingOrder);
        const float angle = 6.2831853f * (static_cast<float>(i) + world.Rng().Value()) / static_cast<float>(count);
        const float reach = spread * (0.6f + 0.4f * world.Rng().Value());
        const engine::Vec3 to{at.x + std::cos(angle) * reach, at.y + std::sin(angle) * reach - 0.15f, at.z};
        world.GetTweens().Move(chipNode, to, time);
        world.GetTweens().Fade(r, 0.0f, time).SetLink(chipNode).OnComplete([chipNode] {
            if (chipNode->IsAlive()) chipNode->GetWorld().Destroy(chipNode);
        });
        m_Chips.emplace_back(chipNode);
    }
}

int SawdustPuff::Alive() const {
    int n = 0;
    for (const auto& c : m_Chips) n += c ? 1 : 0;
    return n;
}

void HeadWorm::Start() {
    if (!head) head = GetComponent<engine::SpriteRenderer>();
    if (head && state[0]) head->sprite = state[0];
}

void HeadWorm::Eat() {
    if (head && state[1]) head->sprite = state[1];
    if (eatEffect) eatEffect->Play();
    m_Close.Kill();
    m_Close = GetWorld().DelayedCall(kBiteTime, [this] {
        if (head && state[0]) head->sprite = state[0];
    }).SetLink(this);
}

// ---- tail --------------------------------------------------------------------------------

void TailWorm::Capture() {
    if (m_Captured) return;
    m_Captured = true;
    defaultScale = GetNode().LocalScale();
}

void TailWorm::Change(float scaleY) {
    Capture();
    // Turned at all: anything but pointing straight right.
    const float turn = std::fmod(GetNode().Rotation(), 360.0f);
    if (turn != 0.0f) {
        GetNode().SetLocalScale({defaultScale.x, defaultScale.y * scaleY, defaultScale.z});
    } else {
        GetNode().SetLocalScale(defaultScale);
    }
}

void TailWorm::OnReset() {
    Capture();
    GetNode().SetRotation(0.0f);
    GetNode().SetLocalScale(defaultScale);
}

void TailDelay::Start() {
    if (!spr) spr = GetComponent<engine::SpriteRenderer>();
}

void TailDelay::OnReset() {
    if (!mainTail) return;
    engine::Node& node = GetNode();
    GetWorld().GetTweens().Kill(&node);
    node.SetRotation(mainTail->Rotation());
    node.SetLocalScale(mainTail->LocalScale());
    node.SetPosition(mainTail->Position());
}

void TailDelay::Shake() {
    GetWorld().GetTweens().ShakeScale(&GetNode(), timeDelay, engine::Vec3(kShakeStrength, kShakeStrength, kShakeStrength),
                                      kShakeVibrato, kShakeRandomness, true);
}

void TailDelay::Update() {
    if (!mainTail) return;
    engine::Node& node = GetNode();
    node.SetRotation(mainTail->Rotation());
    node.SetLocalScale(mainTail->LocalScale());
    const engine::Vec3 target = mainTail->Position();
    if (fall) {
        if (spr) spr->color = engine::Color{1.0f, 1.0f, 1.0f, 0.0f};
        node.SetPosition(target);
        return;
    }
    if (spr) spr->color = engine::Color::White();
    const engine::Vec3 here = node.Position();
    const engine::Vec2 d2 = Planar(here) - Planar(target);
    const float d = std::sqrt(d2.x * d2.x + d2.y * d2.y);
    if (here.y < target.y) {
        node.SetPosition(target);
        if (d >= 1.0f) Shake();
    } else if (d >= 1.0f) {
        node.SetPosition(target);
        Shake();
    } else if (d > 0.1f) {
        GetWorld().GetTweens().Move(&node, target, timeDelay);
    }
}

// ---- strips ------------------------------------------------------------------------------

void LineBody::Start() {
    if (!line) line = GetComponent<engine::LineRenderer>();
    if (line && line->points.size() != 2) line->points.assign(2, engine::Vec3{});
    Update();
}

void LineBody::Update() {
    if (!line || !first || !last) return;
    if (line->points.size() != 2) line->points.assign(2, engine::Vec3{});
    line->points[1] = first->Position();
    line->points[0] = last->Position();
}

void LineBody::Reverse(float y) {
    if (line) line->textureScale = {1.0f, y};
}
