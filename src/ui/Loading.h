#pragma once
#include <vector>

#include "engine/Math.h"
#include "ui/UIBehavior.h"

namespace engine {
class Animator;
}

// The transition between the home screen and a level: planks close over the screen with a
// puff of sawdust, the callers swap the screens behind them 0.5 s in, the planks open again
// and the screen hides itself.
class pfb_Loading : public UIBehavior {
public:
    engine::Animator* animator = nullptr;
    engine::Node* planks = nullptr; // its children are the planks, at their closed places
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

    static void Bind(pfb_Loading& screen, engine::TemplateFields& fields);

protected:
    void Awake() override;

private:
    void AddClips();
    float OffScreen(int index) const;
    std::vector<engine::Vec2> m_Closed; // each plank's authored place, covering its band
};
