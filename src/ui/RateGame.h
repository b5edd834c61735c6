#pragma once
#include <cstdint>
#include <string>

#include "engine/Math.h"
#include "engine/Timeline.h"
#include "services/IRatePrompt.h"
#include "ui/UIBehavior.h"

class ButtonEffect;
namespace engine {
class Image;
struct Sprite;
}

// The rate dialog's logo: two pictures taking turns every 0.3 s, the first one first.
class Logo_RateGame : public engine::Component {
public:
    static constexpr float kFrameTime = 0.3f;

    const engine::Sprite* sprites[2] = {nullptr, nullptr};
    engine::Image* image = nullptr;
    int32_t number = 0; // the picture shown next

protected:
    void Start() override;
    void Update() override;

private:
    // Picture k shows from k * kFrameTime after the start, for ever. Counted from the clock
    // rather than waited for, so a logo nobody can see (its dialog faded out) does not wake
    // an idle window: it catches up on the next frame that is drawn anyway.
    void Show(int64_t step);
    double m_Begin = 0.0;
    int64_t m_Step = -1;
};

// What the player answered the rate prompt, as kept in the preferences ("RateGame"):
// "" never asked (or not answered), "later SECONDS" (when Later was pressed, by the wall
// clock), "never", "rated". Anything else reads as never asked.
struct RateAnswer {
    enum class Kind { None, Later, Never, Rated };
    static constexpr int64_t kLaterWait = 3 * 24 * 60 * 60; // three days

    Kind kind = Kind::None;
    int64_t laterAt = 0;

    static RateAnswer Parse(const std::string& stored);
    std::string ToString() const;

    // Whether the prompt may appear at `now`: not after Never or Rate, and after Later once
    // three days have passed.
    bool MayAsk(int64_t now) const;
};

// The game's own rate prompt, over whatever screen is up. The result screen asks for it; it
// appears only when the player's last answer allows, and stays until one of its three buttons
// is pressed: Rate (the store page, which the desktop only names in the log), Later, Never.
class pfb_RateGame : public UIBehavior, public IRatePrompt {
public:
    static constexpr float kOpenTime = 0.3f;
    static constexpr float kCloseTime = 0.15f;

    ButtonEffect* btnRate = nullptr;
    ButtonEffect* btnLater = nullptr;
    ButtonEffect* btnNever = nullptr;
    engine::Node* panel = nullptr;
    engine::Vec3 defaultPanelScale{1.0f, 1.0f, 1.0f};
    std::string storeAddress; // the game's page in the store, from the template

    // IRatePrompt: opens the dialog if the stored answer and the clock allow it.
    void Show() override;
    void OnRate();
    void OnLater();
    void OnNever();

    // Open and waiting for an answer.
    bool IsAsking() const { return m_Asking; }
    // Hidden from outside (every screen hidden on the way home) is not an answer: the next
    // request asks again.
    void ActiveNormalPopup(bool active) override;

    static void Bind(pfb_RateGame& screen, engine::TemplateFields& fields);

protected:
    void Awake() override;
    void Start() override;

private:
    void Answer(const RateAnswer& answer);
    bool m_Asking = false;
};
