#pragma once
#include <vector>

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InBack, OutBack, InOutBack,
    OutBounce,
    OutElastic,
};

// The tween default.
constexpr Ease kDefaultEase = Ease::OutQuad;

float ApplyEase(Ease ease, float t);

// An authored easing curve: keys (time, value) joined by cubic Hermite segments with the
// keys' tangents (zero tangents give smooth S-shapes; Linear() gives straight segments).
struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys);
    static Curve Linear(std::vector<CurveKey> keys); // tangents set to the neighbouring slopes

    float Evaluate(float t) const;
    const std::vector<CurveKey>& Keys() const { return m_Keys; }

private:
    std::vector<CurveKey> m_Keys;
};

} // namespace engine
