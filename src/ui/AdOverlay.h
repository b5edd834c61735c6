#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "infra/MonoSingleton.h"
#include "services/LocalMediation.h"
#include "ui/ScreenTable.h"
#include "ui/UIBehavior.h"

class ButtonEffect;
class LandscapeLayout;
namespace engine {
class Text;
class Image;
class TemplateLoader;
class RectTransform;
} // namespace engine

// The local mediation's interstitial: a house ad over everything, closable once its timer
// has run out.
class pfb_AdInter : public UIBehavior {
public:
    ButtonEffect* btnClose = nullptr;
    engine::Text* closeTimer = nullptr;
    LocalMediation* sdk = nullptr;

    void Open();
    void OnClose();
    static void Bind(pfb_AdInter& screen, engine::TemplateFields& fields);

protected:
    void Start() override;
    void Update() override;

private:
    int m_Shown = -1; // the whole seconds the timer shows
};

// The rewarded video: a countdown, a progress bar and a worm crossing its board as it plays.
// Closing it before the end forfeits the reward.
class pfb_AdReward : public UIBehavior {
public:
    ButtonEffect* btnClose = nullptr;
    engine::Text* countdown = nullptr;
    engine::Node* progress = nullptr;
    engine::Node* worm = nullptr;
    LocalMediation* sdk = nullptr;

    void Open();
    void OnClose();
    static void Bind(pfb_AdReward& screen, engine::TemplateFields& fields);

protected:
    void Start() override;
    void Update() override;

private:
    int m_Shown = -1;
    engine::Vec2 m_WormStart;
};

// The banner strip at the bottom of the screen.
class pfb_AdBanner : public UIBehavior {
public:
    engine::Node* strip = nullptr;

    void Show(bool shown, float height, engine::Color background);
    static void Bind(pfb_AdBanner& screen, engine::TemplateFields& fields);
};

// Draws the local mediation's ads as the game's own overlays, above every screen. They are
// not screens of the screen manager: a screen change never takes an ad down under the
// mediation's feet.
class AdOverlays : public MonoSingleton<AdOverlays>, public IAdPresenter {
public:
    // One field an overlay of the table (ui/ScreenTable.h), named as its type.
#define SAWDUST_SCREEN_FIELD(TYPE) ::TYPE* TYPE = nullptr;
    SAWDUST_SCREENS_OF(AdOverlays, SAWDUST_SCREEN_FIELD)
#undef SAWDUST_SCREEN_FIELD

    static const std::vector<std::string>& ScreenNames();

    // Makes the three overlays from their templates, hidden, and presents `sdk`'s ads with
    // them. Empty on success, else the template error.
    std::string Initialize(engine::TemplateLoader& loader, LocalMediation& sdk);
    UIBehavior* Find(std::string_view name) const;
    // An interstitial or a rewarded video has the screen.
    bool FullScreenShown() const;
    // The same for the running app, false when it has no ads.
    static bool FullScreenAdShown() { return HasInstance() && Instance()->FullScreenShown(); }

    void OpenAd(AdKind kind, const AdInfo& ad) override;
    void CloseAd() override;
    void SetBanner(bool shown, float height, AdColor background) override;
    void ShowDebugger(const std::string& text) override;

private:
    std::vector<UIBehavior*> m_Screens;
};

// Keeps a bottom control group clear of the banner: on "rebuild_layout" it raises the group
// (or, for a rect stretched to the bottom, its bottom edge) by the room the banner takes.
class BannerRoom : public engine::Component {
public:
    ~BannerRoom() override;
    void RebuildLayout();
    float Lift() const { return m_Lift; }

protected:
    void Start() override;
    void Update() override;

private:
    void Apply(float lift);
    float m_UiScale = 1.0f;
    bool m_Registered = false;
    bool m_Recorded = false;
    engine::Vec2 m_Position, m_Size;
    float m_Lift = 0.0f;
};
