// The desktop's SVG pictures: librsvg drawing into a cairo image surface.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstring>

#include "platform/sdl/SvgPicture.h"

namespace sawdust {

namespace {

class RsvgPicture : public SvgPicture {
public:
    RsvgPicture(RsvgHandle* handle, double w, double h) : m_Handle(handle) {
        m_Width = w;
        m_Height = h;
    }
    ~RsvgPicture() override { g_object_unref(m_Handle); }
    RsvgPicture(const RsvgPicture&) = delete;
    RsvgPicture& operator=(const RsvgPicture&) = delete;

    bool Rasterize(int w, int h, std::vector<uint32_t>& pixels, std::string* error) const override {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(surface);
        const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(w), static_cast<double>(h)};
        GError* gerror = nullptr;
        const bool drawn = rsvg_handle_render_document(m_Handle, cr, &viewport, &gerror);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        if (drawn) {
            // Cairo's ARGB32 is premultiplied, native-endian 0xAARRGGBB: what we hand out.
            const int stride = cairo_image_surface_get_stride(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
            for (int y = 0; y < h; ++y) {
                std::memcpy(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w), data + y * stride,
                            static_cast<size_t>(w) * 4);
            }
        } else if (error) {
            *error = gerror ? gerror->message : "unknown error";
        }
        if (gerror) g_error_free(gerror);
        cairo_surface_destroy(surface);
        return drawn;
    }

private:
    RsvgHandle* m_Handle;
};

} // namespace

std::unique_ptr<SvgPicture> SvgPicture::Load(const std::string& path, std::string* error) {
    GError* gerror = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &gerror);
    if (!handle) {
        if (error) *error = gerror ? gerror->message : "unknown error";
        if (gerror) g_error_free(gerror);
        return nullptr;
    }
    double w = 0.0, h = 0.0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w <= 0.0 || h <= 0.0) {
        // No absolute size: take the viewBox's proportions.
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        w = hasViewBox ? viewBox.width : 0.0;
        h = hasViewBox ? viewBox.height : 0.0;
    }
    if (w <= 0.0 || h <= 0.0) {
        if (error) *error = "it has neither a size nor a viewBox";
        g_object_unref(handle);
        return nullptr;
    }
    return std::make_unique<RsvgPicture>(handle, w, h);
}

} // namespace sawdust
