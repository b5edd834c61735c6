/*
 * Decides whether the player may be asked to rate the game, runs that dialog and animates its
 * two-picture logo. The last answer lives in the player data as a short string: Show parses it and
 * checks it against the clock before growing the panel, and a button press writes the new answer
 * back and shrinks the panel. m_Asking joins the two halves, so a press counts only between an
 * accepted Show and the first answer or outside hide. The logo works on its own, deriving its
 * picture from world time.
 */
#include "ui/RateGame.h"

#include <charconv>
#include <cmath>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "flow/Facade.h"
#include "progress/PlayerData.h"
#include "services/Services.h"
#include "ui/ButtonEffect.h"

using namespace engine;

namespace {
constexpr const char* kLater = "later ";
constexpr const char* kNever = "never";
constexpr const char* kRated = "rated";
} // namespace

RateAnswer RateAnswer::Parse(const std::string& stored) {
    RateAnswer answer;
    if (stored == kNever) {
        answer.kind = Kind::Never;
    } else if (stored == kRated) {
        answer.kind = Kind::Rated;
    } else if (stored.starts_with(kLater)) {
        const char* first = stored.data() + std::char_traits<char>::length(kLater);
        const char* last = stored.data() + stored.size();
        int64_t at = 0;
        const auto [end, error] = std::from_chars(first, last, at);
        // from_chars takes no leading blank and reports overflow, and end must reach the last
        // character: "later 120" gives 120, while "later ", "later 12x" and "later -5" stay None.
        // The empty check comes before first is read.
        if (error == std::errc() && end == last && first != last && *first != '-') {
            answer.kind = Kind::Later;
            answer.laterAt = at;
        }
    }
    return answer;
}

std::string RateAnswer::ToString() const {
    switch (kind) {
    case Kind::Later: return kLater + std::to_string(laterAt);
    case Kind::Never: return kNever;
    case Kind::Rated: return kRated;
    case Kind::None: break;
    }
    return {};
}

bool RateAnswer::MayAsk(int64_t now) const {
    switch (kind) {
    case Kind::None: return true;
    // With Later pressed at 1000, 260199 is still too early and 260200 is allowed, the wait being
    // 259200 seconds.
    case Kind::Later: return now - laterAt >= kLaterWait;
    case Kind::Never:
    case Kind::Rated: break;
    }
    return false;
}

void pfb_RateGame::Bind(pfb_RateGame& s, TemplateFields& f) {
    s.BindControl(f, "btnRate", s.btnRate);
    s.BindControl(f, "btnLater", s.btnLater);
    s.BindControl(f, "btnNever", s.btnNever);
    s.BindNode(f, "panel", &s.panel);
    s.storeAddress = f.String("storeAddress", s.storeAddress);
}

void pfb_RateGame::Awake() {
    UIBehavior::Awake();
    Services::Install(static_cast<IRatePrompt*>(this));
}

void pfb_RateGame::Start() {
    btnRate->Callback.AddListener([this] { OnRate(); });
    btnLater->Callback.AddListener([this] { OnLater(); });
    btnNever->Callback.AddListener([this] { OnNever(); });
    if (panel) {
        // Saved before the panel is collapsed to zero, since Show grows it back to this scale.
        defaultPanelScale = panel->LocalScale();
        panel->SetLocalScale({0.0f, 0.0f, 0.0f});
    }
}

void pfb_RateGame::Show() {
    ::PlayerData* data = Facade::Data();
    if (!data || m_Asking) return;
    const int64_t now = Services::Clock().NowSeconds();
    const RateAnswer stored = RateAnswer::Parse(data->RateGame());
    if (stored.kind == RateAnswer::Kind::Later && now < stored.laterAt) {
        // The clock went back past the moment Later was pressed: waiting for it to come round
        // again could take years, so the three days start over from now.
        data->SetRateGame(RateAnswer{RateAnswer::Kind::Later, now}.ToString());
        return;
    }
    if (!stored.MayAsk(now)) return;
    m_Asking = true;
    GrowPanel(panel, defaultPanelScale, kOpenTime);
}

void pfb_RateGame::ActiveNormalPopup(bool active) {
    // Only the flag is cleared; the stored answer stays as it was.
    if (!active) m_Asking = false;
    UIBehavior::ActiveNormalPopup(active);
}

void pfb_RateGame::Answer(const RateAnswer& answer) {
    // A second tap while the panel closes is not a second answer.
    if (!m_Asking) return;
    // Cleared before the panel shrinks, so the predicate handed over below does not report the
    // prompt just answered as still open.
    m_Asking = false;
    if (::PlayerData* data = Facade::Data()) data->SetRateGame(answer.ToString());
    ShrinkPanel(panel, kCloseTime, [](const UIBehavior& s) { return static_cast<const pfb_RateGame&>(s).IsAsking(); });
}

void pfb_RateGame::OnRate() {
    // Answer makes the same check, but only after the log line would have been written again.
    if (!m_Asking) return;
    // The desktop has no store to open; a phone's platform layer would open this page.
    Log::Info(storeAddress.empty() ? "rate: the player chose to rate the game; no store page is configured"
                                   : "rate: the player chose to rate the game at " + storeAddress);
    Answer({RateAnswer::Kind::Rated, 0});
}

void pfb_RateGame::OnLater() { Answer({RateAnswer::Kind::Later, Services::Clock().NowSeconds()}); }
void pfb_RateGame::OnNever() { Answer({RateAnswer::Kind::Never, 0}); }

void Logo_RateGame::Start() {
    image = GetComponent<Image>();
    m_Begin = GetWorld().Time();
    Show(0);
}

void Logo_RateGame::Update() {
    World& world = GetWorld();
    const double since = world.Time() - m_Begin;
    // The small addition absorbs rounding: kFrameTime as a float is slightly over 0.3, so 0.6 s
    // divides to just under 2 and would otherwise floor to 1.
    const auto step = static_cast<int64_t>(std::floor(since / kFrameTime + 1e-6));
    if (step != m_Step) Show(step);
    if (CanvasGroup::AlphaAt(GetNode()) <= 0.0f || world.TimeScale() <= 0.0f) return;
    const double next = static_cast<double>(step + 1) * kFrameTime - since;
    // The remainder is in world time: at a time scale of 0.5, 0.3 s left takes 0.6 s to pass. The
    // return above also keeps a zero scale out of this division.
    world.WakeWithin(next / world.TimeScale());
}

void Logo_RateGame::Show(int64_t step) {
    m_Step = step;
    if (image) image->sprite = sprites[step % 2];
    // At step 3, sprites[1] is showing and number is 0.
    number = static_cast<int32_t>((step + 1) % 2);
}
