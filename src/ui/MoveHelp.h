#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Math.h"
#include "engine/Scene.h"
#include "flow/MoveAdvisor.h"

class pfb_Gameplay;
class ButtonEffect;
class Gameplay_Button;
namespace engine {
class Text;
class Node;
} // namespace engine

// The gameplay screen's "Show a move": asks the advisor about the position at rest and shows
// the first move of a shortest win there (the pad's button for it glows, a small arrow points
// from the worm's head) until the worm moves. Each move shown costs a hint, as the hint
// button's tint does; without hints the shop opens. When nothing wins any more it says how many
// undos lead back to a position that does and offers to take them; with the NoWayBack setting
// on it says so by itself as soon as a move loses the level.
class MoveHelp : public engine::Component {
public:
    static constexpr float kShopDelay = 0.1f;
    static constexpr float kGlowPulse = 0.35f;
    static constexpr float kArrowSize = 0.7f;   // world units: most of a cell
    static constexpr float kArrowGap = 0.85f;   // from the head's centre toward the move
    static constexpr float kUndoGap = 0.1f;     // between the offered undos, as a held undo key
    static constexpr engine::Color kGlow{1.0f, 0.85f, 0.3f, 1.0f};

    pfb_Gameplay* screen = nullptr;
    ButtonEffect* button = nullptr;
    engine::Node* panel = nullptr;
    engine::Text* text = nullptr;
    ButtonEffect* undo = nullptr;

    void OnPress();
    void OnUndo();

    static std::string NoWayBackCaption(int undos);
    static constexpr const char* kTooDeep = "movehelp.tooDeep"; // the key of "This one is too deep for me"
    static constexpr const char* kThinking = "Thinking...";

    // `{"glow":"btnRight","arrow":true,"says":"","searching":false}`: what is shown now, for the
    // browser's test page (glow is null when no pad button glows).
    std::string StateJson() const;

    // What is shown now (for tests): the pad button glowing, null when none.
    const Gameplay_Button* Glowing() const { return m_Glowing; }
    const engine::Node* Arrow() const { return m_ArrowShown ? m_Arrow : nullptr; }

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override { Clear(); }

private:
    void Show(const MoveAdvice& advice);
    void ShowMove(sawdust::rules::Command c);
    void Say(const std::string& line, bool offerUndo);
    void Clear();
    void TakeUndos();

    bool m_Asked = false;     // the player asked; the answer is awaited
    bool m_Warned = false;    // the setting's own question is out or answered for this position
    uint64_t m_PaidAt = UINT64_MAX;   // the position serial last paid for
    uint64_t m_WarnedAt = UINT64_MAX; // the advisor's position serial last asked about
    Gameplay_Button* m_Glowing = nullptr;
    engine::Color m_GlowWas;
    engine::Node* m_Arrow = nullptr;
    bool m_ArrowShown = false;
    int m_UndoLeft = 0;
    int m_OfferUndo = 0;
    bool m_Showing = false;   // something of an answer is on screen
    float m_Pulse = 0.0f;
};
