#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Scene.h"

namespace engine {
class Image;
class Input;
}

// Walking the controls with keys or a pad: Tab and Shift+Tab go through every control that a
// tap could reach now, in reading order; the arrows and the pad's D-pad go to the nearest in
// their direction (on a level they move the worm, and only Tab walks the buttons); Enter,
// and the pad's A, press the focused control (Space too, but on a level Space undoes).
// The ring round the focused control shows once keys or a pad are used to walk, and goes at
// the first mouse press or touch: a finger never sees it.
class FocusControl : public engine::Component {
public:
    // Whether the ring is up: Enter and the pad's A then press what it is on.
    bool Shown() const { return m_Shown && m_Focused; }
    // The control with the ring, or null.
    engine::Node* Focused() const { return m_Shown ? m_Focused : nullptr; }
    static FocusControl* Of(engine::World& world);
    // Told the name of each control the ring walks to (a screen reader says it).
    void SetOnFocus(std::function<void(const std::string&)> onFocus) { m_OnFocus = std::move(onFocus); }
    // What a control is called aloud: its first shown text, else its template name.
    static std::string SpokenName(engine::Node& node);

protected:
    void Awake() override;
    void Update() override;

private:
    enum class Step { Next, Previous, Up, Down, Left, Right };
    // Every control a tap would land on now, top screen or not: a panel's dim keeps what is
    // under it out. Reuses the list's room, so a frame allocates nothing once it is large enough.
    void Collect();
    bool Reachable(engine::Node& node) const;
    void Move(Step step);
    void Press(engine::Node& node, const engine::Input& input);
    void Place();
    engine::Vec2 Centre(engine::Node& node) const;

    std::vector<engine::Node*> m_Targets;
    engine::Node* m_Focused = nullptr;
    bool m_Shown = false;
    engine::Node* m_Ring = nullptr;
    engine::Image* m_RingImage = nullptr;
    std::function<void(const std::string&)> m_OnFocus;
};
