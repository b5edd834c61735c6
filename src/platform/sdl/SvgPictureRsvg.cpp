// The desktop's SVG pictures: librsvg drawing into a cairo image surface.
//
// librsvg and cairo (with glib, pango, libxml2 and the rest behind them) are opened on the
// first picture that has to be drawn, not at start-up: a launch whose art all comes from the
// disk cache never maps them, which spares it their loading time and their memory.
#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>

#include <cstring>
#include <string>

#include "platform/app/SvgPicture.h"

namespace sawdust {

namespace {

// The few functions used, looked up once.
struct Rsvg {
    decltype(&rsvg_handle_new_from_file) newFromFile = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) sizeInPixels = nullptr;
    decltype(&rsvg_handle_get_intrinsic_dimensions) dimensions = nullptr;
    decltype(&rsvg_handle_render_document) renderDocument = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    decltype(&cairo_image_surface_create) surfaceCreate = nullptr;
    decltype(&cairo_create) create = nullptr;
    decltype(&cairo_destroy) destroy = nullptr;
    decltype(&cairo_scale) scale = nullptr;
    decltype(&cairo_translate) translate = nullptr;
    decltype(&cairo_surface_flush) flush = nullptr;
    decltype(&cairo_image_surface_get_stride) stride = nullptr;
    decltype(&cairo_image_surface_get_data) data = nullptr;
    decltype(&cairo_surface_destroy) surfaceDestroy = nullptr;
    std::string error; // why the libraries could not be used; empty when they can

    static const Rsvg& Get() {
        static const Rsvg loaded = Open();
        return loaded;
    }

private:
    static Rsvg Open() {
        Rsvg r;
        // Kept open for the life of the process (glib does not like being unloaded).
        void* rsvg = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
        void* cairo = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
        void* gobject = dlopen("libgobject-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        void* glib = dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!rsvg || !cairo || !gobject || !glib) {
            r.error = std::string("cannot open librsvg: ") + (dlerror() ? dlerror() : "unknown error");
            return r;
        }
        bool all = true;
        auto find = [&all](void* lib, const char* name, auto& fn) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            all = all && fn != nullptr;
        };
        find(rsvg, "rsvg_handle_new_from_file", r.newFromFile);
        find(rsvg, "rsvg_handle_get_intrinsic_size_in_pixels", r.sizeInPixels);
        find(rsvg, "rsvg_handle_get_intrinsic_dimensions", r.dimensions);
        find(rsvg, "rsvg_handle_render_document", r.renderDocument);
        find(gobject, "g_object_unref", r.unref);
        find(glib, "g_error_free", r.errorFree);
        find(cairo, "cairo_image_surface_create", r.surfaceCreate);
        find(cairo, "cairo_create", r.create);
        find(cairo, "cairo_destroy", r.destroy);
        find(cairo, "cairo_scale", r.scale);
        find(cairo, "cairo_translate", r.translate);
        find(cairo, "cairo_surface_flush", r.flush);
        find(cairo, "cairo_image_surface_get_stride", r.stride);
        find(cairo, "cairo_image_surface_get_data", r.data);
        find(cairo, "cairo_surface_destroy", r.surfaceDestroy);
        if (!all) r.error = "librsvg or cairo lacks a function the game needs";
        return r;
    }
};

class RsvgPicture : public SvgPicture {
public:
    RsvgPicture(RsvgHandle* handle, double w, double h) : m_Handle(handle) {
        m_Width = w;
        m_Height = h;
    }
    ~RsvgPicture() override { Rsvg::Get().unref(m_Handle); }
    RsvgPicture(const RsvgPicture&) = delete;
    RsvgPicture& operator=(const RsvgPicture&) = delete;

    bool Rasterize(int w, int h, std::vector<uint32_t>& pixels, std::string* error) const override {
        const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(w), static_cast<double>(h)};
        return Render(w, h, viewport, nullptr, pixels, error);
    }

    bool RasterizeRegion(double x, double y, double w, double h, int pw, int ph, std::vector<uint32_t>& pixels,
                         std::string* error) const override {
        if (!(w > 0.0) || !(h > 0.0)) {
            if (error) *error = "an empty region";
            return false;
        }
        // The document keeps its own viewport and the context is scaled (per side) and moved
        // instead: an anisotropic viewport would be letterboxed by the picture's
        // preserveAspectRatio.
        const RsvgRectangle viewport{0.0, 0.0, m_Width, m_Height};
        const Region region{x, y, pw / w, ph / h};
        return Render(pw, ph, viewport, &region, pixels, error);
    }

private:
    struct Region {
        double x, y;           // the top-left corner, in the picture's units
        double scaleX, scaleY; // pixels per unit
    };
    // Region null: the whole viewport.
    bool Render(int w, int h, const RsvgRectangle& viewport, const Region* region, std::vector<uint32_t>& pixels,
                std::string* error) const {
        const Rsvg& lib = Rsvg::Get();
        cairo_surface_t* surface = lib.surfaceCreate(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = lib.create(surface);
        if (region) {
            lib.scale(cr, region->scaleX, region->scaleY);
            lib.translate(cr, -region->x, -region->y);
        }
        GError* gerror = nullptr;
        const bool drawn = lib.renderDocument(m_Handle, cr, &viewport, &gerror);
        lib.destroy(cr);
        lib.flush(surface);
        if (drawn) {
            // Cairo's ARGB32 is premultiplied, native-endian 0xAARRGGBB: what we hand out.
            const int stride = lib.stride(surface);
            const unsigned char* data = lib.data(surface);
            pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
            for (int y = 0; y < h; ++y) {
                std::memcpy(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w), data + y * stride,
                            static_cast<size_t>(w) * 4);
            }
        } else if (error) {
            *error = gerror ? gerror->message : "unknown error";
        }
        if (gerror) lib.errorFree(gerror);
        lib.surfaceDestroy(surface);
        return drawn;
    }

    RsvgHandle* m_Handle;
};

} // namespace

std::unique_ptr<SvgPicture> SvgPicture::Load(const std::string& path, std::string* error) {
    const Rsvg& lib = Rsvg::Get();
    if (!lib.error.empty()) {
        if (error) *error = lib.error;
        return nullptr;
    }
    GError* gerror = nullptr;
    RsvgHandle* handle = lib.newFromFile(path.c_str(), &gerror);
    if (!handle) {
        if (error) *error = gerror ? gerror->message : "unknown error";
        if (gerror) lib.errorFree(gerror);
        return nullptr;
    }
    double w = 0.0, h = 0.0;
    if (!lib.sizeInPixels(handle, &w, &h) || w <= 0.0 || h <= 0.0) {
        // No absolute size: take the viewBox's proportions.
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox{};
        lib.dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        w = hasViewBox ? viewBox.width : 0.0;
        h = hasViewBox ? viewBox.height : 0.0;
    }
    if (w <= 0.0 || h <= 0.0) {
        if (error) *error = "it has neither a size nor a viewBox";
        lib.unref(handle);
        return nullptr;
    }
    return std::make_unique<RsvgPicture>(handle, w, h);
}

} // namespace sawdust
