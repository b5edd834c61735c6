#pragma once
#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {

// Layout of a screen element in design units: anchors (0..1 of the parent rect), pivot,
// anchored position (pivot's offset from the anchor point) and size.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
};

} // namespace engine
