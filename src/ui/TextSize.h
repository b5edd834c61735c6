#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Scene.h"

// Keeps the UI's scale at the player's "Text size": 100, 125 or 150 percent. The canvases
// then hold fewer design units (see UiSystem::SetUiScale), so every control and text grows by
// the factor while the layouts that already adapt to a window's shape (edge anchors, the
// sideways placements, the board fitted into what the controls leave, the panels' fit)
// arrange the rest. Checked each frame; a change lays everything out again at once.
// What stays: home, the level list, the result card, the editor, its letter pad and My levels
// keep their controls' size (their canvases do not follow the scale): their rows of cells,
// tabs and keys fill the width of a phone at 100% already and have no second arrangement for
// fewer, larger ones. Their texts still grow inside their boxes (see engine::Text), as do
// those of a group or panel held back to fit its room. The ads keep their size and texts.
class TextSizeFollower : public engine::Component {
protected:
    void Start() override { Apply(); }
    void Update() override { Apply(); }

private:
    void Apply();
    int32_t m_Applied = 0;
};

// The factor a panel of `size` design units takes so that it stays inside a canvas of
// `room` units less `margin` at each side: 1 when it fits, less when it does not.
float PanelFit(float sizeX, float sizeY, float roomX, float roomY, float margin);

// A command line's "--scale PCT": 100, 125 or 150 (digits only). Empty with `why` set when the
// text is anything else.
std::optional<int32_t> ParseTextSize(std::string_view text, std::string& why);
