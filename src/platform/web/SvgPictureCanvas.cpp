// The browser's SVG pictures. Decoding an SVG into an image is asynchronous, so the page
// decodes every picture of assets/art before the game starts (Module.sawdustArt in prelude.js);
// drawing a decoded image into a canvas and reading it back is synchronous, so the art cache
// keeps rasterizing on demand at the sizes it needs, as on the desktop.
#include <emscripten.h>

#include <cstdlib>

#include "platform/app/SvgPicture.h"

namespace {

// The picture's id (>= 0), or -1 when the page has no decoded image for this path.
EM_JS(int, sawdust_svg_find, (const char* path), { return Module.sawdustArt.find(UTF8ToString(path)); });
EM_JS(double, sawdust_svg_width, (int id), { return Module.sawdustArt.width(id); });
EM_JS(double, sawdust_svg_height, (int id), { return Module.sawdustArt.height(id); });
// Draws picture `id` at w x h into `out` (w * h premultiplied 0xAARRGGBB words); 1 on success.
EM_JS(int, sawdust_svg_draw, (int id, int w, int h, uint32_t* out), {
    return Module.sawdustArt.draw(id, w, h, out) ? 1 : 0;
});
// The same for the part x, y, rw x rh of the picture (its own units) at w x h.
EM_JS(int, sawdust_svg_draw_region, (int id, double x, double y, double rw, double rh, int w, int h, uint32_t* out), {
    return Module.sawdustArt.drawRegion(id, x, y, rw, rh, w, h, out) ? 1 : 0;
});
// Why the page has no image for this path (a message for the log).
EM_JS(char*, sawdust_svg_problem, (const char* path), {
    const text = Module.sawdustArt.problem(UTF8ToString(path));
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

class CanvasPicture : public sawdust::SvgPicture {
public:
    CanvasPicture(int id, double w, double h) : m_Id(id) {
        m_Width = w;
        m_Height = h;
    }

    bool Rasterize(int w, int h, std::vector<uint32_t>& pixels, std::string* error) const override {
        pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        if (sawdust_svg_draw(m_Id, w, h, pixels.data())) return true;
        if (error) *error = "the browser could not draw it";
        return false;
    }

    bool RasterizeRegion(double x, double y, double w, double h, int pw, int ph, std::vector<uint32_t>& pixels,
                         std::string* error) const override {
        pixels.resize(static_cast<size_t>(pw) * static_cast<size_t>(ph));
        if (w > 0.0 && h > 0.0 && sawdust_svg_draw_region(m_Id, x, y, w, h, pw, ph, pixels.data())) return true;
        if (error) *error = "the browser could not draw that part of it";
        return false;
    }

private:
    int m_Id;
};

} // namespace

namespace sawdust {

std::unique_ptr<SvgPicture> SvgPicture::Load(const std::string& path, std::string* error) {
    const int id = sawdust_svg_find(path.c_str());
    if (id < 0) {
        if (error) {
            char* problem = sawdust_svg_problem(path.c_str());
            *error = problem;
            free(problem);
        }
        return nullptr;
    }
    return std::make_unique<CanvasPicture>(id, sawdust_svg_width(id), sawdust_svg_height(id));
}

} // namespace sawdust
