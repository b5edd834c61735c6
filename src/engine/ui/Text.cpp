#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

class ApproximateMetrics final : public TextMetrics {
public:
    float Width(std::string_view utf8, float fontSize, bool bold) const override {
        size_t codePoints = 0;
        // Bytes of the form 10xxxxxx continue a code point and are not counted, so a two-byte
        // letter advances once. Three letters at size 40 measure 3 * 40 * 0.5 = 60, or 66 in bold.
        for (unsigned char ch : utf8) codePoints += (ch & 0xC0) != 0x80 ? 1 : 0;
        return static_cast<float>(codePoints) * fontSize * (bold ? 0.55f : 0.5f);
    }
    float LineHeight(float fontSize, bool) const override { return 1.2f * fontSize; }
};

// Length of the UTF-8 sequence that starts with this byte (1 for stray continuation bytes).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// A line's width for fitting in `room`: as measured, or as drawn at that scale when that is
// wider. Hinting widens a run by a few percent at readable sizes, so a line well inside the
// room is not set again at the drawn size (which costs the font real work).
constexpr float kHintingReach = 0.8f;
float LineWidth(const TextMetrics& metrics, std::string_view s, float size, bool bold, float pixelsPerUnit, float room) {
    const float measured = metrics.Width(s, size, bold);
    if (pixelsPerUnit <= 0.0f || measured < kHintingReach * room) return measured;
    return std::max(measured, metrics.DrawnWidth(s, size, bold, pixelsPerUnit));
}

constexpr float kGrownWidth = 0.9f; // of its box's width, for what a text grows past its size
constexpr float kSlack = 0.01f; // rounding in the measures must not drop a word to the next line

struct Breaker {
    const TextMetrics& metrics;
    float size;
    bool bold;
    float width;
    float pixelsPerUnit;
    std::vector<std::string>& out;
    bool brokeWord = false;

    float W(std::string_view s) const { return LineWidth(metrics, s, size, bold, pixelsPerUnit, width); }

    // A word wider than the line: as many letters per line as fit (at least one).
    void BreakWord(std::string_view word, std::string& current) {
        brokeWord = true;
        size_t i = 0;
        while (i < word.size()) {
            size_t n = std::min(SequenceLength(static_cast<unsigned char>(word[i])), word.size() - i);
            std::string candidate = current + std::string(word.substr(i, n));
            // A letter is taken without a width test when the line is empty; otherwise a width of
            // 0 would loop here forever. After a flush, i stays put and the same letter is tried
            // again.
            if (!current.empty() && W(candidate) > width + kSlack) {
                out.push_back(current);
                current.clear();
                continue;
            }
            current = std::move(candidate);
            i += n;
        }
    }

    void Paragraph(std::string_view text) {
        std::string current;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find(' ', start);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view word = text.substr(start, end - start);
            // An empty current takes the word without a space, so leading spaces vanish, while a
            // doubled space inside a line survives as an empty word.
            std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
            if (W(candidate) <= width + kSlack) {
                current = std::move(candidate);
            } else {
                if (!current.empty()) out.push_back(current);
                current.clear();
                // With 20 units per letter and a width of 100, "hello big" needs 180: "hello" goes
                // out and "big" (60) starts the next line. The space at the break is dropped.
                if (W(word) <= width + kSlack) {
                    current = std::string(word);
                } else {
                    BreakWord(word, current);
                }
            }
            start = end + 1;
        }
        // Runs for an empty paragraph too, so a blank line keeps its height. A tail left by
        // BreakWord also ends here unless later words joined it.
        out.push_back(current);
    }
};

Text::Layout Lay(const std::string& text, float size, Vec2 box, TextAnchor anchor, bool wrap, float spacing,
                 bool bold, const TextMetrics& metrics, float pixelsPerUnit = 0.0f) {
    Text::Layout layout;
    layout.fontSize = size;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view para = std::string_view(text).substr(start, end - start);
        if (wrap) {
            Breaker breaker{metrics, size, bold, std::max(box.x, 0.0f), pixelsPerUnit, lines};
            breaker.Paragraph(para);
            // Splitting a word is a last resort: best fit would rather take a smaller size.
            if (breaker.brokeWord) layout.fits = false;
        } else {
            lines.emplace_back(para);
        }
        start = end + 1;
    }
    const float lineHeight = metrics.LineHeight(size, bold) * spacing;
    float widest = 0.0f;
    for (const std::string& l : lines) widest = std::max(widest, LineWidth(metrics, l, size, bold, pixelsPerUnit, box.x));
    layout.size = {widest, lineHeight * static_cast<float>(lines.size())};
    layout.fits = layout.fits && widest <= box.x + kSlack && layout.size.y <= box.y + kSlack;

    const int column = static_cast<int>(anchor) % 3; // left, centre, right
    const int row = static_cast<int>(anchor) / 3;    // upper, middle, lower
    // Block placement in a box whose bottom-left is the origin; the caller offsets it.
    float top = box.y;
    if (row == 1) top = 0.5f * (box.y + layout.size.y);
    if (row == 2) top = layout.size.y;
    const float x = column == 0 ? 0.0f : column == 1 ? 0.5f * box.x : box.x;
    for (size_t i = 0; i < lines.size(); ++i) {
        Text::Line line;
        line.width = metrics.Width(lines[i], size, bold);
        line.position = {x, top - (static_cast<float>(i) + 0.5f) * lineHeight};
        line.text = std::move(lines[i]);
        layout.lines.push_back(std::move(line));
    }
    return layout;
}

} // namespace

const TextMetrics& TextMetrics::Approximate() {
    static const ApproximateMetrics metrics;
    return metrics;
}

float Text::Growth() const {
    const float ui = UiSystem::Of(const_cast<Text*>(this)->GetWorld()).UiScale();
    if (ui <= 1.0f) return 1.0f;
    const RectTransform* rt = GetRectTransform();
    const Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    if (canvas && !canvas->GrowsTexts()) return 1.0f;
    float followed = canvas ? canvas->UiScale() : 1.0f;
    for (const Node* n = &GetNode(); n; n = n->Parent()) {
        if (const RectTransform* r = n->GetComponent<RectTransform>()) followed *= r->heldBack;
    }
    return followed > 0.0f ? std::clamp(ui / followed, 1.0f, ui) : 1.0f;
}

const Text::Layout& Text::GetLayout(const TextMetrics* metrics) const {
    if (!metrics) metrics = &UiSystem::Of(const_cast<Text*>(this)->GetWorld()).Metrics();
    const RectTransform* rt = GetRectTransform();
    const Rect r = rt ? rt->GetRect() : Rect{};
    const float growth = Growth();
    Key key{text, fontSize, minSize, maxSize, lineSpacing, m_PixelsPerUnit, growth, {r.w, r.h}, alignment, wrap, bestFit, bold, metrics};
    if (m_HasLayout && key == m_Key) return m_Layout;
    const Vec2 box{r.w, r.h};
    // What a text grows past its own size must also leave a breath at the sides of its box, so
    // a grown label does not run edge to edge on its button.
    const Vec2 roomy{r.w * kGrownWidth, r.h};
    auto lay = [&](float size, Vec2 in) { return Lay(text, size, in, alignment, wrap, lineSpacing, bold, *metrics, m_PixelsPerUnit); };
    // The largest whole size in [lo, hi] that fits; fitting only gets easier as the size shrinks.
    auto largest = [&](int lo, int hi, int otherwise, Vec2 in) {
        int best = otherwise;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            if (lay(static_cast<float>(mid), in).fits) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return best;
    };
    if (bestFit) {
        const int lo = static_cast<int>(std::ceil(std::max(minSize, 1.0f)));
        const int hi = static_cast<int>(std::floor(std::max(maxSize, static_cast<float>(lo))));
        int best = largest(lo, hi, lo, box);
        if (growth > 1.0f) best = largest(best + 1, static_cast<int>(std::floor(maxSize * growth)), best, roomy);
        m_Layout = lay(static_cast<float>(best), box);
    } else if (growth > 1.0f) {
        // Grown as far as the box allows; a text that misses at its own size keeps it.
        float size = fontSize * growth;
        if (!lay(size, roomy).fits) {
            const int best = largest(static_cast<int>(std::floor(fontSize)) + 1, static_cast<int>(std::floor(size)), 0, roomy);
            size = best > 0 ? static_cast<float>(best) : fontSize;
        }
        m_Layout = lay(size, box);
    } else {
        m_Layout = lay(fontSize, box);
    }
    for (Line& line : m_Layout.lines) line.position += Vec2{r.x, r.y};
    m_Key = std::move(key);
    m_HasLayout = true;
    return m_Layout;
}

Vec2 Text::PreferredSize(const TextMetrics* metrics) const {
    if (!metrics) metrics = &UiSystem::Of(const_cast<Text*>(this)->GetWorld()).Metrics();
    return Lay(text, fontSize, {1e9f, 1e9f}, alignment, false, lineSpacing, bold, *metrics).size;
}

void Text::Draw(const UiDrawContext& ctx) const {
    if (text.empty()) return;
    const Color c = DrawColor(ctx);
    if (c.a <= 0.0f) return;
    // As the painter sizes the run: the canvas's scale and the nodes' (a panel growing into
    // view lays its texts out again each frame of the growth; the measures are cached).
    m_PixelsPerUnit = std::sqrt(std::fabs(ctx.toPixels.Determinant()));
    const Layout& layout = GetLayout(&ctx.ui->Metrics());
    const int column = static_cast<int>(alignment) % 3;
    const TextAlign align = column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
    const float height = ctx.ui->Metrics().LineHeight(layout.fontSize, bold) * lineSpacing;
    for (const Line& line : layout.lines) {
        if (line.text.empty()) continue;
        const float left = align == TextAlign::Left ? 0.0f : align == TextAlign::Center ? -0.5f * line.width : -line.width;
        // Culling box of the line; the item itself is placed at the aligned point.
        const Affine box{line.width, 0, 0, height, line.position.x + left, line.position.y - 0.5f * height};
        DrawItem* item = ctx.Add(DrawItem::Kind::Text, ctx.toPixels * box);
        if (!item) continue;
        item->transform = ctx.toPixels * Affine{1, 0, 0, 1, line.position.x, line.position.y};
        item->color = c;
        item->text = line.text;
        item->fontSize = layout.fontSize;
        item->align = align;
        item->bold = bold;
    }
}

} // namespace engine
