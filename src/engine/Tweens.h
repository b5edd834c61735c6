#pragma once
#include <functional>

#include "engine/Math.h"
#include "engine/Timeline.h"

namespace engine {

class Node;
class ITintable;
class Random;

// Tween factories over scene objects. Node tweens use the node as target (kill and complete
// by node) and die with it; colour tweens target the renderer.
class Tweens {
public:
    Tweens(Timeline& timeline, Random& random) : m_Timeline(timeline), m_Random(random) {}

    TweenHandle Move(Node* node, Vec3 to, float duration);
    TweenHandle LocalMove(Node* node, Vec3 to, float duration);
    TweenHandle Scale(Node* node, Vec3 to, float duration);
    TweenHandle Scale(Node* node, float uniform, float duration) { return Scale(node, Vec3(uniform, uniform, uniform), duration); }
    TweenHandle ScaleX(Node* node, float to, float duration);
    TweenHandle ScaleY(Node* node, float to, float duration);
    TweenHandle Rotate(Node* node, float worldDegrees, float duration);
    TweenHandle LocalRotate(Node* node, float degrees, float duration);
    // A UI element's anchored position (engine/ui's RectTransform, or anything with that
    // field and a node); written here so that the core needs nothing of the UI toolkit.
    template <class Rect>
    TweenHandle AnchorMove(Rect* rect, Vec2 to, float duration) {
        return Value<Vec2>([rect] { return rect->anchoredPosition; }, [rect](Vec2 v) { rect->anchoredPosition = v; },
                           to, duration, &rect->GetNode(), rect);
    }

    // Shakes around the value at the start and return to it. vibrato: shakes per second;
    // randomness 0..180: how far each new direction may turn from the opposite of the last.
    TweenHandle ShakePosition(Node* node, float duration, Vec3 strength, int vibrato = 10, float randomness = 90.0f,
                              bool fadeOut = true);
    TweenHandle ShakeScale(Node* node, float duration, Vec3 strength, int vibrato = 10, float randomness = 90.0f,
                           bool fadeOut = true);
    TweenHandle ShakeRotation(Node* node, float duration, float strength, int vibrato = 10, float randomness = 90.0f,
                              bool fadeOut = true);

    TweenHandle Fade(ITintable* target, float alpha, float duration);
    TweenHandle Colour(ITintable* target, Color to, float duration);

    // Any float; target and link are optional (for kill by target and lifetime).
    template <class Get, class Set>
    TweenHandle Float(Get get, Set set, float to, float duration, const void* target = nullptr,
                      const Object* link = nullptr) {
        return Value<float>(std::move(get), std::move(set), to, duration, target, link);
    }

    int Kill(const void* target, bool complete = false) { return m_Timeline.Kill(target, complete); }
    int Complete(const void* target) { return m_Timeline.Kill(target, true); }

private:
    // From the value at the start to `to`.
    template <class T, class Get, class Set>
    class ValueBody final : public TweenBody {
    public:
        ValueBody(Get get, Set set, T to) : m_Get(std::move(get)), m_Set(std::move(set)), m_To(to) {}
        void Begin() override { m_From = m_Get(); }
        void Apply(float e) override { m_Set(Lerp(m_From, m_To, e)); }
        bool Still() const override { return m_From == m_To; }

    private:
        Get m_Get;
        Set m_Set;
        T m_From{};
        T m_To;
    };
    template <class T, class Get, class Set>
    TweenHandle Value(Get get, Set set, T to, float duration, const void* target, const Object* link) {
        return m_Timeline.CreateWith<ValueBody<T, Get, Set>>(duration, target, link, std::move(get), std::move(set), to);
    }
    TweenHandle ShakeWith(Node* node, float duration, std::function<Vec3(float)> path, std::function<Vec3()> get,
                          std::function<void(Vec3)> set);
    std::function<Vec3(float)> ShakePath(float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut,
                                         bool flat);

    Timeline& m_Timeline;
    Random& m_Random;
};

} // namespace engine
