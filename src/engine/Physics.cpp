/*
 * Keeps one process-wide table of 32 layer names, filled as new names are looked up, and tests
 * points against box and circle shapes. Each lookup locks the table for itself, and masks are
 * built from those lookups.
 */
#include "engine/Physics.h"

#include <array>
#include <cmath>
#include <mutex>

namespace engine {
namespace {
// The names are the same for every game; games in threads of their own name them in turn.
std::mutex& LayerNamesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::array<std::string, 32>& LayerNames() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n{};
        n[0] = "Default";
        return n;
    }();
    return names;
}
} // namespace

int Layers::NameToLayer(const std::string& name) {
    const std::lock_guard lock(LayerNamesMutex());
    auto& names = LayerNames();
    for (int i = 0; i < 32; ++i) {
        if (names[static_cast<size_t>(i)] == name) return i;
    }
    // An unknown name claims the lowest empty slot from 1 up, under the same lock as the search,
    // so two threads cannot claim one slot for different names.
    for (int i = 1; i < 32; ++i) {
        if (names[static_cast<size_t>(i)].empty()) {
            names[static_cast<size_t>(i)] = name;
            return i;
        }
    }
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return {};
    const std::lock_guard lock(LayerNamesMutex());
    return LayerNames()[static_cast<size_t>(layer)];
}

uint32_t Layers::Mask(std::initializer_list<const char*> names) {
    uint32_t mask = 0;
    for (const char* n : names) {
        // The lookup also registers new names: "Default" at 0 and a new name placed at 1 give 1 |
        // 2 = 3.
        const int layer = NameToLayer(n);
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
    const Affine inv = GetNode().WorldMatrix().Inverse();
    if (inv.Determinant() == 0.0f) return false; // scaled to nothing
    // In local space the limits need no scaling; edges count as inside.
    const Vec2 p = inv.Apply(worldPoint) - offset;
    if (shape == Shape::Circle) return p.x * p.x + p.y * p.y <= radius * radius;
    return std::fabs(p.x) <= size.x * 0.5f && std::fabs(p.y) <= size.y * 0.5f;
}

} // namespace engine
