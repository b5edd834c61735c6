#pragma once
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine {

class TextMetrics;

enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// A label laid out in its rect: lines split at '\n' and, with wrap, at spaces (a word wider
// than the rect breaks between letters). bestFit picks the largest whole size in
// [minSize, maxSize] at which the text fits the rect without splitting a word (minSize
// when none does). Sizes are in
// design units. Once drawn, a line is as wide as the larger of its measure and its width as
// drawn at the scale it was last drawn at, so hinting never sets a line past the rect.
// Layout is cached and redone only when the text, size, rect or that scale changes.
// At a text size above 100% that its canvas does not follow in full (a canvas that keeps its
// size, a group held back to fit its room: RectTransform::heldBack), the text makes up the
// rest itself: fontSize and maxSize grow by what is missing, and the box takes it back to
// the largest whole size that fits (wrapping as usual; past its own size within nine tenths
// of the box's width), never below fontSize (bestFit: the
// size it would take at 100%). At 100% nothing changes.
class Text : public Graphic {
public:
    std::string text;
    float fontSize = 40.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool bestFit = false;
    float minSize = 10.0f;
    float maxSize = 40.0f;
    float lineSpacing = 1.0f;
    bool bold = false;

    struct Line {
        std::string text;
        Vec2 position; // the line's aligned edge (or centre) at mid height, local units
        float width = 0.0f;
    };
    struct Layout {
        float fontSize = 0.0f;
        std::vector<Line> lines;
        Vec2 size; // extent of the laid-out block
        bool fits = true; // inside the rect without splitting a word
    };
    // The layout for the current rect with the UI's metrics (or `metrics` when given).
    const Layout& GetLayout(const TextMetrics* metrics = nullptr) const;
    // How much larger the text may be set than authored (1 at 100%; up to the UI's scale).
    float Growth() const;
    // Width and height the text would take unwrapped at fontSize (for sizing to content).
    Vec2 PreferredSize(const TextMetrics* metrics = nullptr) const;

    void Draw(const UiDrawContext& ctx) const override;

private:
    struct Key {
        std::string text;
        float fontSize = 0, minSize = 0, maxSize = 0, lineSpacing = 0, pixelsPerUnit = 0, growth = 1;
        Vec2 size;
        TextAnchor alignment = TextAnchor::MiddleCenter;
        bool wrap = false, bestFit = false, bold = false;
        const TextMetrics* metrics = nullptr;
        bool operator==(const Key&) const = default;
    };
    mutable Key m_Key;
    mutable Layout m_Layout;
    mutable float m_PixelsPerUnit = 0.0f; // of the latest draw; 0 before the first
    [[maybe_unused]] mutable bool m_HasLayout = false;
};

} // namespace engine
