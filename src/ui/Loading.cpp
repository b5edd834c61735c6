/*
 * Runs a curtain of planks that slide in from both sides, hold, and slide out again. Awake records
 * each plank's closed place, derives the timings of its drop and registers two animator states.
 * Load plays "Loading", which schedules the slides, the drops, the smoke and a final Done; Done
 * returns to "LoadingStatic", which parks the planks off screen. The slide writes only x and the
 * drop only y, so both can run on one plank at once.
 */
#include "ui/Loading.h"

#include "engine/Animator.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "flow/Motion.h"
#include "services/Services.h"

using namespace engine;

void pfb_Loading::Bind(pfb_Loading& s, TemplateFields& f) {
    s.BindNode(f, "planks", &s.planks);
    s.BindNode(f, "smoke", &s.smoke);
    s.closeTime = f.Float("closeTime", s.closeTime);
    s.stagger = f.Float("stagger", s.stagger);
    s.holdTime = f.Float("holdTime", s.holdTime);
    s.openTime = f.Float("openTime", s.openTime);
}

void Loading_Wood::Awake() {
    rectTransform = GetComponent<RectTransform>();
    m_Screen = GetNode().GetComponentInParent<pfb_Loading>();
}

// Takes the plank's present y as the height the first stage of Load moves to; B and C do so for
// the second and third, C's being the starting height too. The screen's Awake writes all three
// itself.
void Loading_Wood::A() {
    if (rectTransform) firstPosY = rectTransform->anchoredPosition.y;
}
void Loading_Wood::B() {
    if (rectTransform) secondPosY = rectTransform->anchoredPosition.y;
}
void Loading_Wood::C() {
    if (rectTransform) thirdPosY = rectTransform->anchoredPosition.y;
}

// Tweens y alone and runs `then` at the end, which is how Load chains its three stages. It uses
// rectTransform unchecked, so the caller must have tested it.
void Loading_Wood::Stage(float to, float duration, std::function<void()> then) {
    RectTransform* rect = rectTransform;
    GetWorld()
        .GetTweens()
        .Float([rect] { return rect->anchoredPosition.y; }, [rect](float y) { rect->anchoredPosition.y = y; }, to,
               duration, &rect->GetNode(), rect)
        .OnComplete(std::move(then));
}

void Loading_Wood::Load() {
    if (!rectTransform) return;
    // Stage gives its tweens this same node, so a run still going is stopped here; otherwise two
    // runs would write y together.
    GetWorld().GetTweens().Kill(&rectTransform->GetNode());
    rectTransform->anchoredPosition.y = thirdPosY; // from rest, whatever a cut-off run left
    Stage(firstPosY, duration_1, [this] {
        Stage(secondPosY, duration_2, [this] {
            Stage(thirdPosY, duration_3, [this] {
                if (m_Screen) m_Screen->ActiveNormalPopup(false);
            });
        });
    });
}

void pfb_Loading::Awake() {
    UIBehavior::Awake();
    animator = GetComponent<Animator>();
    if (!animator) animator = GetNode().AddComponent<Animator>();
    if (planks) {
        const int n = planks->ChildCount();
        for (Node* plank : planks->Children()) {
            RectTransform* rect = plank->GetComponent<RectTransform>();
            // One entry for each child, even one without a rect, so the index matches the child's
            // in both states. The planks must therefore not be added to or reordered after this,
            // and this must come before "LoadingStatic" moves them away.
            m_Closed.push_back(rect ? rect->anchoredPosition : Vec2{});
            // Each plank's drop spans the whole animation, so it ends as Done does: in over
            // the slide in, settling through the hold, back to rest as the planks open.
            if (Loading_Wood* wood = plank->GetComponent<Loading_Wood>(); wood && rect) {
                // With stagger 0.1, 4 planks, close 0.4, hold 0.3 and open 0.4, the third plank
                // has `in` 0.2 and stages of 0.6, 0.7 and 0.6. They sum to 1.9, the same as
                // Duration(), since `in` is added to the first stage and taken from the last.
                const float in = stagger * static_cast<float>(woods.size());
                wood->thirdPosY = rect->anchoredPosition.y;
                wood->firstPosY = wood->thirdPosY + kLift;
                wood->secondPosY = wood->thirdPosY - kSink;
                wood->duration_1 = in + closeTime;
                wood->duration_2 = stagger * static_cast<float>(n) + holdTime;
                wood->duration_3 = openTime + stagger * static_cast<float>(n) - in;
                woods.push_back(wood);
            }
        }
    }
    AddClips();
    animator->Play("LoadingStatic");
}

float pfb_Loading::Duration() const {
    const int n = planks ? planks->ChildCount() : 0;
    return closeTime + stagger * static_cast<float>(n) + holdTime + openTime + stagger * static_cast<float>(n);
}

// Planks come in alternately from the left and the right, from beyond the canvas's edge.
float pfb_Loading::OffScreen(int index) const {
    // The result is a shift added to the closed x, not a position: at width 1080, plank 0 starts
    // 2480 to the left and plank 1 2480 to the right.
    const RectTransform* rect = GetComponent<RectTransform>();
    const float width = rect ? rect->Size().x : 1080.0f;
    return (index % 2 == 0 ? -1.0f : 1.0f) * (width + 1400.0f);
}

void pfb_Loading::AddClips() {
    animator->AddState("LoadingStatic", [this](Animator&) {
        if (!planks) return;
        int i = 0;
        for (Node* plank : planks->Children()) {
            if (RectTransform* rect = plank->GetComponent<RectTransform>()) {
                rect->anchoredPosition = {m_Closed[static_cast<size_t>(i)].x + OffScreen(i), m_Closed[static_cast<size_t>(i)].y};
            }
            ++i;
        }
        if (smoke) smoke->SetActive(false);
    });
    animator->AddState("Loading", [this](Animator& a) {
        World& world = GetWorld();
        Tweens& tweens = world.GetTweens();
        const int n = planks ? planks->ChildCount() : 0;
        for (int i = 0; i < n; ++i) {
            Node* plank = planks->GetChild(i);
            RectTransform* rect = plank->GetComponent<RectTransform>();
            if (!rect) continue;
            const Vec2 closed = m_Closed[static_cast<size_t>(i)];
            const Vec2 open{closed.x + OffScreen(i), closed.y};
            tweens.Kill(rect);
            const bool still = MotionReduced();
            // With reduced motion the planks fade in and out where they cover, on the same
            // beats as the slide, so the screen change under them keeps its time.
            for (Graphic* g : plank->GetComponentsInChildren<Graphic>()) {
                tweens.Kill(g);
                // Set on each run in both modes, since a run with reduced motion leaves the planks
                // faded to 0 and the next sliding run needs them opaque.
                g->color.a = still ? 0.0f : 1.0f;
                if (!still) continue;
                tweens.Fade(g, 1.0f, closeTime).SetTarget(a.TweenTarget());
                tweens.Fade(g, 0.0f, openTime)
                    .SetDelay(closeTime + stagger * static_cast<float>(n) + holdTime)
                    .SetTarget(a.TweenTarget());
            }
            if (still) {
                rect->anchoredPosition = closed;
                continue;
            }
            rect->anchoredPosition = open;
            // Across by the animation, up and down by the plank's own drop.
            if (Loading_Wood* wood = plank->GetComponent<Loading_Wood>()) wood->Load();
            const float in = stagger * static_cast<float>(i);
            auto getX = [rect] { return rect->anchoredPosition.x; };
            auto setX = [rect](float x) { rect->anchoredPosition.x = x; };
            tweens.Float(getX, setX, closed.x, closeTime, nullptr, rect).SetDelay(in).SetTarget(a.TweenTarget());
            // The slide out begins as the drop's last stage does: with the numbers in Awake, the
            // third plank leaves at 0.4 + 0.4 + 0.3 + 0.2 = 1.3, which is also 0.6 + 0.7.
            tweens.Float(getX, setX, open.x, openTime, nullptr, rect)
                .SetDelay(closeTime + stagger * static_cast<float>(n) + holdTime + in)
                .SetEase(Ease::InQuad)
                .SetTarget(a.TweenTarget());
        }
        if (!MotionReduced()) {
            // The last plank is in one stagger before this, so the smoke rises when the planks
            // have met.
            world.DelayedCall(closeTime + stagger * static_cast<float>(n), [this] { Smoke(); })
                .SetTarget(a.TweenTarget())
                .SetLink(this);
        }
        // Scheduled with reduced motion too, where no plank runs its drop and this alone ends the
        // screen.
        world.DelayedCall(Duration(), [this] { Done(); }).SetTarget(a.TweenTarget()).SetLink(this);
    });
}

void pfb_Loading::Load() {
    animator->Play("Loading");
    Services::Sound().PlaySound(SoundClip::woodClosing, 1.0f);
}

void pfb_Loading::Smoke() {
    if (!smoke) return;
    Tweens& tweens = GetWorld().GetTweens();
    tweens.Kill(smoke);
    smoke->SetActive(true);
    // The last puff ended at scale 1.5 and alpha 0, so both are put back before the new one grows
    // and fades.
    smoke->SetLocalScale({0.4f, 0.4f, 1.0f});
    tweens.Scale(smoke, 1.5f, 0.6f).SetTarget(animator->TweenTarget());
    for (Graphic* g : smoke->GetComponentsInChildren<Graphic>()) {
        g->color.a = 0.9f;
        tweens.Fade(g, 0.0f, 0.6f).SetEase(Ease::InQuad).SetTarget(animator->TweenTarget());
    }
}

void pfb_Loading::Done() {
    // Parks the planks and turns the smoke off, leaving the next Load a known start.
    animator->Play("LoadingStatic");
    ActiveNormalPopup(false);
}
