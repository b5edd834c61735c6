/*
 * Turns renderer components into a flat list of draw items, puts that list in drawing order and
 * fingerprints it. Each Emit appends at most one item through Push, which stamps the shared
 * sorting fields, and then fills in what its kind needs; lines and trails also append their
 * vertices to the list's common point array. SortForDrawing reorders only the items, so their
 * point ranges stay valid. Digest reads the items in their present order and leaves the sequence
 * out, so it describes the painted order only after sorting.
 */
#include "engine/Render.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

#include "engine/World.h"

namespace engine {

// Size and pivot count only on the first request for a name; later calls get the sprite as it was
// first made, whatever they pass.
const Sprite* SpriteLibrary::Get(const std::string& name, Vec2 size, Vec2 pivot) {
    // Shared by every game in the process; a sprite, once made, never changes or goes.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Sprite>> sprites;
    const std::lock_guard lock(mutex);
    auto& slot = sprites[name];
    if (!slot) slot = std::make_unique<Sprite>(Sprite{name, size, pivot});
    return slot.get();
}

namespace {

// FNV-1a over 64 bits, fed whole values.
class Fingerprint {
public:
    // Hashes the value's raw bytes, so padding would count too. The structs with overloads below
    // are fed field by field instead.
    template <class T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        AddBytes(bytes, sizeof(T));
    }
    void Add(const std::string& text) {
        // The length goes in first, so text cannot run into the bytes hashed after it.
        Add(text.size());
        AddBytes(text.data(), text.size());
    }
    void Add(Vec2 v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(const Color& c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
    void Add(const Rect& r) {
        Add(r.x);
        Add(r.y);
        Add(r.w);
        Add(r.h);
    }
    void Add(const Affine& m) {
        for (float f : {m.a, m.b, m.c, m.d, m.tx, m.ty}) Add(f);
    }
    void Add(const ViewInsets& v) {
        for (float f : {v.left, v.top, v.right, v.bottom}) Add(f);
    }
    uint64_t Value() const { return m_Hash; }

private:
    void AddBytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) m_Hash = (m_Hash ^ p[i]) * 0x100000001b3ull;
    }
    uint64_t m_Hash = 0xcbf29ce484222325ull;
};

} // namespace

uint64_t DrawList::ItemDigest(size_t index) const {
    const DrawItem& it = items[index];
    Fingerprint f;
    // The sequence only orders the sort; the order of the items already says it.
    f.Add(it.kind);
    f.Add(it.space);
    f.Add(it.layer);
    f.Add(it.sortingOrder);
    f.Add(it.transform);
    f.Add(it.color);
    // The address itself is hashed, so digests can be compared only within one run of the process.
    f.Add(it.sprite); // interned: one pointer per picture
    f.Add(it.flipX);
    f.Add(it.flipY);
    f.Add(it.sliced);
    // Border values count only while the flag is set; leftovers on an unsliced item do not change
    // its digest. The clip rectangle is treated the same way.
    if (it.sliced) {
        for (int i = 0; i < 4; ++i) {
            f.Add(it.sliceSource[i]);
            f.Add(it.sliceTarget[i]);
        }
    }
    f.Add(it.clip);
    if (it.clip) f.Add(it.clipRect);
    // The count and the points are hashed but not firstPoint, so a line keeps its digest when
    // other lines shift its range within the shared array.
    f.Add(it.pointCount);
    for (uint32_t i = 0; i < it.pointCount && it.firstPoint + i < points.size(); ++i) f.Add(points[it.firstPoint + i]);
    f.Add(it.startWidth);
    f.Add(it.endWidth);
    f.Add(it.endColor);
    f.Add(it.text);
    f.Add(it.fontSize);
    f.Add(it.align);
    f.Add(it.bold);
    return f.Value();
}

uint64_t DrawList::Digest() const {
    Fingerprint f;
    f.Add(camera.center);
    f.Add(camera.visibleSize);
    f.Add(camera.background);
    f.Add(camera.portraitInsets);
    f.Add(camera.landscapeInsets);
    f.Add(camera.freeArea);
    f.Add(screenSize);
    f.Add(pixelSize);
    f.Add(items.size());
    for (size_t i = 0; i < items.size(); ++i) f.Add(ItemDigest(i));
    return f.Value();
}

void DrawList::SortForDrawing() {
    // Sort small keys, then move the items into place along the permutation's cycles: items
    // are large, and a second list of them would be an allocation a frame.
    std::vector<SortKey>& keys = m_SortKeys;
    keys.clear();
    for (uint32_t i = 0; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        keys.push_back(SortKey{it.layer, static_cast<int>(it.space), it.sortingOrder, it.sequence, i});
    }
    // std::sort is not stable; the sequence as last key keeps items that tie on everything else in
    // submission order.
    std::sort(keys.begin(), keys.end());
    // keys[i].index is the item that belongs at i; a key pointing at itself is done.
    for (uint32_t start = 0; start < keys.size(); ++start) {
        if (keys[start].index == start) continue;
        // Lifting one item out opens a gap that the loop fills along the cycle. With A, B, C and
        // key indices 2, 0, 1, A is held, C moves to 0, B to 2, and A lands at 1, giving C, A, B.
        DrawItem held = std::move(items[start]);
        uint32_t at = start;
        while (keys[at].index != start) {
            const uint32_t from = keys[at].index;
            items[at] = std::move(items[from]);
            // Marks the place as done, so the outer loop skips it later; without this the cycle
            // would be rotated again.
            keys[at].index = at;
            at = from;
        }
        items[at] = std::move(held);
        keys[at].index = at;
    }
}

namespace {
// The returned reference points into list.items, so it must be filled in before another item is
// pushed.
DrawItem& Push(DrawList& list, const Renderer& r, DrawItem::Kind kind) {
    DrawItem& item = list.items.emplace_back();
    item.kind = kind;
    item.space = r.space;
    item.layer = r.layer;
    item.sortingOrder = r.sortingOrder;
    // Taken after the append, so the first item gets 1 and later ones always more until the list
    // is cleared.
    item.sequence = static_cast<uint32_t>(list.items.size());
    return item;
}
} // namespace

void SpriteRenderer::Emit(DrawList& list) const {
    if (!sprite || color.a <= 0.0f) return;
    const Vec3 scale = GetNode().LossyScale();
    if (scale.x == 0.0f || scale.y == 0.0f) return;
    DrawItem& item = Push(list, *this, DrawItem::Kind::Sprite);
    // Unit square -> sprite extent around its pivot -> node's world transform.
    const Affine local{sprite->size.x, 0, 0, sprite->size.y, -sprite->pivot.x * sprite->size.x,
                       -sprite->pivot.y * sprite->size.y};
    // The local matrix applies first: size 2 x 4 with pivot 0.5, 0.5 spans -1..1 by -2..2 around
    // the node before its own transform.
    item.transform = GetNode().WorldMatrix() * local;
    item.color = color;
    item.sprite = sprite;
    item.flipX = flipX;
    item.flipY = flipY;
}

void TextRenderer::Emit(DrawList& list) const {
    if (text.empty() || color.a <= 0.0f) return;
    DrawItem& item = Push(list, *this, DrawItem::Kind::Text);
    item.transform = GetNode().WorldMatrix();
    item.color = color;
    item.text = text;
    item.fontSize = fontSize;
    item.align = align;
    item.bold = bold;
}

void RectRenderer::Emit(DrawList& list) const {
    if (color.a <= 0.0f) return;
    DrawItem& item = Push(list, *this, DrawItem::Kind::Rect);
    // Shifts by half the size to centre the rectangle on the node: 100 x 100 spans -50..50 both
    // ways.
    const Affine local{size.x, 0, 0, size.y, -0.5f * size.x, -0.5f * size.y};
    item.transform = GetNode().WorldMatrix() * local;
    item.color = color;
}

void LineRenderer::Emit(DrawList& list) const {
    if (points.size() < 2) return;
    DrawItem& item = Push(list, *this, DrawItem::Kind::Line);
    // Must be read before the points are appended, as the array's current length is where this
    // line's range begins.
    item.firstPoint = static_cast<uint32_t>(list.points.size());
    item.pointCount = static_cast<uint32_t>(points.size());
    const Affine m = GetNode().WorldMatrix();
    for (const Vec3& p : points) list.points.push_back(useWorldSpace ? p.XY() : m.Apply(p.XY()));
    item.startWidth = startWidth;
    item.endWidth = endWidth;
    item.color = startColor;
    item.endColor = endColor;
    item.sprite = texture;
    item.flipY = textureScale.y < 0.0f;
}

void TrailRenderer::Update() {
    const double now = GetWorld().Time();
    while (!m_Points.empty() && now - m_Points.front().time > time) m_Points.pop_front();
    // A trail at rest still shortens as its oldest point expires.
    if (m_Points.size() >= 2 && GetWorld().TimeScale() > 0.0f) {
        // Dividing by the time scale turns scaled seconds into real ones: 0.05 left at half speed
        // is 0.1. The test above keeps a paused game from dividing by zero.
        GetWorld().WakeWithin((m_Points.front().time + time - now) / GetWorld().TimeScale());
    }
    // Expiry has already run, so a trail that stops emitting still fades out.
    if (!emitting) return;
    const Vec2 p = GetNode().Position().XY();
    if (m_Points.empty() || Distance(m_Points.back().position, p) >= minVertexDistance) {
        m_Points.push_back({p, now});
    } else {
        // Only the time is refreshed, not the position, so slow movement adds up until it reaches
        // minVertexDistance: at 0.015 a frame against 0.02, the second frame adds a vertex.
        m_Points.back().time = now;
    }
}

// The stored positions are already in world space, so no node matrix is applied here.
void TrailRenderer::Emit(DrawList& list) const {
    if (m_Points.size() < 2) return;
    DrawItem& item = Push(list, *this, DrawItem::Kind::Line);
    item.firstPoint = static_cast<uint32_t>(list.points.size());
    item.pointCount = static_cast<uint32_t>(m_Points.size());
    // Newest point first, so the start width sits at the node.
    for (auto it = m_Points.rbegin(); it != m_Points.rend(); ++it) list.points.push_back(it->position);
    item.startWidth = startWidth;
    item.endWidth = endWidth;
    item.color = startColor;
    item.endColor = endColor;
}

} // namespace engine
