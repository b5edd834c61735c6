#pragma once
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/Math.h"

// A cell of the one grid shared by the wood, the blueprint and the worm. x grows to the right,
// y grows upward; row 1 stands on the floor.
struct GridPos {
    int32_t x = 0;
    int32_t y = 0;

    constexpr GridPos() = default;
    constexpr GridPos(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    constexpr bool operator==(const GridPos&) const = default;
    constexpr GridPos operator+(GridPos o) const { return {x + o.x, y + o.y}; }
};

// The centre of a cell relative to its board's origin.
constexpr engine::Vec3 CellCentre(GridPos p) { return {static_cast<float>(p.x) - 0.5f, static_cast<float>(p.y) - 0.5f, 0.0f}; }

namespace Utils {
// Snaps to the half-unit lattice; a value exactly between two multiples of 0.5 goes to the
// even multiple of 0.5, i.e. the whole number (0.25 -> 0, 0.75 -> 1).
inline float RoundToNearestHalf(float value) {
    const double d = static_cast<double>(value) * 2.0;
    const double f = std::floor(d);
    const double frac = d - f;
    double r = f;
    if (frac > 0.5) {
        r = f + 1.0;
    } else if (frac == 0.5) {
        r = std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
    }
    return static_cast<float>(r / 2.0);
}
} // namespace Utils
