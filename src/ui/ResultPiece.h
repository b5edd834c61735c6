#pragma once
#include "engine/Render.h"
#include "engine/Scene.h"

namespace engine {
class RectTransform;
}

// On the result screen: the camera closes in on the finished piece until it fills the
// card's picture area, and is given back as it was when the screen goes.
class ResultPiece : public engine::Component {
public:
    static constexpr float kZoomTime = 0.4f;
    static constexpr float kMargin = 0.15f; // of the piece's size, round it

    engine::RectTransform* picture = nullptr;

    // The win's piece is in its place on the card: close in on it.
    void Begin();
    // Back to the camera as it was before Begin (nothing when not begun).
    void End();
    bool Active() const { return m_Active; }

protected:
    void Update() override;
    void OnDisable() override { End(); }

private:
    bool Target(engine::Camera& out) const;

    bool m_Active = false;
    float m_Elapsed = 0.0f;
    engine::Camera m_Saved;
    engine::Camera m_From;
};
