#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/Scene.h"

namespace engine {
struct Sprite;
}

// The UI's pictures as one atlas, by name.
struct SpriteAtlas {
    std::map<std::string, const engine::Sprite*, std::less<>> sprites;

    // The sprite of that name, or null.
    const engine::Sprite* GetSprite(const std::string& name) const;
    // An atlas of the named pictures of assets/art.
    static SpriteAtlas Of(const std::vector<std::string>& names);
    // The game's UI pictures (assets/art/ui_*.svg).
    static const std::vector<std::string>& UiNames();
};

// Holds the UI atlas.
class AssetsManager : public engine::Component {
public:
    SpriteAtlas SourceUI = SpriteAtlas::Of(SpriteAtlas::UiNames());

    const engine::Sprite* GetSpriteUI(const std::string& key) const { return SourceUI.GetSprite(key); }
};
