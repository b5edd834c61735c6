/*
 * Leads a new player through the controls, turns the pages of the welcome book and animates a
 * pointer with a trail. Each step's button swaps the panels and performs the real action; steps 1
 * and 5 leave their second half to a delayed call in m_Pending, which hiding or skipping kills.
 * The book locks itself with canNext while a page fades. UiTrail records its node's centre in a
 * ring during Update and Draw turns that into a line, while ArrowTutorial repeats a chain of
 * tweens through m_Step and clears the trail at each new round.
 */
#include "ui/Tutorial.h"

#include <string>

#include "engine/Log.h"
#include "engine/World.h"
#include "infra/Strings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "progress/PlayerData.h"
#include "services/Services.h"
#include "ui/Gameplay.h"
#include "ui/LevelList.h"
#include "ui/UIManager.h"
#include "worm/WormController.h"

using namespace engine;

// ---- the step panels --------------------------------------------------------------------------

void pfb_TutorialPanel::Bind(pfb_TutorialPanel& s, TemplateFields& f) {
    // Field names count from 1 and the arrays from 0: "button1" fills button[0], and below
    // "tutorial6" fills tutorial[5].
    for (int i = 0; i < 5; ++i) s.BindControl(f, "button" + std::to_string(i + 1), s.button[i]);
    s.BindControl(f, "btnSkip", s.btnSkip);
    for (int i = 0; i < 6; ++i) s.BindNode(f, "tutorial" + std::to_string(i + 1), &s.tutorial[i]);
    s.BindNode(f, "skipButton", &s.skipButton);
    // The welcome Skip and the shade are optional, so Start and Show test them for null before
    // use.
    if (f.Has("btnWelcomeSkip")) s.BindControl(f, "btnWelcomeSkip", s.btnWelcomeSkip);
    if (f.Has("welcomeDim")) f.NodeRef("welcomeDim", [&s](Node* n) { s.welcomeDim = n; });
    // The book's page button is reached by its own name, like the steps' buttons.
    RequiredRef(f, "tutorialGamePlay", s.tutorialGamePlay);
    engine::Button* next = nullptr;
    s.BindControl(f, "next", next);
}

void pfb_TutorialPanel::Start() {
    button[0]->onClick.AddListener([this] { OnStep1(); });
    button[1]->onClick.AddListener([this] { OnStep2(); });
    button[2]->onClick.AddListener([this] { OnStep3(); });
    button[3]->onClick.AddListener([this] { OnStep4(); });
    button[4]->onClick.AddListener([this] { OnStep5(); });
    btnSkip->onClick.AddListener([this] { OnSkip(); });
    if (btnWelcomeSkip) btnWelcomeSkip->onClick.AddListener([this] { OnWelcomeSkip(); });
}

void pfb_TutorialPanel::Show(int step, bool on) {
    // Steps run from 1 to 6; another number, or a panel that is not bound, is ignored. Step 1
    // carries the shade with it, so the two come and go together.
    if (step >= 1 && step <= 6 && tutorial[step - 1]) tutorial[step - 1]->SetActive(on);
    if (step == 1 && welcomeDim) welcomeDim->SetActive(on);
}

void pfb_TutorialPanel::ActiveNormalPopup(bool) {
    // The argument is not read: a call with true clears the steps as well. The kill matters
    // because a pending half would otherwise show its panel after this loop has hidden them.
    m_Pending.Kill();
    for (int step = 1; step <= 6; ++step) Show(step, false);
    if (skipButton) skipButton->SetActive(false);
}

void pfb_TutorialPanel::OnStep1() {
    // The welcome panel stays up until the level is in; a second tap on Play meanwhile
    // would build the level again under a worm the next step expects to be there.
    if (m_Pending) return;
    EnterLevel(false, 0, false);
    m_Pending = GetWorld().DelayedCall(kStep2Delay, [this] {
        Show(1, false);
        Show(2, true);
        if (skipButton) skipButton->SetActive(true);
    });
    m_Pending.SetLink(this);
}

void pfb_TutorialPanel::OnStep2() {
    Show(2, false);
    Show(3, true);
    // This move and the one in step 3 come before the undo of step 4, which then has a step to
    // take back.
    if (WormController* worm = WormController::Instance()) worm->Move(MOVE_DIRECTION::RIGHT);
}

void pfb_TutorialPanel::OnStep3() {
    Show(3, false);
    Show(4, true);
    if (WormController* worm = WormController::Instance()) worm->Move(MOVE_DIRECTION::RIGHT);
}

void pfb_TutorialPanel::OnStep4() {
    Show(4, false);
    Show(5, true);
    // The gameplay screen's own undo, so its guard keeps the two undo paths apart.
    if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_Gameplay) ui->pfb_Gameplay->OnUndo();
}

void pfb_TutorialPanel::OnStep5() {
    Show(5, false);
    if (GameManager* game = GameManager::Instance()) game->CreateLevel(false);
    if (skipButton) skipButton->SetActive(false);
    // Recorded now and not when panel 6 appears, so killing the delayed call loses only the
    // closing panel and not the finished tutorial.
    if (::PlayerData* data = Facade::Data()) data->SetFirstOpen(1);
    m_Pending = GetWorld().DelayedCall(kClosingDelay, [this] { Show(6, true); });
    m_Pending.SetLink(this);
}

void pfb_TutorialPanel::OnSkip() {
    // Killed before the panels change, or a waiting half of step 1 would still bring up panel 2
    // and the skip button over the closing panel.
    m_Pending.Kill();
    for (int step = 1; step <= 5; ++step) Show(step, false);
    if (skipButton) skipButton->SetActive(false);
    Show(6, true);
    if (::PlayerData* data = Facade::Data()) data->SetFirstOpen(1);
}

void pfb_TutorialPanel::OnWelcomeSkip() {
    if (m_Pending) return; // Play was tapped: the walk through is on its way
    Show(1, false);
    if (::PlayerData* data = Facade::Data()) data->SetFirstOpen(1);
}

void pfb_TutorialPanel::OnLevelChosen() {
    // The test is on the welcome panel itself, so a level chosen during a later step leaves that
    // step's panel alone. During the wait of step 1 the welcome is still up, and the delayed half
    // is called off with it.
    if (tutorial[0] && tutorial[0]->ActiveSelf()) ActiveNormalPopup(false);
}

// ---- the page flipper -------------------------------------------------------------------------

void TutorialGamePlay::Bind(TutorialGamePlay& b, TemplateFields& f) {
    UIBehavior::RequiredRef(f, "next", b.next);
    UIBehavior::RequiredRef(f, "image", b.image);
    UIBehavior::RequireField(f, "tutorial2");
    f.NodeRef("tutorial2", [&b](Node* n) { b.tutorial2 = n; });
    // Emptied first so that a page's number stays its index in `paper`, even if Bind runs again on
    // the same book.
    b.paper.clear();
    for (int i = 0; i < kPages; ++i) {
        const std::string key = "paper" + std::to_string(i);
        UIBehavior::RequireField(f, key);
        b.paper.push_back(f.SpriteRef(key, nullptr));
    }
    // Captions are optional as a set: once the template has "caption", each page's own "captionN"
    // is required.
    if (f.Has("caption")) {
        f.ComponentRef<Text>("caption", b.caption);
        for (int i = 0; i < kPages; ++i) {
            const std::string key = "caption" + std::to_string(i);
            UIBehavior::RequireField(f, key);
            b.captions[static_cast<size_t>(i)] = f.String(key, "");
        }
    }
}

void TutorialGamePlay::Start() {
    if (next) next->onClick.AddListener([this] { OnNext(); });
    if (caption) caption->text = Caption(count);
}

// The translation is used only while the template's wording equals the English table entry; a
// template that words its caption differently shows that wording in every language. `page` must
// lie within 0 to kPages - 1, which is not checked here.
std::string TutorialGamePlay::Caption(int page) const {
    // The template's words are English; the tables say them as "tutorial.captionN".
    const std::string& written = captions[static_cast<size_t>(page)];
    const std::string key = "tutorial.caption" + std::to_string(page);
    const std::string* english = Strings::Current().English(key);
    return english && *english == written ? Tr(key) : written;
}

void TutorialGamePlay::Put(int page) {
    if (image && page >= 0 && page < static_cast<int>(paper.size())) image->sprite = paper[static_cast<size_t>(page)];
    if (caption && page >= 0 && page < kPages) caption->text = Caption(page);
}

void TutorialGamePlay::OnNext() {
    if (!canNext) return;
    // Taps are ignored until the new page has faded in, otherwise `count` could move on between
    // the two fades and skip a page.
    canNext = false;
    ++count;
    // With four pages, taps take `count` through 1, 2 and 3; the fourth makes it 4, which resets
    // the book to page 0 and closes it.
    if (count > kPages - 1) {
        count = 0;
        Put(0);
        if (tutorial2) tutorial2->SetActive(true);
        // Unlocked before the node is switched off, so the book can be paged again the next time
        // it is shown.
        canNext = true;
        GetNode().SetActive(false);
        return;
    }
    if (!image) {
        canNext = true;
        return;
    }
    Tweens& tweens = GetWorld().GetTweens();
    ITintable* page = image;
    tweens.Kill(page);
    Services::Sound().PlaySound(SoundClip::papering, 1.0f);
    tweens.Fade(page, 0.0f, kFadeTime).OnComplete([this, page] {
        // The picture and caption are swapped while the page is fully transparent, between the
        // fade out and the fade in.
        Put(count);
        GetWorld().GetTweens().Fade(page, 1.0f, kFadeTime).OnComplete([this] { canNext = true; });
    });
}

// ---- the pointer and its trail ----------------------------------------------------------------

void UiTrail::Awake() {
    Graphic::Awake();
    // The trail lies over the controls it points at, so it must not take their taps.
    raycastTarget = false;
}

void UiTrail::Update() {
    const RectTransform* rect = GetRectTransform();
    if (!rect) return;
    const double now = GetWorld().Time();
    // Points are stored oldest first, so expiry only has to look at the front of the ring and can
    // stop at the first point young enough.
    while (m_Count > 0 && now - m_Points[m_First].time > time) {
        m_First = (m_First + 1) % kMaxPoints;
        --m_Count;
    }
    // A trail at rest still shortens as its oldest point expires.
    if (m_Count >= 2 && GetWorld().TimeScale() > 0.0f) {
        // Dividing by the time scale turns time left on the world's clock into waiting time: 0.1
        // seconds left at scale 0.5 is a wait of 0.2. The test above keeps a stopped clock from
        // dividing by zero.
        GetWorld().WakeWithin((m_Points[m_First].time + time - now) / GetWorld().TimeScale());
    }
    const Rect r = rect->GetRect();
    const Vec2 at = rect->LocalToCanvas({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
    if (m_Count > 0) {
        Point& newest = m_Points[(m_First + m_Count - 1) % kMaxPoints];
        if (Distance(newest.canvas, at) < minVertexDistance) {
            // Only the time is renewed, not the position, so slow drift still adds up to
            // minVertexDistance and earns a new point. At rest this keeps the newest point alive
            // while the older ones expire.
            newest.time = now;
            return;
        }
    }
    if (m_Count == kMaxPoints) { // full: the oldest makes room
        m_First = (m_First + 1) % kMaxPoints;
        --m_Count;
    }
    // With m_First at 5 and a full ring of 48, the step above leaves 6 and 47, so the new point
    // goes to (6 + 47) % 48 = 5, the slot just freed.
    m_Points[(m_First + m_Count) % kMaxPoints] = Point{at, now};
    ++m_Count;
}

void UiTrail::Draw(const UiDrawContext& ctx) const {
    const RectTransform* rect = GetRectTransform();
    if (m_Count < 2 || !rect || !ctx.list) return;
    // The points are kept in canvas units; this node's pixels come from its own transform.
    const Affine canvasToPixels = ctx.toPixels * rect->CanvasMatrix().Inverse();
    DrawItem& item = ctx.list->items.emplace_back();
    item.kind = DrawItem::Kind::Line;
    item.space = DrawSpace::Pixels;
    item.layer = ctx.layer;
    item.sequence = static_cast<uint32_t>(ctx.list->items.size());
    item.clip = ctx.clip;
    item.clipRect = ctx.clipRect;
    // Must be read before the points are appended below, as it marks where this line starts in the
    // shared list.
    item.firstPoint = static_cast<uint32_t>(ctx.list->points.size());
    item.pointCount = static_cast<uint32_t>(m_Count);
    // Newest first, so the start width sits at the node.
    for (size_t i = m_Count; i-- > 0;) {
        ctx.list->points.push_back(canvasToPixels.Apply(m_Points[(m_First + i) % kMaxPoints].canvas));
    }
    item.startWidth = startWidth * ctx.scaleFactor;
    item.endWidth = endWidth * ctx.scaleFactor;
    item.color = DrawColor(ctx);
    item.endColor = endColor;
    // The end colour is set apart from DrawColor, so the inherited opacity has to be multiplied in
    // here for the tail to fade along.
    item.endColor.a *= ctx.alpha;
}

void ArrowTutorial::Bind(ArrowTutorial& a, TemplateFields& f) {
    if (f.Has("trail")) f.ComponentRef("trail", a.trail);
    // Each current value serves as the fallback, so a field left out of the template keeps the
    // default from the class.
    a.from = f.Vector("from", a.from);
    a.moveTime = f.Float("moveTime", a.moveTime);
    a.pressTime = f.Float("pressTime", a.pressTime);
    a.restTime = f.Float("restTime", a.restTime);
}

void ArrowTutorial::ResetTrail() {
    if (trail) trail->Clear();
}

void ArrowTutorial::OnEnable() {
    RectTransform* rect = GetComponent<RectTransform>();
    if (!rect) return;
    if (!m_Placed) {
        // Taken on the first enabling only. Cycle moves the anchor, and m_Rest has to stay the
        // place the template gave it.
        m_Rest = rect->anchoredPosition;
        m_Placed = true;
    }
    Cycle();
}

void ArrowTutorial::OnDisable() {
    // m_Step holds whichever part of the round is running, including the rest between rounds, so
    // no further Cycle starts while disabled. Position and scale are then put back in case the
    // round was cut off halfway.
    m_Step.Kill();
    RectTransform* rect = GetComponent<RectTransform>();
    GetWorld().GetTweens().Kill(rect);
    GetWorld().GetTweens().Kill(&GetNode());
    if (rect && m_Placed) rect->anchoredPosition = m_Rest;
    GetNode().SetLocalScale({1.0f, 1.0f, 1.0f});
}

// One round: back to the start without a streak, glide in, press, let go, rest.
void ArrowTutorial::Cycle() {
    RectTransform* rect = GetComponent<RectTransform>();
    if (!rect) return;
    Tweens& tweens = GetWorld().GetTweens();
    // With the default offset, a rest position of (0, 0) starts the glide at (120, -160), 200
    // units away.
    rect->anchoredPosition = m_Rest + from;
    GetNode().SetLocalScale({1.0f, 1.0f, 1.0f});
    ResetTrail();
    // Each completion stores the next part in m_Step, so one handle is enough to stop the chain.
    // With the default times a round lasts 0.6 + 0.12 + 0.12 + 0.5 = 1.34 seconds.
    m_Step = tweens.AnchorMove(rect, m_Rest, moveTime).OnComplete([this] {
        Node* node = &GetNode();
        m_Step = GetWorld().GetTweens().Scale(node, 0.82f, pressTime).OnComplete([this, node] {
            m_Step = GetWorld().GetTweens().Scale(node, 1.0f, pressTime).OnComplete([this] {
                m_Step = GetWorld().DelayedCall(restTime, [this] { Cycle(); }, TimeKind::Scaled);
                m_Step.SetLink(this);
            });
            m_Step.SetLink(this);
        });
        m_Step.SetLink(this);
    });
    m_Step.SetLink(this);
}
