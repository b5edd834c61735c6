/*
 * Resolves a list of picture names into a map of sprite pointers once, so that later lookups by
 * name only search that map.
 */
#include "flow/AssetsManager.h"

#include "engine/Render.h"

const engine::Sprite* SpriteAtlas::GetSprite(const std::string& name) const {
    // A lookup with find leaves the map as it is; operator[] would not compile in this const
    // method, and would add a null entry for each unknown name.
    auto it = sprites.find(name);
    return it == sprites.end() ? nullptr : it->second;
}

SpriteAtlas SpriteAtlas::Of(const std::vector<std::string>& names) {
    SpriteAtlas atlas;
    // A name listed twice still ends up as one entry, the later lookup replacing the earlier.
    for (const std::string& name : names) atlas.sprites[name] = engine::SpriteLibrary::Get(name);
    return atlas;
}

const std::vector<std::string>& SpriteAtlas::UiNames() {
    // A test holds this list to the files of assets/art.
    static const std::vector<std::string> names{"ui_backdrop", "ui_badge", "ui_button_green", "ui_button_long", "ui_button_pad", "ui_button_round", "ui_card", "ui_focus", "ui_icon_ad", "ui_icon_arrow", "ui_icon_back", "ui_icon_close", "ui_icon_edit", "ui_icon_exit", "ui_icon_hint", "ui_icon_home", "ui_icon_lock", "ui_icon_music", "ui_icon_reset", "ui_icon_settings", "ui_icon_shop", "ui_icon_sound", "ui_icon_undo", "ui_icon_vibration", "ui_logo", "ui_page_0", "ui_page_1", "ui_page_2", "ui_page_3", "ui_panel", "ui_plank", "ui_pointer", "ui_rate_worm_0", "ui_rate_worm_1", "ui_ribbon", "ui_sawdust", "ui_slider_fill", "ui_slider_handle", "ui_slider_track", "ui_smoke", "ui_star", "ui_tab", "ui_toggle_off", "ui_toggle_on"};
    return names;
}
