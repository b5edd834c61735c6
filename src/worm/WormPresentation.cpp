#include "worm/WormPresentation.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"

namespace {
constexpr float kShakeStrength = 0.3f;
constexpr int kShakeVibrato = 10;
constexpr float kShakeRandomness = 90.0f;

engine::Vec2 Planar(engine::Vec3 v) { return {v.x, v.y}; }

using engine::Affine;
using engine::Vec2;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kNear = 1e-4f;

float Len(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Vec2 Unit(Vec2 v) {
    const float l = Len(v);
    return l > kNear ? v / l : Vec2{0.0f, 0.0f};
}
// How far a coordinate is from the nearest cell centre, the centres lying at origin + k + 0.5.
float OffLattice(float v, float origin) {
    const float f = v - origin - 0.5f;
    return std::fabs(f - std::round(f));
}

// The point `distance` along the path from its start (or its end, going back).
Vec2 Along(const std::vector<Vec2>& path, float distance, bool fromEnd) {
    const size_t n = path.size();
    for (size_t k = 0; k + 1 < n; ++k) {
        const Vec2 a = fromEnd ? path[n - 1 - k] : path[k];
        const Vec2 b = fromEnd ? path[n - 2 - k] : path[k + 1];
        const float l = Len(b - a);
        if (distance <= l) return l > kNear ? a + (b - a) * (distance / l) : a;
        distance -= l;
    }
    return fromEnd ? path.front() : path.back();
}

// A sprite's transform turned about its node's centre so that its axis `from` points along `to`.
Affine TurnedTo(const Affine& m, Vec2 from, Vec2 to) {
    if (Len(from) < kNear || Len(to) < kNear) return m;
    const float turn = std::atan2(to.y, to.x) - std::atan2(from.y, from.x);
    const Vec2 c{m.tx, m.ty};
    const Affine r = Affine::Trs({0.0f, 0.0f}, turn * 180.0f / kPi, {1.0f, 1.0f});
    Affine out = r * Affine{m.a, m.b, m.c, m.d, 0.0f, 0.0f};
    out.tx = c.x;
    out.ty = c.y;
    return out;
}

engine::DrawItem& Push(engine::DrawList& list, engine::DrawItem::Kind kind, int order) {
    engine::DrawItem& item = list.items.emplace_back();
    item.kind = kind;
    item.space = engine::DrawSpace::World;
    item.sortingOrder = order;
    item.sequence = static_cast<uint32_t>(list.items.size());
    return item;
}

void PushSprite(engine::DrawList& list, const engine::Sprite* sprite, const Affine& node, engine::Color color, int order) {
    if (!sprite || color.a <= 0.0f) return;
    engine::DrawItem& item = Push(list, engine::DrawItem::Kind::Sprite, order);
    const Affine local{sprite->size.x, 0, 0, sprite->size.y, -sprite->pivot.x * sprite->size.x,
                       -sprite->pivot.y * sprite->size.y};
    item.transform = node * local;
    item.color = color;
    item.sprite = sprite;
}

// The sides of its cell a body picture joins, unmirrored: right, up, left, down as bits 0..3.
constexpr int kRight = 1, kUp = 2, kLeft = 4, kDown = 8;
constexpr int kBodyJoins[6] = {kLeft | kRight, kUp | kDown, kLeft | kDown, kRight | kDown, kLeft | kUp, kRight | kUp};

int SideOf(Vec2 d) {
    if (std::fabs(d.y) < kNear && std::fabs(d.x) > kNear) return d.x > 0 ? kRight : kLeft;
    if (std::fabs(d.x) < kNear && std::fabs(d.y) > kNear) return d.y > 0 ? kUp : kDown;
    return 0;
}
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

SawdustPuff::Chip& SawdustPuff::Spare() {
    for (Chip& c : m_Chips) {
        if (!c.node->ActiveSelf()) return c;
    }
    engine::Node* node = GetWorld().CreateNode("Chip");
    Chip& chip = m_Chips.emplace_back();
    chip.node = engine::Ref<engine::Node>(node);
    chip.renderer = node->AddComponent<engine::SpriteRenderer>(this->chip, sortingOrder);
    return chip;
}

void SawdustPuff::Play() {
    engine::World& world = GetWorld();
    engine::Node& origin = GetNode();
    const engine::Vec3 at = origin.Position();
    // Chips taken away with the scene around them are forgotten, not revived.
    std::erase_if(m_Chips, [](const Chip& c) { return !c.node; });
    const uint32_t burst = ++m_Bursts;
    for (int i = 0; i < count; ++i) {
        Chip& spare = Spare();
        engine::Node* chipNode = spare.node.Get();
        engine::SpriteRenderer* r = spare.renderer;
        r->sprite = chip;
        r->sortingOrder = sortingOrder;
        r->color = engine::Color::White();
        chipNode->SetActive(true);
        chipNode->SetPosition(at);
        const float size = 0.6f + 0.5f * world.Rng().Value();
        chipNode->SetLocalScale({size, size, 1.0f});
        chipNode->SetRotation(360.0f * world.Rng().Value());
        const float angle = 6.2831853f * (static_cast<float>(i) + world.Rng().Value()) / static_cast<float>(count);
        const float reach = spread * (0.6f + 0.4f * world.Rng().Value());
        spare.burst = burst;
        spare.from = at;
        spare.to = {at.x + std::cos(angle) * reach, at.y + std::sin(angle) * reach - 0.15f, at.z};
    }
    world.GetTweens()
        .Float([] { return 0.0f; }, [this, burst](float e) { Fly(burst, e); }, 1.0f, time, this, this)
        .OnComplete([this, burst] { Land(burst); });
}

void SawdustPuff::Fly(uint32_t burst, float progress) {
    for (Chip& c : m_Chips) {
        if (c.burst != burst || !c.node) continue;
        c.node->SetPosition(engine::Lerp(c.from, c.to, progress));
        c.renderer->SetColor(c.renderer->GetColor().WithAlpha(engine::Lerp(1.0f, 0.0f, progress)));
    }
}

void SawdustPuff::Land(uint32_t burst) {
    for (Chip& c : m_Chips) {
        if (c.burst != burst || !c.node) continue;
        c.burst = 0;
        c.node->SetActive(false);
    }
}

int SawdustPuff::Alive() const {
    int n = 0;
    for (const Chip& c : m_Chips) n += c.node && c.node->ActiveSelf() ? 1 : 0;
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

// ---- the whole worm ----------------------------------------------------------------------

void WormSkin::Start() {
    // The pieces' own renderers carry their state; this draws them.
    for (engine::SpriteRenderer* r : {headSprite, bodySprite, tailSprite, echoSprite}) {
        if (r) r->SetEnabled(false);
    }
}

void WormSkin::Path(std::vector<Vec2>& out) const {
    out.clear();
    if (!head || !body || !tail) return;
    const engine::Vec3 scale = GetNode().LossyScale();
    if (scale.x == 0.0f || scale.y == 0.0f) return; // hidden while it is brought in
    const Vec2 origin = Planar(GetNode().Position());
    const Vec2 pieces[3] = {Planar(tail->Position()), Planar(body->Position()), Planar(head->Position())};
    out.push_back(pieces[0]);
    for (int i = 1; i < 3; ++i) {
        const Vec2 from = pieces[i - 1], to = pieces[i];
        // Off a straight line, the follower is heading into the cell its leader has just
        // left: of the two ways round, the corner is the one on a cell centre.
        if (std::fabs(to.x - from.x) > kNear && std::fabs(to.y - from.y) > kNear) {
            const Vec2 a{to.x, from.y}, b{from.x, to.y};
            const float offA = OffLattice(a.x, origin.x) + OffLattice(a.y, origin.y);
            const float offB = OffLattice(b.x, origin.x) + OffLattice(b.y, origin.y);
            out.push_back(offA <= offB ? a : b);
        }
        out.push_back(to);
    }
}

void WormSkin::Emit(engine::DrawList& list) const {
    Path(m_Path);
    if (m_Path.size() < 3) return;
    const size_t last = m_Path.size() - 1;
    size_t bodyAt = 0;
    const Vec2 bodyCentre = Planar(body->Position());
    for (size_t i = 1; i < last; ++i) {
        if (Len(m_Path[i] - bodyCentre) < kNear) bodyAt = i;
    }

    // The strip, each corner it passes on the way rounded with the radius of half the
    // worm's thickness (less where the path is too short round it).
    engine::DrawItem& line = Push(list, engine::DrawItem::Kind::Line, sortingOrder);
    line.firstPoint = static_cast<uint32_t>(list.points.size());
    list.points.push_back(m_Path[0]);
    for (size_t i = 1; i < last; ++i) {
        const Vec2 p = m_Path[i];
        const Vec2 in = m_Path[i - 1] - p, out = m_Path[i + 1] - p;
        const Vec2 ui = Unit(in), uo = Unit(out);
        const float turn = ui.x * uo.x + ui.y * uo.y;
        const float r = std::min({0.5f * kWidth, 0.5f * Len(in), 0.5f * Len(out)});
        // The body's own bend is its picture's to draw; the strip keeps to its centre.
        if (i == bodyAt || std::fabs(turn) > 0.5f || r < 1e-3f) {
            list.points.push_back(p);
            continue;
        }
        // A quarter circle from p + ui r to p + uo r about p + (ui + uo) r.
        const Vec2 centre = p + (ui + uo) * r;
        const Vec2 a = p + ui * r - centre, b = p + uo * r - centre;
        const float a0 = std::atan2(a.y, a.x);
        float sweep = std::atan2(b.y, b.x) - a0;
        if (sweep > kPi) sweep -= 2.0f * kPi;
        if (sweep < -kPi) sweep += 2.0f * kPi;
        constexpr int kSteps = 6;
        for (int k = 0; k <= kSteps; ++k) {
            const float t = a0 + sweep * static_cast<float>(k) / kSteps;
            list.points.push_back(centre + Vec2{std::cos(t), std::sin(t)} * r);
        }
    }
    list.points.push_back(m_Path[last]);
    line.pointCount = static_cast<uint32_t>(list.points.size()) - line.firstPoint;
    line.startWidth = line.endWidth = kWidth;
    line.color = line.endColor = engine::Color::White();
    line.sprite = strip;
    line.flipY = facing && facing->textureScale.y < 0.0f;

    // The body, when its picture's joins meet the strip on both sides, not squashed thinner
    // than the strip.
    if (bodySprite && bodySprite->sprite && bodyAt > 0) {
        int picture = -1;
        for (size_t i = 0; i < bodyPictures.size(); ++i) {
            if (bodyPictures[i] == bodySprite->sprite) picture = static_cast<int>(i);
        }
        const engine::Vec3 s = body->LossyScale();
        if (picture >= 0 && s.x != 0.0f && s.y != 0.0f) {
            int joins = kBodyJoins[picture];
            if (s.x < 0) joins = (joins & ~(kLeft | kRight)) | ((joins & kLeft) ? kRight : 0) | ((joins & kRight) ? kLeft : 0);
            if (s.y < 0) joins = (joins & ~(kUp | kDown)) | ((joins & kUp) ? kDown : 0) | ((joins & kDown) ? kUp : 0);
            const Vec2 back = m_Path[bodyAt - 1] - bodyCentre, ahead = m_Path[bodyAt + 1] - bodyCentre;
            const Vec2 drawn{std::copysign(std::max(std::fabs(s.x), 1.0f), s.x),
                             std::copysign(std::max(std::fabs(s.y), 1.0f), s.y)};
            // Each arm reaches half its cell (more while squashed): the strip must run on
            // that far before it turns, or the arm would stick out past the corner.
            auto reaches = [&](Vec2 d) {
                const float arm = 0.5f * (SideOf(d) & (kLeft | kRight) ? std::fabs(drawn.x) : std::fabs(drawn.y));
                return Len(d) + 0.05f >= arm;
            };
            if (joins == (SideOf(back) | SideOf(ahead)) && reaches(back) && reaches(ahead)) {
                PushSprite(list, bodySprite->sprite, Affine::Trs(bodyCentre, 0.0f, drawn), bodySprite->color, bodyOrder);
            }
        }
    }

    // Head and tail turned towards where the strip is half a cell in: through a corner they
    // turn with it instead of sticking out of it.
    const Vec2 tailAt = m_Path[0];
    const Vec2 tailTo = Unit(Along(m_Path, 0.5f, false) - tailAt);
    if (tailSprite && tailSprite->sprite) {
        const Affine state = tail->WorldMatrix();
        const Affine drawn = TurnedTo(state, state.ApplyVector({1.0f, 0.0f}), tailTo);
        // The trailing tail draws the tail out behind it, in line: one longer tail rather
        // than a second one. The join stays put under the strip.
        Affine stretched = drawn;
        if (echoSprite && echoSprite->color.a > 0.0f) {
            const Vec2 off = Planar(echoSprite->GetNode().Position()) - tailAt;
            // Only as far as the copy lags along the tail: a copy left beside it as the tail
            // rounds a corner does not pull it out sideways (into the bench, say).
            const float behind = -(off.x * tailTo.x + off.y * tailTo.y);
            const float inLine = Len(off) > kNear ? std::max(behind / Len(off), 0.0f) : 0.0f;
            const float lag = std::clamp(behind * inLine * inLine, 0.0f, kEchoLag);
            // Along the picture's own x: x -> 0.5 + (x - 0.5) (1 + lag), in cells.
            const Affine along{1.0f + lag, 0.0f, 0.0f, 1.0f, -0.5f * lag, 0.0f};
            stretched = drawn * along;
        }
        PushSprite(list, tailSprite->sprite, stretched, tailSprite->color, tailOrder);
    }
    if (headSprite && headSprite->sprite) {
        const Vec2 headAt = m_Path[last];
        const Vec2 from = Unit(headAt - Along(m_Path, 0.5f, true));
        const Affine state = head->WorldMatrix();
        PushSprite(list, headSprite->sprite, TurnedTo(state, state.ApplyVector({1.0f, 0.0f}), from), headSprite->color,
                   headOrder);
    }
}
