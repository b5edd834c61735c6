/*
 * Draws the local mediation's ads and keeps bottom control groups clear of the banner.
 * AdOverlays::Initialize makes the overlays hidden, hands the sdk to the two full-screen ones and
 * only then becomes its presenter, after which OpenAd, CloseAd and SetBanner drive them. While
 * visible, those two read the remaining time from the sdk in Update, and their close buttons ask
 * the sdk to close rather than hiding anything themselves. BannerRoom works apart from them,
 * taking the banner's space from AdMediationManager.
 */
#include "ui/AdOverlay.h"

#include "engine/ui/UiSystem.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Template.h"
#include "engine/ui/Text.h"
#include "infra/EventHandler.h"
#include "infra/EventID.h"
#include "infra/Strings.h"
#include "services/AdMediationManager.h"
#include "ui/ButtonEffect.h"
#include "ui/Decor.h"
#include "ui/LevelList.h"

using namespace engine;

namespace {
// Whole seconds as a countdown shows them: 2.1 s left reads 3.
int Ceil(float seconds) { return static_cast<int>(std::ceil(seconds - 1e-4f)); }
} // namespace

// ---- interstitial -----------------------------------------------------------------------------

void pfb_AdInter::Bind(pfb_AdInter& s, TemplateFields& f) {
    s.BindControl(f, "btnClose", s.btnClose);
    s.BindControl(f, "closeTimer", s.closeTimer);
}

void pfb_AdInter::Start() { btnClose->Callback.AddListener([this] { OnClose(); }); }

void pfb_AdInter::Open() {
    ActiveNormalPopup(true);
    // No count from zero up equals -1, so the Update below sets the button and the timer at once,
    // even for an ad that can already be closed.
    m_Shown = -1;
    Update();
}

void pfb_AdInter::Update() {
    if (!IsVisible() || !sdk) return;
    const float remaining = sdk->CloseRemaining();
    // With 2.1 s left this is 3, and the wake below comes within 0.1 s, when 2.0 is reached and
    // the count turns to 2. Ceil takes 1e-4 off first, so that a rounding remainder such as
    // 3.00005 reads 3 and not 4.
    const int left = Ceil(remaining);
    // The count shows whole seconds: the next frame to draw is when it goes down by one.
    if (left > 0) GetWorld().WakeWithin(remaining - static_cast<float>(left - 1));
    if (left == m_Shown) return;
    m_Shown = left;
    btnClose->GetNode().SetActive(left <= 0);
    // The timer's parent is switched rather than the text alone, so whatever else it holds goes
    // too. The tests are opposites: the button appears as the timer leaves.
    if (Node* timer = closeTimer->GetNode().Parent()) timer->SetActive(left > 0);
    closeTimer->text = std::to_string(left);
}

void pfb_AdInter::OnClose() {
    if (sdk) sdk->CloseAd();
}

// ---- rewarded ---------------------------------------------------------------------------------

void pfb_AdReward::Bind(pfb_AdReward& s, TemplateFields& f) {
    s.BindControl(f, "btnClose", s.btnClose);
    s.BindControl(f, "countdown", s.countdown);
    s.BindNode(f, "progress", &s.progress);
    s.BindNode(f, "worm", &s.worm);
}

void pfb_AdReward::Start() {
    btnClose->Callback.AddListener([this] { OnClose(); });
    // Update places the worm from this point by the share played instead of adding steps, so the
    // frame rate does not alter its path and the next ad starts from the same place.
    if (const RectTransform* rect = worm->GetComponent<RectTransform>()) m_WormStart = rect->anchoredPosition;
}

void pfb_AdReward::Open() {
    ActiveNormalPopup(true);
    m_Shown = -1;
    Update();
}

void pfb_AdReward::Update() {
    if (!IsVisible() || !sdk) return;
    const AdConfig& config = AdMediationManager::HasInstance() ? AdMediationManager::Instance()->Config() : AdConfig{};
    // A duration of zero or less would make the division below meaningless, so 1 stands in for it.
    const float duration = config.rewardDuration > 0.0f ? config.rewardDuration : 1.0f;
    const float left = sdk->RewardRemaining();
    // With 7.5 s left of 30, played is 0.75: the bar is at three quarters of its width and the
    // worm 270 units left of its start. The clamp holds both within their ends if the remaining
    // time exceeds the configured duration.
    const float played = std::clamp(1.0f - left / duration, 0.0f, 1.0f);
    // The bar and the worm move every frame the video plays; the text only once a second.
    if (left > 0.0f) GetWorld().WakeWithin(0.0);
    progress->SetLocalScale({played, 1.0f, 1.0f});
    if (RectTransform* rect = worm->GetComponent<RectTransform>()) {
        rect->anchoredPosition = {m_WormStart.x - 360.0f * played, m_WormStart.y};
    }
    const int seconds = Ceil(left);
    if (seconds == m_Shown) return;
    m_Shown = seconds;
    countdown->text = seconds > 0 ? TrFormat("ad.rewardIn", {std::to_string(seconds)}) : Tr("ad.rewardEarned");
}

void pfb_AdReward::OnClose() {
    if (sdk) sdk->CloseAd();
}

// ---- banner -----------------------------------------------------------------------------------

void pfb_AdBanner::Bind(pfb_AdBanner& s, TemplateFields& f) { s.BindNode(f, "strip", &s.strip); }

void pfb_AdBanner::Show(bool shown, float height, Color background) {
    ActiveNormalPopup(shown);
    if (!strip) return;
    if (RectTransform* rect = strip->GetComponent<RectTransform>()) rect->sizeDelta.y = height;
    if (Image* image = strip->GetComponent<Image>()) image->color = background;
}

// ---- the overlays -----------------------------------------------------------------------------

const std::vector<std::string>& AdOverlays::ScreenNames() {
// The names come from the same table as the fields in the header, so an overlay added there is
// also loaded and made here without a second list to keep in step.
#define SAWDUST_SCREEN_NAME(TYPE) #TYPE,
    static const std::vector<std::string> names = {SAWDUST_SCREENS_OF(AdOverlays, SAWDUST_SCREEN_NAME)};
#undef SAWDUST_SCREEN_NAME
    return names;
}

std::string AdOverlays::Initialize(TemplateLoader& loader, LocalMediation& sdk) {
    // A repeated call succeeds without doing anything: the first overlays and the first sdk stay.
    if (!m_Screens.empty()) return {};
    // All templates are loaded before any overlay is made, so a template that fails to load leaves
    // nothing to take down.
    for (const std::string& name : ScreenNames()) {
        if (auto failure = loader.Load(name)) return failure->ToString();
    }
    std::string error;
    // The field's own pointer type decides which component is looked for. After the first error
    // the remaining calls do nothing, so that error is the one returned.
    auto make = [&](const std::string& name, auto*& out) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(out)>>;
        if (!error.empty()) return;
        TemplateError failure;
        Node* root = loader.Instantiate(GetWorld(), name, nullptr, &failure);
        if (!root) {
            error = failure.ToString();
            return;
        }
        out = root->GetComponent<T>();
        if (!out) {
            error = loader.FileFor(name) + ": /components: the overlay needs a " + name + " component";
            // This root is not in m_Screens yet, so the clean-up after the loop of makes would
            // miss it.
            GetWorld().Destroy(root);
            return;
        }
        out->ActiveNormalPopup(false);
        m_Screens.push_back(out);
    };
#define SAWDUST_SCREEN_MAKE(TYPE) make(#TYPE, TYPE);
    SAWDUST_SCREENS_OF(AdOverlays, SAWDUST_SCREEN_MAKE)
#undef SAWDUST_SCREEN_MAKE
    if (!error.empty()) {
        // All or nothing: the overlays already made go, the emptied list lets a later call try
        // again, and the fields return to null because the presenter methods test them.
        for (UIBehavior* screen : m_Screens) GetWorld().Destroy(&screen->GetNode());
        m_Screens.clear();
#define SAWDUST_SCREEN_FORGET(TYPE) TYPE = nullptr;
        SAWDUST_SCREENS_OF(AdOverlays, SAWDUST_SCREEN_FORGET)
#undef SAWDUST_SCREEN_FORGET
        return error;
    }
    pfb_AdInter->sdk = &sdk;
    pfb_AdReward->sdk = &sdk;
    sdk.SetPresenter(this);
    return {};
}

UIBehavior* AdOverlays::Find(std::string_view name) const {
    for (UIBehavior* screen : m_Screens) {
        if (screen->GetNode().Name() == name) return screen;
    }
    return nullptr;
}

bool AdOverlays::FullScreenShown() const {
    return (pfb_AdInter && pfb_AdInter->IsVisible()) || (pfb_AdReward && pfb_AdReward->IsVisible());
}

void AdOverlays::OpenAd(AdKind kind, const AdInfo&) {
    if (kind == AdKind::Rewarded) {
        if (pfb_AdReward) pfb_AdReward->Open();
    } else if (pfb_AdInter) {
        pfb_AdInter->Open();
    }
}

void AdOverlays::CloseAd() {
    // The call does not say which ad has ended, so both are hidden. The banner is left alone, as
    // SetBanner alone governs it.
    if (pfb_AdInter) pfb_AdInter->ActiveNormalPopup(false);
    if (pfb_AdReward) pfb_AdReward->ActiveNormalPopup(false);
}

void AdOverlays::SetBanner(bool shown, float height, AdColor background) {
    if (pfb_AdBanner) pfb_AdBanner->Show(shown, height, Color{background.r, background.g, background.b, background.a});
}

void AdOverlays::ShowDebugger(const std::string&) {
    // The mediation logs its state; there is no screen of its own to open here.
}

// ---- room for the banner ----------------------------------------------------------------------

void BannerRoom::Start() {
    EventHandler::RegisterEvent(EventID::m_rebuild_layout, Action<>::Bind(this, &BannerRoom::RebuildLayout));
    m_Registered = true;
    RebuildLayout();
}

BannerRoom::~BannerRoom() {
    // Only what Start registered is taken back. Left in place, the event would call into a
    // destroyed component.
    if (m_Registered) EventHandler::UnregisterEvent(EventID::m_rebuild_layout, Action<>::Bind(this, &BannerRoom::RebuildLayout));
}

void BannerRoom::RebuildLayout() {
    const AdMediationManager* ads = AdMediationManager::HasInstance() ? AdMediationManager::Instance() : nullptr;
    // The banner keeps its size whatever the text size (its canvas does not follow it), so the
    // room it takes is fewer units of a canvas that does.
    m_UiScale = engine::UiSystem::Of(GetWorld()).UiScale();
    // A banner space of 100 at a UI scale of 1.25 gives a lift of 80. Without the mediation the
    // lift is 0 and the group returns to its place.
    Apply(ads ? ads->BannerSpace() / m_UiScale : 0.0f);
}

void BannerRoom::Update() {
    // A new scale changes the lift even when the banner itself has not changed.
    if (engine::UiSystem::Of(GetWorld()).UiScale() != m_UiScale) RebuildLayout();
}

void BannerRoom::Apply(float lift) {
    if (lift == m_Lift) return;
    m_Lift = lift;
    // A group with a LandscapeLayout is placed by that component, so its rect is not touched here.
    if (auto* landscape = GetComponent<LandscapeLayout>()) {
        landscape->SetLift(lift);
        return;
    }
    RectTransform* rect = GetComponent<RectTransform>();
    if (!rect) return;
    auto* list = GetComponent<MenuZone>();
    // Measured before the rect changes, because ViewResized at the end is given the old height.
    const float listHeight = list ? list->ViewHeight() : 0.0f;
    // Recorded once, before the first change. Lifts are measured from here and do not add up: 80
    // followed by 60 leaves the group 60 above its place, not 140.
    if (!m_Recorded) {
        m_Recorded = true;
        m_Position = rect->anchoredPosition;
        m_Size = rect->sizeDelta;
    }
    if (rect->anchorMin.y == rect->anchorMax.y) {
        // Anchored at one height: the whole group moves up.
        rect->anchoredPosition = {m_Position.x, m_Position.y + lift};
    } else {
        // Stretched: the top edge stays, the bottom edge comes up.
        // Across, the group keeps whatever width and place it has now (the level list sets its own).
        rect->sizeDelta = {rect->sizeDelta.x, m_Size.y - lift};
        // The size shrinks about the pivot. With a pivot of 0.5 and a lift of 80, each edge comes
        // in by 40; moving up by 40 puts the top edge back and leaves the bottom one 80 higher.
        rect->anchoredPosition = {rect->anchoredPosition.x, m_Position.y + lift * (1.0f - rect->pivot.y)};
    }
    if (list) list->ViewResized(listHeight);
}
