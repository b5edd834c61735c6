/*
 * Connects the accessibility page's controls to the player's stored settings. Bind fills the
 * control pointers from the template, Start shows the stored values before it hooks up the
 * listeners, and the listeners write straight to PlayerData, fetched afresh through
 * Facade::Data(), so the page keeps no copy of a setting. OnOpen reads the stored values again
 * before the panel grows.
 */
#include "ui/Access.h"

#include <iterator>
#include <string>

#include "engine/World.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "flow/Facade.h"
#include "progress/PlayerData.h"
#include "ui/ButtonEffect.h"
#include "ui/Controls.h"
#include "ui/Panels.h"
#include "ui/Language.h"
#include "ui/UIManager.h"

using namespace engine;

void pfb_Access::Bind(pfb_Access& s, TemplateFields& f) {
    s.BindControl(f, "btnBack", s.btnBack);
    s.BindControl(f, "leftHanded", s.leftHanded);
    s.BindControl(f, "reducedMotion", s.reducedMotion);
    s.BindControl(f, "highContrast", s.highContrast);
    s.BindControl(f, "textSize", s.textSize);
    RequiredRef(f, "textSizeLabel", s.textSizeLabel);
    s.BindNode(f, "panel", &s.panel);
    // These two pointers stay null when the template lacks the field, so they are tested before
    // each use.
    if (f.Has("btnControls")) s.BindControl(f, "btnControls", s.btnControls);
    if (f.Has("btnLanguage")) s.BindControl(f, "btnLanguage", s.btnLanguage);
}

void pfb_Access::ShowStored() {
    const ::PlayerData* data = Facade::Data();
    if (!data) return;
    // Set without notifying, so that showing a value does not store it again through the
    // listeners.
    leftHanded->SetIsOnWithoutNotify(data->LeftHanded() == 1);
    reducedMotion->SetIsOnWithoutNotify(data->ReducedMotion() == 1);
    highContrast->SetIsOnWithoutNotify(data->HighContrast() == 1);
    ShowTextSize(data->TextSize());
    if (btnLanguage) language::ShowName(*btnLanguage);
}

void pfb_Access::ShowTextSize(int32_t percent) {
    // Three short labels made once; a tap shows one of them, nothing built per tap.
    static const std::string kLabels[] = {"100%", "125%", "150%"};
    // The two arrays pair up by index and must keep the same order. A percent found in neither
    // leaves the label as it was.
    for (size_t i = 0; i < std::size(kTextSizes); ++i) {
        if (kTextSizes[i] == percent) textSizeLabel->text = kLabels[i];
    }
}

void pfb_Access::Start() {
    ShowStored();
    leftHanded->onValueChanged.AddListener([](bool on) {
        if (::PlayerData* data = Facade::Data()) data->SetLeftHanded(on ? 1 : 0);
    });
    reducedMotion->onValueChanged.AddListener([](bool on) {
        if (::PlayerData* data = Facade::Data()) data->SetReducedMotion(on ? 1 : 0);
    });
    highContrast->onValueChanged.AddListener([](bool on) {
        if (::PlayerData* data = Facade::Data()) data->SetHighContrast(on ? 1 : 0);
    });
    textSize->Callback.AddListener([this] {
        ::PlayerData* data = Facade::Data();
        if (!data) return;
        // From 150, at is 2 and (2 + 1) % 3 wraps to 100. A stored value that matches no size ends
        // with at = 3, and so goes on to the second size.
        size_t at = 0;
        while (at < std::size(kTextSizes) && kTextSizes[at] != data->TextSize()) ++at;
        data->SetTextSize(kTextSizes[(at + 1) % std::size(kTextSizes)]);
        ShowTextSize(data->TextSize());
    });
    btnBack->Callback.AddListener([this] { OnBack(); });
    if (btnLanguage) {
        btnLanguage->Callback.AddListener([this] {
            language::Choose(language::Next());
            ShowStored();
        });
    }
    if (btnControls) {
        btnControls->Callback.AddListener([] {
            if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_Controls) ui->pfb_Controls->OnOpen();
        });
    }
    if (panel) {
        // The template's scale has to be read before the panel is shrunk to nothing, as OnOpen
        // grows it back to this.
        m_Scale = panel->LocalScale();
        panel->SetLocalScale({0.0f, 0.0f, 0.0f});
    }
}

void pfb_Access::OnOpen() {
    ShowStored();
    GrowPanel(panel, m_Scale, kOpenTime);
}

void pfb_Access::OnBack() {
    // The settings come back under the page as it shrinks away.
    UIManager* ui = UIManager::Instance();
    if (ui && ui->pfb_Settings && ui->pfb_Settings->settings) ui->pfb_Settings->settings->SetActive(true);
    ShrinkPanel(panel, kCloseTime);
}

void pfb_Access::ActiveNormalPopup(bool active) {
    UIBehavior::ActiveNormalPopup(active);
    UIManager* ui = UIManager::Instance();
    if (ui && ui->pfb_Settings && ui->pfb_Settings->settings) ui->pfb_Settings->settings->SetActive(!active);
}
