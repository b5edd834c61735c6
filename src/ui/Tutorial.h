#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Timeline.h"
#include "engine/ui/Graphic.h"
#include "ui/UIBehavior.h"

namespace engine {
class Button;
class Image;
class Text;
struct Sprite;
} // namespace engine

class TutorialGamePlay;

// The first-run walk through the controls: six step panels over the screens and a skip.
// Each step waits for the tap on its own button and then does the real thing behind it:
// enter the level, two steps right, an undo, a restart.
class pfb_TutorialPanel : public UIBehavior {
public:
    static constexpr float kStep2Delay = 4.0f;
    static constexpr float kClosingDelay = 3.0f;

    engine::Button* button[5] = {};
    engine::Button* btnSkip = nullptr;
    engine::Node* tutorial[6] = {};
    engine::Node* skipButton = nullptr;
    // The welcome panel's own Skip, and the shade it stands on over the list: it dims the list
    // and takes its taps while the welcome is up.
    engine::Button* btnWelcomeSkip = nullptr;
    engine::Node* welcomeDim = nullptr;
    // The welcome panel's page flipper.
    TutorialGamePlay* tutorialGamePlay = nullptr;

    // Hides every step panel and the skip control; the canvas group is not touched. A step
    // still waiting for its delay is called off too, so a panel never comes back over a
    // screen the player has moved on to.
    void ActiveNormalPopup(bool active) override;
    void OnStep1();
    void OnStep2();
    void OnStep3();
    void OnStep4();
    void OnStep5();
    void OnSkip();
    // No walk through: the welcome goes and does not come back.
    void OnWelcomeSkip();
    // A level picked from the list while the welcome panel is up: the panels go, the
    // tutorial stays undone and greets the player again at the next start.
    void OnLevelChosen();

    static void Bind(pfb_TutorialPanel& screen, engine::TemplateFields& fields);

protected:
    void Start() override;

private:
    void Show(int step, bool on);
    engine::TweenHandle m_Pending; // the delayed half of step 1 or step 5
};

// A four-page picture book: each tap on `next` fades to the following page; the tap after
// the last page puts the first back, shows `tutorial2` and closes the book.
class TutorialGamePlay : public engine::Component {
public:
    static constexpr float kFadeTime = 0.1f;
    static constexpr int kPages = 4;

    engine::Button* next = nullptr;
    engine::Image* image = nullptr;
    std::vector<const engine::Sprite*> paper;
    int count = 0;
    bool canNext = true;
    engine::Node* tutorial2 = nullptr;
    // One line under each page saying what it shows (none without the field).
    engine::Text* caption = nullptr;
    std::array<std::string, kPages> captions;
    // Page `page`'s caption in the player's language.
    std::string Caption(int page) const;

    void OnNext();

    static void Bind(TutorialGamePlay& book, engine::TemplateFields& fields);

protected:
    void Start() override;

private:
    void Put(int page);
};

// A fading line behind a moving element of a canvas (the canvas's own trail renderer): where
// its node's centre was over the last `time` seconds, widest at the node.
class UiTrail : public engine::Graphic {
public:
    static constexpr size_t kMaxPoints = 48;

    float time = 0.25f;
    float startWidth = 24.0f; // design units
    float endWidth = 0.0f;
    float minVertexDistance = 6.0f;
    engine::Color endColor = engine::Color::Clear();

    void Clear() { m_Count = 0; }
    size_t PointCount() const { return m_Count; }
    void Draw(const engine::UiDrawContext& ctx) const override;

protected:
    void Awake() override;
    void OnEnable() override { Clear(); }
    void Update() override;

private:
    struct Point {
        engine::Vec2 canvas; // canvas units
        double time = 0.0;
    };
    // A ring, oldest first from m_First: no allocation while the pointer moves.
    std::array<Point, kMaxPoints> m_Points{};
    size_t m_First = 0;
    size_t m_Count = 0;
};

// The pointer that shows where to tap: it glides in from `from` (an offset from where it is
// placed), presses, rests and starts again, leaving its trail behind while it moves.
class ArrowTutorial : public engine::Component {
public:
    UiTrail* trail = nullptr;
    engine::Vec2 from{120.0f, -160.0f};
    float moveTime = 0.6f;
    float pressTime = 0.12f;
    float restTime = 0.5f;

    void ResetTrail();

    static void Bind(ArrowTutorial& arrow, engine::TemplateFields& fields);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Cycle();
    engine::Vec2 m_Rest;
    bool m_Placed = false;
    engine::TweenHandle m_Step;
};
