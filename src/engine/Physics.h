#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {

// Named collision layers, 0..31; "Default" is layer 0.
class Layers {
public:
    // The layer's index; a new name takes the next free index (-1 when all 32 are taken).
    static int NameToLayer(const std::string& name);
    static std::string LayerToName(int layer);
    static uint32_t Mask(std::initializer_list<const char*> names);
    static constexpr uint32_t kAll = 0xFFFFFFFFu;
};

// A box or circle on its node's layer, in the node's local space (it follows the node's transform).
class Collider2D : public Component {
public:
    enum class Shape : uint8_t { Box, Circle };
    Shape shape = Shape::Box;
    Vec2 size{1.0f, 1.0f};
    Vec2 offset{0.0f, 0.0f};
    float radius = 0.5f;

    Collider2D() = default;
    explicit Collider2D(Vec2 boxSize, Vec2 boxOffset = {}) : size(boxSize), offset(boxOffset) {}

    bool OverlapPoint(Vec2 worldPoint) const;
};

} // namespace engine
