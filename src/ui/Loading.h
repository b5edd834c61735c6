#pragma once
#include <functional>
#include <vector>

#include "engine/Math.h"
#include "ui/UIBehavior.h"

namespace engine {
class Animator;
class RectTransform;
}
class pfb_Loading;

// A plank that drops in three stages by itself: from its rest to firstPosY, then secondPosY,
// then back to thirdPosY (its rest), over duration_1..3 s, and hides the loading screen at
// the end. Every run starts from rest, wherever an earlier one left it.
class Loading_Wood : public engine::Component {
public:
    engine::RectTransform* rectTransform = nullptr;
    float firstPosY = 0.0f;
    float secondPosY = 0.0f;
    float thirdPosY = 0.0f;
    float duration_1 = 1.0f;
    float duration_2 = 1.0f;
    float duration_3 = 1.0f;

    void Load();
    // Record where the plank is now as the first, second or third stage (for authoring).
    void A();
    void B();
    void C();

protected:
    void Awake() override;

private:
    void Stage(float to, float duration, std::function<void()> then);
    pfb_Loading* m_Screen = nullptr;
};

// The transition between the home screen and a level: planks close over the screen with a
// puff of sawdust, the callers swap the screens behind them 0.5 s in, the planks open again
// and the screen hides itself.
class pfb_Loading : public UIBehavior {
public:
    engine::Animator* animator = nullptr;
    engine::Node* planks = nullptr; // its children are the planks, at their closed places
    // The planks' own drop: the "Loading" animation runs each one's Load, fitted to its timing,
    // so a plank comes in a little high and settles into its place while the screens change.
    std::vector<Loading_Wood*> woods;
    static constexpr float kLift = 48.0f;  // above its place as it arrives (planks overlap by 20)
    static constexpr float kSink = 12.0f;  // below it as the planks open
    engine::Node* smoke = nullptr;
    float closeTime = 0.36f;   // the planks cover the screen by 0.45 s at the latest
    float stagger = 0.012f;    // per plank, top to bottom
    float holdTime = 0.3f;
    float openTime = 0.4f;

    void Load();
    void Smoke();
    void Done();

    // Seconds from Load to the screen hiding itself.
    float Duration() const;
    // Where plank `index` stands when the planks are closed.
    engine::Vec2 ClosedPlace(int index) const { return m_Closed.at(static_cast<size_t>(index)); }

    static void Bind(pfb_Loading& screen, engine::TemplateFields& fields);

protected:
    void Awake() override;

private:
    void AddClips();
    float OffScreen(int index) const;
    std::vector<engine::Vec2> m_Closed; // each plank's authored place, covering its band
};
