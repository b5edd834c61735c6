/*
 * Passes the player's text size on to the UI scale when it differs from the last one applied, fits
 * a panel into a room by arithmetic, and accepts a typed size only if it matches a listed one
 * exactly.
 */
#include "ui/TextSize.h"

#include <algorithm>

#include "engine/World.h"
#include "engine/ui/UiSystem.h"
#include "flow/Facade.h"
#include "progress/PlayerData.h"

void TextSizeFollower::Apply() {
    const ::PlayerData* data = Facade::Data();
    const int32_t percent = data ? data->TextSize() : PrefDefault::TextSize;
    if (percent == m_Applied) return;
    m_Applied = percent;
    engine::UiSystem::Of(GetWorld()).SetUiScale(static_cast<float>(percent) / 100.0f);
}

float PanelFit(float sizeX, float sizeY, float roomX, float roomY, float margin) {
    if (sizeX <= 0.0f || sizeY <= 0.0f) return 1.0f;
    // The tighter axis decides: 400 by 300 units in a 360 by 640 room with margin 10 gives
    // min(340/400, 620/300) = 0.85. The 0.05 floor keeps the scale positive even when the margins
    // use up the room.
    const float fx = (roomX - 2.0f * margin) / sizeX, fy = (roomY - 2.0f * margin) / sizeY;
    return std::clamp(std::min(fx, fy), 0.05f, 1.0f);
}

std::optional<int32_t> ParseTextSize(std::string_view text, std::string& why) {
    for (const int32_t size : kTextSizes) {
        if (text == std::to_string(size)) return size;
    }
    why = "wants 100, 125 or 150 (percent), not \"" + std::string(text) + "\"";
    return std::nullopt;
}
