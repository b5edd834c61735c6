/*
 * Turns calls on nodes and tintable targets into timeline tweens. The plain ones hand a getter and
 * a setter to Value, whose body reads the starting value in Begin, not when the factory is called,
 * and writes interpolated values in Apply. Shakes differ: ShakePath draws random offsets up front,
 * and ShakeWith adds them to a base value read at the start. The closures hold raw pointers, so
 * the target and link passed beside them tie a tween to its object.
 */
#include "engine/Tweens.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/Scene.h"

namespace engine {
namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

TweenHandle Tweens::Move(Node* node, Vec3 to, float duration) {
    return Value<Vec3>([node] { return node->Position(); }, [node](Vec3 v) { node->SetPosition(v); }, to, duration,
                       node, node);
}

TweenHandle Tweens::LocalMove(Node* node, Vec3 to, float duration) {
    return Value<Vec3>([node] { return node->LocalPosition(); }, [node](Vec3 v) { node->SetLocalPosition(v); }, to,
                       duration, node, node);
}

TweenHandle Tweens::Scale(Node* node, Vec3 to, float duration) {
    return Value<Vec3>([node] { return node->LocalScale(); }, [node](Vec3 v) { node->SetLocalScale(v); }, to,
                       duration, node, node);
}

TweenHandle Tweens::ScaleX(Node* node, float to, float duration) {
    return Value<float>([node] { return node->LocalScale().x; },
                        [node](float v) {
                            // The whole scale is read again on each step, so ScaleX and ScaleY can
                            // run on one node together; a copy kept from the start would undo the
                            // other axis.
                            Vec3 s = node->LocalScale();
                            s.x = v;
                            node->SetLocalScale(s);
                        },
                        to, duration, node, node);
}

TweenHandle Tweens::ScaleY(Node* node, float to, float duration) {
    return Value<float>([node] { return node->LocalScale().y; },
                        [node](float v) {
                            Vec3 s = node->LocalScale();
                            s.y = v;
                            node->SetLocalScale(s);
                        },
                        to, duration, node, node);
}

TweenHandle Tweens::Rotate(Node* node, float worldDegrees, float duration) {
    // Degrees are interpolated as plain numbers, not along the shorter arc: from 350 to 10 the
    // node turns back through 180.
    return Value<float>([node] { return node->Rotation(); }, [node](float v) { node->SetRotation(v); }, worldDegrees,
                        duration, node, node);
}

TweenHandle Tweens::LocalRotate(Node* node, float degrees, float duration) {
    return Value<float>([node] { return node->LocalRotation(); }, [node](float v) { node->SetLocalRotation(v); },
                        degrees, duration, node, node);
}

TweenHandle Tweens::Fade(ITintable* target, float alpha, float duration) {
    // Null when the target is not also an Object; the tween then has no link, and must be killed
    // by target before the target goes away.
    const Object* link = dynamic_cast<const Object*>(target);
    return Value<float>([target] { return target->GetColor().a; },
                        [target](float a) { target->SetColor(target->GetColor().WithAlpha(a)); }, alpha, duration,
                        target, link);
}

TweenHandle Tweens::Colour(ITintable* target, Color to, float duration) {
    const Object* link = dynamic_cast<const Object*>(target);
    return Value<Color>([target] { return target->GetColor(); }, [target](Color c) { target->SetColor(c); }, to,
                        duration, target, link);
}

std::function<Vec3(float)> Tweens::ShakePath(float duration, Vec3 strength, int vibrato, float randomness,
                                             bool fadeOut, bool flat) {
    // Offsets at evenly spaced keys, starting and ending at rest; each new direction points
    // roughly away from the last one, turned by up to `randomness` degrees.
    const int segments = std::max(2, static_cast<int>(std::lround(std::max(1, vibrato) * duration)));
    // The first and last keys are not written below and stay at zero. Vibrato 10 over 0.5 seconds
    // gives 5 segments and 6 keys, of which 1 to 4 move.
    std::vector<Vec3> keys(static_cast<size_t>(segments) + 1);
    float angle = m_Random.Range(0.0f, 360.0f);
    for (int i = 1; i < segments; ++i) {
        // With randomness 90 the turn lies between 90 and 270 degrees; with 0 the shake swings
        // along one line.
        if (i > 1) angle += 180.0f + m_Random.Range(-randomness, randomness);
        const float amp = fadeOut ? 1.0f - static_cast<float>(i - 1) / static_cast<float>(segments) : 1.0f;
        const float dx = std::cos(angle * kDegToRad), dy = std::sin(angle * kDegToRad);
        keys[static_cast<size_t>(i)] = {strength.x * dx * amp, strength.y * dy * amp,
                                        flat ? 0.0f : strength.z * dx * amp};
    }
    return [keys, segments](float p) {
        const float s = std::clamp(p, 0.0f, 1.0f) * static_cast<float>(segments);
        // At p = 1, s equals segments, so the index is held one lower to keep i + 1 inside keys,
        // and the fraction of 1 lands on the final zero key. With 5 segments, p = 0.5 gives s =
        // 2.5, halfway between keys 2 and 3.
        const int i = std::min(segments - 1, static_cast<int>(s));
        return Lerp(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(i) + 1], s - static_cast<float>(i));
    };
}

TweenHandle Tweens::ShakeWith(Node* node, float duration, std::function<Vec3(float)> path,
                              std::function<Vec3()> get, std::function<void(Vec3)> set) {
    // The begin and step closures are separate objects, so they share the base through one heap
    // value.
    auto base = std::make_shared<Vec3>();
    // Linear, because the keys are evenly spaced in time and another curve would space the jolts
    // unevenly.
    return m_Timeline
        .Create(duration, [get, base] { *base = get(); }, [set, base, path](float p) { set(*base + path(p)); },
                node, node)
        .SetEase(Ease::Linear);
}

TweenHandle Tweens::ShakePosition(Node* node, float duration, Vec3 strength, int vibrato, float randomness,
                                  bool fadeOut) {
    return ShakeWith(node, duration, ShakePath(duration, strength, vibrato, randomness, fadeOut, true),
                     [node] { return node->LocalPosition(); }, [node](Vec3 v) { node->SetLocalPosition(v); });
}

TweenHandle Tweens::ShakeScale(Node* node, float duration, Vec3 strength, int vibrato, float randomness,
                               bool fadeOut) {
    return ShakeWith(node, duration, ShakePath(duration, strength, vibrato, randomness, fadeOut, true),
                     [node] { return node->LocalScale(); }, [node](Vec3 v) { node->SetLocalScale(v); });
}

TweenHandle Tweens::ShakeRotation(Node* node, float duration, float strength, int vibrato, float randomness,
                                  bool fadeOut) {
    // The angle travels in x alone and the y offset is dropped. A swing is strength times a
    // cosine, so it can be smaller than strength even without fading.
    return ShakeWith(node, duration,
                     ShakePath(duration, Vec3(strength, strength, 0.0f), vibrato, randomness, fadeOut, true),
                     [node] { return Vec3(node->LocalRotation(), 0.0f, 0.0f); },
                     [node](Vec3 v) { node->SetLocalRotation(v.x); });
}

} // namespace engine
