/*
 * Maps progress to eased progress in two ways: fixed formulas chosen by ApplyEase, and authored
 * curves whose keys are sorted once at construction so that Evaluate can binary-search them. The
 * formulas don't clamp t, while a curve holds its end values outside its keys.
 */
#include "engine/Ease.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float kPi = 3.14159265358979323846f;

// Four parabolas joined where they reach 1. n is d squared, so the first arc ends at n * (1/d)^2 =
// 1; the second bottoms out at 0.75 and is back at 1 when t = 2/d.
float OutBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
} // namespace

float ApplyEase(Ease ease, float t) {
    // Sets the overshoot: InBack dips to about -0.1 near t = 0.42 before it rises.
    constexpr float s = 1.70158f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine: return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InBack: return (s + 1.0f) * t * t * t - s * t * t;
    case Ease::OutBack: { const float u = t - 1.0f; return 1.0f + (s + 1.0f) * u * u * u + s * u * u; }
    case Ease::InOutBack: {
        const float s2 = s * 1.525f;
        return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((s2 + 1.0f) * 2.0f * t - s2)) / 2.0f
                        : (std::pow(2.0f * t - 2.0f, 2.0f) * ((s2 + 1.0f) * (t * 2.0f - 2.0f) + s2) + 2.0f) / 2.0f;
    }
    case Ease::OutBounce: return OutBounce(t);
    case Ease::OutElastic:
        // Makes the end exact: at t = 1 the formula would give about 1.0005.
        if (t <= 0.0f || t >= 1.0f) return t;
        return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
    }
    return t;
}

Curve::Curve(std::vector<CurveKey> keys) : m_Keys(std::move(keys)) {
    std::sort(m_Keys.begin(), m_Keys.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

Curve Curve::Linear(std::vector<CurveKey> keys) {
    Curve c(std::move(keys));
    auto& k = c.m_Keys;
    // An inner key gets a different slope on each side. Keys (0,0), (0.5,1), (1,0) give the middle
    // one inTangent 2 and outTangent -2.
    for (size_t i = 0; i + 1 < k.size(); ++i) {
        const float dt = k[i + 1].time - k[i].time;
        const float slope = dt > 0.0f ? (k[i + 1].value - k[i].value) / dt : 0.0f;
        k[i].outTangent = slope;
        k[i + 1].inTangent = slope;
    }
    return c;
}

float Curve::Evaluate(float t) const {
    if (m_Keys.empty()) return t;
    if (t <= m_Keys.front().time) return m_Keys.front().value;
    if (t >= m_Keys.back().time) return m_Keys.back().value;
    // The two range checks above ensure that a key lies on both sides of t, so neither *it nor it
    // - 1 leaves the vector.
    auto it = std::upper_bound(m_Keys.begin(), m_Keys.end(), t, [](float v, const CurveKey& k) { return v < k.time; });
    const CurveKey& b = *it;
    const CurveKey& a = *(it - 1);
    const float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    const float u = (t - a.time) / dt;
    const float u2 = u * u, u3 = u2 * u;
    // Tangents are slopes per unit of time, so dt scales them to u. Keys (0,0) and (2,4) with
    // slope 2 give 0.5 + 2 - 0.5 = 2 at t = 1.
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * dt * a.outTangent + (-2 * u3 + 3 * u2) * b.value +
           (u3 - u2) * dt * b.inTangent;
}

} // namespace engine
