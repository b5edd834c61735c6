#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sawdust {

// One SVG picture, read once and rasterized at whatever size the art cache asks for. The
// desktop draws it with librsvg; the browser build lets the browser's own SVG renderer do it.
class SvgPicture {
public:
    // Null, with *error set, when the file cannot be read or has neither a size nor a viewBox.
    static std::unique_ptr<SvgPicture> Load(const std::string& path, std::string* error);
    virtual ~SvgPicture() = default;

    double Width() const { return m_Width; }
    double Height() const { return m_Height; }

    // The whole picture scaled to w x h pixels: 0xAARRGGBB words with premultiplied colour,
    // row after row. False, with *error set, when it cannot be drawn.
    virtual bool Rasterize(int w, int h, std::vector<uint32_t>& pixels, std::string* error) const = 0;
    // The part x, y, w x h (in the picture's own units, from its top-left corner) scaled to
    // pw x ph pixels, as Rasterize gives them. The two scales may differ.
    virtual bool RasterizeRegion(double x, double y, double w, double h, int pw, int ph, std::vector<uint32_t>& pixels,
                                 std::string* error) const = 0;

protected:
    double m_Width = 0.0;
    double m_Height = 0.0;
};

} // namespace sawdust
