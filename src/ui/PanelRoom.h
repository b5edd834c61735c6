#pragma once
#include "engine/Math.h"
#include "engine/Scene.h"

class UIBehavior;

// Keeps a panel inside the room the window leaves it: the safe area less the banner's band.
// A panel (with the buttons standing on its corners) that would reach past that room is
// scaled down about its pivot and moved just far enough to lie in it; one that fits stays as
// authored. It follows the window and the banner while its screen shows.
class PanelRoom : public engine::Component {
public:
    // The scale, no more than 1, and the move that bring `box` into `room` (both in one space,
    // y up), scaled about `pivot`; nothing when it lies in the room already.
    struct Fit {
        float scale = 1.0f;
        engine::Vec2 shift{0.0f, 0.0f};
        bool operator==(const Fit&) const = default;
    };
    static Fit FitInto(const engine::Rect& box, engine::Vec2 pivot, const engine::Rect& room);

    // The panel's room keeper, made the first time a screen grows it.
    static PanelRoom& On(engine::Node& panel, const UIBehavior& screen);
    // Fits the panel to the room now; the scale it grows to is `rest` times the fit.
    engine::Vec3 Grow(engine::Vec3 rest);
    const Fit& Current() const { return m_Fit; }

protected:
    void Update() override;

private:
    // The fit for the room and the panel's authored place now; false when it cannot be told.
    bool Measure(Fit& out, engine::Vec2& parentScale) const;
    void Apply(const Fit& fit, engine::Vec2 parentScale, bool rescale);
    const UIBehavior* m_Screen = nullptr;
    engine::Vec3 m_Rest{1.0f, 1.0f, 1.0f};
    engine::Vec2 m_Authored{0.0f, 0.0f}; // the panel's anchoredPosition as authored
    Fit m_Fit;
};
