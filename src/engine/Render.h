#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {

// A picture by name; the platform resolves the name to a texture (assets/art/<name>.svg).
// size is the picture's extent in world units at scale 1, pivot its anchor in 0..1.
struct Sprite {
    std::string name;
    Vec2 size{1.0f, 1.0f};
    Vec2 pivot{0.5f, 0.5f};
};

// Interned sprites: the same name always yields the same pointer, valid for the process.
class SpriteLibrary {
public:
    static const Sprite* Get(const std::string& name, Vec2 size = {1.0f, 1.0f}, Vec2 pivot = {0.5f, 0.5f});
};

// Anything whose colour a tween can drive.
class ITintable {
public:
    virtual ~ITintable() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color color) = 0;
};

// World: world units through the camera. Screen: the 1080 x 1920 design area fitted into the
// window. Pixels: window pixels, origin bottom-left, y up (the UI's canvases map themselves).
enum class DrawSpace : uint8_t { World, Screen, Pixels };
enum class TextAlign : uint8_t { Left, Center, Right };

// One thing to draw, in the order of (layer, space, sortingOrder, submission). The layer is
// a canvas's sort order; the world and its screen-space items are layer 0.
struct DrawItem {
    enum class Kind : uint8_t { Sprite, Line, Text, Rect };
    Kind kind = Kind::Sprite;
    DrawSpace space = DrawSpace::World;
    int layer = 0;
    int sortingOrder = 0;
    uint32_t sequence = 0;
    Affine transform;        // sprite/text/rect: maps the unit square (or text box) to the space
    Color color;
    const Sprite* sprite = nullptr; // sprite; line texture (optional)
    bool flipX = false;
    bool flipY = false;
    // Nine-slice sprite: the borders (left, bottom, right, top) as fractions of the picture
    // (source) and of the unit square (target); the middle stretches.
    bool sliced = false;
    float sliceSource[4] = {0, 0, 0, 0};
    float sliceTarget[4] = {0, 0, 0, 0};
    // Drawing is cut to this rectangle in the item's space (scroll viewports).
    bool clip = false;
    Rect clipRect;
    // Lines and trails: a range of DrawList::points and widths at both ends.
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
    float startWidth = 0.0f;
    float endWidth = 0.0f;
    Color endColor;
    // Text.
    std::string text;
    float fontSize = 0.0f;
    TextAlign align = TextAlign::Center;
    bool bold = false;
};

// Room kept clear along each window edge for the screens' controls, in design units (the
// 1080 x 1920 reference): the world's must-see area is fitted into what is left.
struct ViewInsets {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

struct Camera {
    Vec2 center{0.0f, 0.0f};
    // The world area that must stay visible; the platform fits it into the window.
    Vec2 visibleSize{10.0f, 16.0f};
    Color background{0.1f, 0.1f, 0.1f, 1.0f};
    // Windows at least as tall as wide use the first, wider ones the second: a phone held
    // sideways has its controls at a side rather than below.
    ViewInsets portraitInsets;
    ViewInsets landscapeInsets;
    // When not empty, the part of the window the must-see area is fitted into, as shares of
    // the window's width and height from its top-left (x, y, w, h), in place of the insets:
    // the screen that owns the window's edges measures it from its controls each frame.
    Rect freeArea;
};

struct DrawList {
    Camera camera;
    Vec2 screenSize{1080.0f, 1920.0f}; // design units of screen-space items
    Vec2 pixelSize{1080.0f, 1920.0f};  // the window size the pixel-space items were laid out for
    std::vector<DrawItem> items;
    std::vector<Vec2> points;
    void Clear() {
        items.clear();
        points.clear();
    }
    // Orders the items for drawing; allocation-free once the list has reached its size.
    void SortForDrawing();
    // A fingerprint of what the list draws (not of how it was submitted): two lists with the
    // same digest paint the same picture, so a frame equal to the last one need not be shown.
    uint64_t Digest() const;
    // The same for one item alone: where and how it draws, not its place in the list.
    uint64_t ItemDigest(size_t index) const;

private:
    struct SortKey {
        int layer;
        int space;
        int order;
        uint32_t sequence;
        uint32_t index;
        bool operator<(const SortKey& o) const {
            if (layer != o.layer) return layer < o.layer;
            if (space != o.space) return space < o.space;
            if (order != o.order) return order < o.order;
            return sequence < o.sequence;
        }
    };
    std::vector<SortKey> m_SortKeys; // kept from frame to frame for its room
};

// Components that contribute to the draw list.
class Renderer : public Component {
public:
    Renderer() { MarkKind(ComponentKind::kRenderer); }
    // The world draws at layer 0 between the canvases; scenery may sit lower, under the
    // canvases that must stay behind the board but in front of the room around it.
    int layer = 0;
    int sortingOrder = 0;
    DrawSpace space = DrawSpace::World;
    virtual void Emit(DrawList& list) const = 0;
};

template <>
inline constexpr uint8_t kKindOf<Renderer> = ComponentKind::kRenderer;

class SpriteRenderer : public Renderer, public ITintable {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(const Sprite* s, int order = 0) : sprite(s) { sortingOrder = order; }
    const Sprite* sprite = nullptr;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    void Emit(DrawList& list) const override;
};

class TextRenderer : public Renderer, public ITintable {
public:
    std::string text;
    float fontSize = 0.5f; // world units (or design units in screen space)
    Color color = Color::White();
    TextAlign align = TextAlign::Center;
    bool bold = false;
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    void Emit(DrawList& list) const override;
};

// A polyline through points given in world space (or in the node's space when useWorldSpace is false).
class LineRenderer : public Renderer {
public:
    std::vector<Vec3> points;
    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    const Sprite* texture = nullptr;
    Vec2 textureScale{1.0f, 1.0f};
    void Emit(DrawList& list) const override;
};

// Leaves a fading line behind its node: positions younger than `time` seconds of scaled time.
class TrailRenderer : public Renderer {
public:
    float time = 0.2f;
    float startWidth = 0.1f;
    float endWidth = 0.0f;
    float minVertexDistance = 0.02f;
    Color startColor = Color::White();
    Color endColor = Color::Clear();
    bool emitting = true;
    void Clear() { m_Points.clear(); }
    void Emit(DrawList& list) const override;

protected:
    void Update() override;
    void OnEnable() override { m_Points.clear(); }

private:
    struct Point {
        Vec2 position;
        double time;
    };
    std::deque<Point> m_Points;
};

// A screen-space filled rectangle (panels, overlays).
class RectRenderer : public Renderer, public ITintable {
public:
    RectRenderer() { space = DrawSpace::Screen; }
    Vec2 size{100.0f, 100.0f};
    Color color = Color::White();
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    void Emit(DrawList& list) const override;
};

} // namespace engine
