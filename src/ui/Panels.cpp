/*
 * Wires the settings, shop and reward popup screens to the stored player data and the services.
 * Bind takes the controls from a template; Start relies on them being bound, hooks up their
 * listeners and brings the panels to their closed state. In settings, a changed control writes to
 * PlayerData, and a new volume is then passed on to the sound, while ShowStored carries values the
 * other way after a start, a reset or an import. The popup can come up over an open shop, so it
 * switches the shop's panel off and on.
 */
#include "ui/Panels.h"

#include <string>

#include "engine/World.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "flow/Facade.h"
#include "infra/Strings.h"
#include "progress/PlayerData.h"
#include "services/Services.h"
#include "ui/Access.h"
#include "ui/Controls.h"
#include "ui/AdManager.h"
#include "ui/ButtonEffect.h"
#include "ui/Confirm.h"
#include "ui/Gameplay.h"
#include "ui/Language.h"
#include "ui/LevelList.h"
#include "ui/Transfer.h"
#include "ui/UIManager.h"

using namespace engine;


// ---- settings ---------------------------------------------------------------------------------

void pfb_Settings::Bind(pfb_Settings& s, TemplateFields& f) {
    s.BindControl(f, "btnBack", s.btnBack);
    s.BindControl(f, "resetProgress", s.resetProgress);
    s.BindControl(f, "musicSlider", s.musicSlider);
    s.BindControl(f, "sfxSlider", s.sfxSlider);
    s.BindControl(f, "vibration", s.vibration);
    s.BindControl(f, "keyRepeat", s.keyRepeat);
    s.BindControl(f, "noWayBack", s.noWayBack);
    s.BindNode(f, "settings", &s.settings);
    // A template may lack these three, so the code that uses them tests the pointer first.
    if (f.Has("btnAccess")) s.BindControl(f, "btnAccess", s.btnAccess);
    if (f.Has("exportProgress")) s.BindControl(f, "exportProgress", s.exportProgress);
    if (f.Has("importProgress")) s.BindControl(f, "importProgress", s.importProgress);
}

// The listeners keep the transfer pointer found when Start runs this; with no UIManager or
// transfer screen at that moment, the two buttons get no listener.
void pfb_Settings::BindTransfer() {
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->pfb_Transfer) return;
    pfb_Transfer* transfer = ui->pfb_Transfer;
    if (exportProgress) exportProgress->Callback.AddListener([transfer] { transfer->ShowExport(); });
    if (importProgress) importProgress->Callback.AddListener([transfer] { transfer->ShowImport(); });
    // ShowStored sets the sliders without notifying, so no slider handler fires and the sound has
    // to be updated separately.
    transfer->SetOnImported([this] {
        ShowStored();
        UpdateSettings();
    });
}

// Setting without notification keeps the panel's own listeners out of it; otherwise showing a
// value would store it again, and an enabled vibration toggle would buzz. Without player data the
// controls stay as they are.
void pfb_Settings::ShowStored() {
    ::PlayerData* data = Facade::Data();
    if (!data) return;
    musicSlider->SetValueWithoutNotify(data->MusicVolume());
    sfxSlider->SetValueWithoutNotify(data->SFXVolume());
    // Switches are stored as numbers and just 1 counts as on: 0 shows off, and so would 2.
    vibration->SetIsOnWithoutNotify(data->Vibration() == 1);
    keyRepeat->SetIsOnWithoutNotify(data->KeyRepeat() == 1);
    noWayBack->SetIsOnWithoutNotify(data->NoWayBack() == 1);
}

void pfb_Settings::Start() {
    ShowStored();
    musicSlider->onValueChanged.AddListener([this](float v) { MusicSliderChanged(v); });
    sfxSlider->onValueChanged.AddListener([this](float v) { SFXSliderChanged(v); });
    vibration->onValueChanged.AddListener([this](bool on) { VibrationStatus(on); });
    keyRepeat->onValueChanged.AddListener([this](bool on) { KeyRepeatStatus(on); });
    noWayBack->onValueChanged.AddListener([this](bool on) { NoWayBackStatus(on); });
    btnBack->Callback.AddListener([this] { OnBack(); });
    resetProgress->Callback.AddListener([this] { OnResetProgress(); });
    if (btnAccess) {
        // Looks the screen up at each press, so it need not exist yet when Start runs.
        btnAccess->Callback.AddListener([] {
            if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_Access) ui->pfb_Access->OnOpen();
        });
    }
    BindTransfer();
    // The authored scale has to be read before the tween to zero starts, as OnSettings grows the
    // panel back to it.
    if (settings) {
        defaultScalSettings = settings->LocalScale();
        GetWorld().GetTweens().Scale(settings, 0.0f, kCloseTime);
    }
}

void pfb_Settings::OnSettings() { GrowPanel(settings, defaultScalSettings, kOpenTime); }
void pfb_Settings::OnBack() { ShrinkPanel(settings, kCloseTime); }

// UpdateVolume takes no value, so the new volume goes into the player data before the call.
void pfb_Settings::MusicSliderChanged(float value) {
    if (::PlayerData* data = Facade::Data()) data->SetMusicVolume(value);
    UpdateSettings();
}

void pfb_Settings::SFXSliderChanged(float value) {
    if (::PlayerData* data = Facade::Data()) data->SetSFXVolume(value);
    UpdateSettings();
}

void pfb_Settings::VibrationStatus(bool isOn) {
    ::PlayerData* data = Facade::Data();
    if (!data) return;
    data->SetVibration(isOn ? 1 : 0);
    // Switching on answers with one buzz, after the setting is stored; switching off is silent.
    if (isOn) Services::Haptics().PlayVibrationByType(VIBRATION_TYPE::MEDIUM);
}

void pfb_Settings::NoWayBackStatus(bool isOn) {
    if (::PlayerData* data = Facade::Data()) data->SetNoWayBack(isOn ? 1 : 0);
}

void pfb_Settings::KeyRepeatStatus(bool isOn) {
    if (::PlayerData* data = Facade::Data()) data->SetKeyRepeat(isOn ? 1 : 0);
}

void pfb_Settings::UpdateSettings() { Services::Sound().UpdateVolume(); }

void pfb_Settings::OnResetProgress() {
    // One tap would otherwise lose every level won.
    UIManager* ui = UIManager::Instance();
    // With no confirm screen to ask through, nothing is reset.
    if (!ui || !ui->pfb_Confirm) return;
    ui->pfb_Confirm->Ask(Tr("confirm.reset.question"), Tr("confirm.reset.yes"), Tr("confirm.cancel"), [this] { ResetProgress(); });
}

void pfb_Settings::ResetProgress() {
    UIManager* ui = UIManager::Instance();
    ::PlayerData* data = Facade::Data();
    if (!ui || !data) return;
    // After a reset the controls and the sound follow the stored defaults, so what the panel
    // shows is what is stored.
    auto reset = [this] {
        // Looked up again because this can run half a second after the check above.
        if (::PlayerData* d = Facade::Data()) d->Reset();
        language::Apply(); // back to the system's language, unless this run has its --lang
        ShowStored();
        if (UIManager* u = UIManager::Instance(); u && u->pfb_Access) u->pfb_Access->ShowStored();
        if (UIManager* u = UIManager::Instance(); u && u->pfb_Controls) u->pfb_Controls->ShowStored();
        UpdateSettings();
    };
    // At home the reset runs at once and the panel closes. Over a level, OnHome runs first and the
    // reset follows 0.5 seconds later, linked to this screen because the lambda holds its pointer.
    if (ui->isHome) {
        reset();
        OnBack();
    } else {
        if (ui->pfb_Gameplay) ui->pfb_Gameplay->OnHome();
        GetWorld().DelayedCall(kResetDelay, reset).SetLink(this);
    }
}

// ---- shop and popup ---------------------------------------------------------------------------

void pfb_Shop::Bind(pfb_Shop& s, TemplateFields& f) {
    s.BindControl(f, "back", s.back);
    s.BindControl(f, "hint_Ads", s.hint_Ads);
    s.BindNode(f, "shop", &s.shop);
    if (f.Has("hintCount")) s.BindControl(f, "hintCount", s.hintCount);
}

// Compares the count each frame but writes the text just when it differs. m_ShownCount starts at
// -1, so a count of 0 is still written the first time; going from 3 to 6 while the shop shows
// rewrites it once.
void pfb_Shop::Update() {
    ::PlayerData* data = Facade::Data();
    if (!hintCount || !data || !IsVisible() || data->HintCount() == m_ShownCount) return;
    m_ShownCount = data->HintCount();
    hintCount->text = TrCount("shop.have", m_ShownCount);
}

void pfb_Shop::Start() {
    // The shop closes at once, without a tween. Its authored scale must be saved before it is
    // zeroed, or OnShop would have nothing to grow to.
    if (shop) {
        defaultScaleShop = shop->LocalScale();
        shop->SetLocalScale({0.0f, 0.0f, 0.0f});
    }
    back->Callback.AddListener([this] { OnBack(); });
    hint_Ads->Callback.AddListener([this] { OnHintAds(); });
}

void pfb_Shop::OnShop() { GrowPanel(shop, defaultScaleShop, kOpenTime); }
void pfb_Shop::OnBack() { ShrinkPanel(shop, kCloseTime); }

// The shop stays open behind the ad; the popup comes up over it once the reward is paid.
void pfb_Shop::OnHintAds() { Services::Ads().ShowReward(&AdManager::EarnHint); }

void pfb_Popup::Bind(pfb_Popup& s, TemplateFields& f) {
    s.BindControl(f, "btnNext", s.btnNext);
    s.BindControl(f, "btnNext2", s.btnNext2);
    s.BindControl(f, "hintNumber", s.hintNumber);
    s.BindNode(f, "hintPopup", &s.hintPopup);
}

void pfb_Popup::Start() {
    btnNext->Callback.AddListener([this] { OnNext(); });
    btnNext2->Callback.AddListener([this] { OnNext(); });
    // The popup's panels are the hint panel and its siblings.
    popups.clear();
    if (hintPopup && hintPopup->Parent()) {
        for (Node* panel : hintPopup->Parent()->Children()) popups.push_back(panel);
    } else if (hintPopup) {
        popups.push_back(hintPopup);
    }
    for (Node* panel : popups) panel->SetActive(false);
}

// The siblings go off before the hint panel comes on, so no other panel shows beside it. A number
// of 3 reads "x3".
void pfb_Popup::ShowBoughtHintPopUp(int32_t number) {
    ActiveNormalPopup(true);
    for (Node* panel : popups) panel->SetActive(false);
    if (hintPopup) hintPopup->SetActive(true);
    if (hintNumber) hintNumber->text = "x" + std::to_string(number);
}

void pfb_Popup::OnNext() { ActiveNormalPopup(false); }

// Coming up over a visible shop turns the shop's panel off; coming up without one, or going away,
// leaves it on. Both directions must pass through here, or the panel would stay off.
void pfb_Popup::ActiveNormalPopup(bool active) {
    UIBehavior::ActiveNormalPopup(active);
    UIManager* ui = UIManager::Instance();
    pfb_Shop* shop = ui ? ui->pfb_Shop : nullptr;
    if (!shop || !shop->shop) return;
    // Up over an open shop, the popup stands in for its panel; gone, the panel comes back.
    shop->shop->SetActive(!(active && shop->IsVisible()));
}
