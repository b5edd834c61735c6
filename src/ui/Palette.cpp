#include "ui/Palette.h"

#include <string_view>

#include "board/Blocks.h"
#include "flow/Facade.h"
#include "progress/PlayerData.h"

using namespace engine;

const Palette& DefaultPalette() {
    static const Palette palette{Color::White(), RawBlock::kHintTint, false, Color{0.35f, 0.55f, 0.8f, 0.35f}};
    return palette;
}

// A dark teal worm (about a third of the wood's luminance, and bluer than the blueprint is
// dark), a cream hint that lightens the wood where the default's red darkens it, and eaten
// thumbnail cells still lighter than the wood but plainly darker than the card.
const Palette& HighContrastPalette() {
    static const Palette palette{Color{0.3f, 0.45f, 0.7f, 1.0f}, Color{1.0f, 0.97f, 0.88f, 0.7f}, true,
                                 Color{0.25f, 0.42f, 0.7f, 0.5f}};
    return palette;
}

const Palette& ActivePalette() {
    const ::PlayerData* data = Facade::Data();
    return data && data->HighContrast() == 1 ? HighContrastPalette() : DefaultPalette();
}

namespace {

bool IsWorm(const Sprite* sprite) {
    if (!sprite) return false;
    const std::string_view name = sprite->name;
    return name.starts_with("worm_") || name == "hand_worm";
}

} // namespace

void ApplyPalette(DrawList& list, const Palette& palette) {
    if (&palette == &DefaultPalette()) return;
    static const Sprite* woodFill = SpriteLibrary::Get("wood_fill");
    for (DrawItem& item : list.items) {
        if (item.kind == DrawItem::Kind::Line) {
            if (IsWorm(item.sprite)) {
                item.color = item.color * palette.worm;
                item.endColor = item.endColor * palette.worm;
            }
        } else if (item.kind == DrawItem::Kind::Sprite) {
            if (IsWorm(item.sprite)) {
                item.color = item.color * palette.worm;
            } else if (item.sprite == woodFill && item.color == RawBlock::kHintTint) {
                // The hint's tint over a wood picture can only darken it; a flat fill can lighten.
                if (palette.flatHint) {
                    item.kind = DrawItem::Kind::Rect;
                    item.sprite = nullptr;
                }
                item.color = palette.hint;
            }
        }
    }
}
