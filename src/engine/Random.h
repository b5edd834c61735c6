#pragma once
#include <cstdint>

namespace engine {

// The one source of randomness (shakes, particles, sound choice). Seedable so that a run
// replays exactly; the algorithm is fixed (PCG32) so results match across platforms.
class Random {
public:
    explicit Random(uint64_t seed = 0x5A3D'0057ull) { Seed(seed); }

    void Seed(uint64_t seed) {
        m_State = 0;
        Next();
        m_State += seed;
        Next();
    }

    uint32_t Next() {
        const uint64_t old = m_State;
        m_State = old * 6364136223846793005ull + 1442695040888963407ull;
        const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const uint32_t rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }

    // Uniform in [0, 1).
    float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [min, max).
    float Range(float min, float max) { return min + (max - min) * Value(); }
    // Uniform integer in [min, max); min when the range is empty.
    int Range(int min, int max) {
        if (max <= min) return min;
        return min + static_cast<int>(Next() % static_cast<uint32_t>(max - min));
    }

private:
    uint64_t m_State = 0;
};

} // namespace engine
