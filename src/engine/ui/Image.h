#pragma once
#include "engine/ui/Graphic.h"

namespace engine {

// A sprite stretched over the rect, or a plain colour block when sprite is null.
// Sliced keeps the borders' size and stretches the middle. border (left, bottom, right,
// top) is in design units of the sprite at its native size (Sprite::size), so the
// corners keep their authored size on the canvas however the rect stretches.
class Image : public Graphic {
public:
    enum class Type : uint8_t { Simple, Sliced };

    const Sprite* sprite = nullptr;
    Type type = Type::Simple;
    float border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool preserveAspect = false;

    // The rect's size becomes the sprite's native size.
    void SetNativeSize();

    void Draw(const UiDrawContext& ctx) const override;
};

} // namespace engine
