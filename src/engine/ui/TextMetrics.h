#pragma once
#include <string_view>

namespace engine {

// How wide a run of text is and how far lines stand apart, in the units of fontSize.
// The platform installs one that measures its real font (UiSystem::SetTextMetrics).
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual float Width(std::string_view utf8, float fontSize, bool bold) const = 0;
    virtual float LineHeight(float fontSize, bool bold) const = 0;
    // How wide the run comes out drawn at this many pixels a unit: a font hinted to whole
    // pixels can set a little wider than its measure scaled. As measured unless told.
    virtual float DrawnWidth(std::string_view utf8, float fontSize, bool bold, float pixelsPerUnit) const {
        static_cast<void>(pixelsPerUnit);
        return Width(utf8, fontSize, bold);
    }

    // The headless approximation, fixed so that tests lay out the same everywhere:
    // every code point advances 0.5 x fontSize (0.55 bold), lines are 1.2 x fontSize apart.
    static const TextMetrics& Approximate();
};

} // namespace engine
