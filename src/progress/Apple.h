#pragma once
#include <cstdint>

#include "engine/Object.h"
#include "engine/Render.h"
#include "engine/Scene.h"

// The picture of one level's completion mark. Once bound to a level, its sprite shows exactly
// while that level's mark is 1; it redraws whenever the marks are announced
// ("update_apple_All"). An unbound picture is left as the scene made it.
class Apple : public engine::Component {
public:
    // The level this mark stands for; the level list re-binds pooled cells as it scrolls.
    void Bind(bool hard, int32_t level);
    bool Hard() const { return m_Hard; }
    int32_t Level() const { return m_Level; }

    // Shows or hides the sprite from the bound level's mark.
    void Refresh();
    // End of the completion animation: back to the resting look.
    void Done();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::SpriteRenderer> m_Sprite;
    bool m_Hard = false;
    int32_t m_Level = -1;
};
