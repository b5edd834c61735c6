/*
 * Runs the loading transition as two animator states: one parks the planks beyond the canvas's
 * edges, the other schedules a full close, hold and open. Awake records where each plank rests
 * when closed, and both states work from those places by child index, so the planks' number and
 * order must stay as they were at Awake. Load starts the moving state, whose delayed calls lead to
 * Smoke and then to Done, which parks the planks again and hides the screen.
 */
#include "ui/Loading.h"

#include "engine/Animator.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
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

void pfb_Loading::Awake() {
    UIBehavior::Awake();
    animator = GetComponent<Animator>();
    if (!animator) animator = GetNode().AddComponent<Animator>();
    if (planks) {
        for (Node* plank : planks->Children()) {
            RectTransform* rect = plank->GetComponent<RectTransform>();
            // A plank without a rect still gets an entry, so that m_Closed stays in step with the
            // child index.
            m_Closed.push_back(rect ? rect->anchoredPosition : Vec2{});
        }
    }
    // The places must be recorded and the states added before the first Play, whose state reads
    // m_Closed.
    AddClips();
    animator->Play("LoadingStatic");
}

// The stagger counts twice, once closing and once opening: ten planks at the default times take
// 0.36 + 0.12 + 0.3 + 0.4 + 0.12 = 1.3 s.
float pfb_Loading::Duration() const {
    const int n = planks ? planks->ChildCount() : 0;
    return closeTime + stagger * static_cast<float>(n) + holdTime + openTime + stagger * static_cast<float>(n);
}

// Planks come in alternately from the left and the right, from beyond the canvas's edge.
float pfb_Loading::OffScreen(int index) const {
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
            rect->anchoredPosition = open;
            const float in = stagger * static_cast<float>(i);
            tweens.AnchorMove(rect, closed, closeTime).SetDelay(in).SetTarget(a.TweenTarget());
            // Planks open in the order they closed. The last one starts stagger x (n - 1) into the
            // opening, so it is out one stagger before Done.
            tweens.AnchorMove(rect, open, openTime)
                .SetDelay(closeTime + stagger * static_cast<float>(n) + holdTime + in)
                .SetEase(Ease::InQuad)
                .SetTarget(a.TweenTarget());
        }
        world.DelayedCall(closeTime + stagger * static_cast<float>(n), [this] { Smoke(); })
            .SetTarget(a.TweenTarget())
            .SetLink(this);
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
    // Each puff restarts from a small, nearly opaque state, since the previous one ended large and
    // faded out.
    tweens.Kill(smoke);
    smoke->SetActive(true);
    smoke->SetLocalScale({0.4f, 0.4f, 1.0f});
    tweens.Scale(smoke, 1.5f, 0.6f).SetTarget(animator->TweenTarget());
    for (Graphic* g : smoke->GetComponentsInChildren<Graphic>()) {
        g->color.a = 0.9f;
        tweens.Fade(g, 0.0f, 0.6f).SetEase(Ease::InQuad).SetTarget(animator->TweenTarget());
    }
}

void pfb_Loading::Done() {
    animator->Play("LoadingStatic");
    ActiveNormalPopup(false);
}
