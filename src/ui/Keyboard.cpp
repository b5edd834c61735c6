#include "ui/Keyboard.h"


#include "engine/World.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "progress/PlayerData.h"
#include "ui/Access.h"
#include "ui/AdOverlay.h"
#include "ui/ButtonEffect.h"
#include "ui/Confirm.h"
#include "ui/NamePad.h"
#include "ui/Controls.h"
#include "ui/DailyCalendar.h"
#include "ui/Editor.h"
#include "ui/Focus.h"
#include "ui/Transfer.h"
#include "ui/Gameplay.h"
#include "ui/GameplayButton.h"
#include "ui/Home.h"
#include "ui/Loading.h"
#include "ui/Panels.h"
#include "ui/RateGame.h"
#include "ui/Result.h"
#include "ui/Tutorial.h"
#include "ui/UIManager.h"

using engine::Input;
using engine::Key;

namespace {
// A press of the button by its key: only when a finger on it would do something.
bool Usable(const UIBehavior& screen, const ButtonEffect* button) {
    return button && button->interactable && button->GetNode().ActiveInHierarchy() && screen.IsVisible() &&
           screen.IsInteractable();
}
bool Press(const UIBehavior& screen, ButtonEffect* button) {
    if (!Usable(screen, button)) return false;
    button->Callback.Invoke();
    return true;
}

bool TutorialStepShown(const pfb_TutorialPanel* tutorial) {
    if (!tutorial) return false;
    for (int step = 1; step <= 5; ++step) {
        if (tutorial->tutorial[step - 1] && tutorial->tutorial[step - 1]->ActiveSelf()) return true;
    }
    return false;
}

} // namespace

bool BoardInputBlocked(const UIManager& ui) {
    if (AdOverlays::FullScreenAdShown()) return true;
    const UIBehavior* panels[] = {ui.pfb_Settings, ui.pfb_Access,  ui.pfb_Controls, ui.pfb_Shop,  ui.pfb_Popup,
                                  ui.pfb_RateGame, ui.pfb_Confirm, ui.pfb_Transfer, ui.pfb_Daily};
    for (const UIBehavior* panel : panels) {
        if (panel && panel->IsVisible()) return true;
    }
    return TutorialStepShown(ui.pfb_TutorialPanel);
}

void KeyControl::Back() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    // A full-screen ad first: its close button once it has one, and nothing before.
    if (AdOverlays::FullScreenAdShown()) {
        AdOverlays& ads = *AdOverlays::Instance();
        if (ads.pfb_AdReward && ads.pfb_AdReward->IsVisible()) {
            Press(*ads.pfb_AdReward, ads.pfb_AdReward->btnClose);
        } else if (ads.pfb_AdInter && ads.pfb_AdInter->IsVisible()) {
            Press(*ads.pfb_AdInter, ads.pfb_AdInter->btnClose);
        }
        return;
    }
    // Then the panels, topmost first. A question already answered and on its way out is
    // passed over: an Escape right after Cancel on the quit question asks it again.
    if (ui->pfb_Confirm && ui->pfb_Confirm->IsAsking()) {
        ui->pfb_Confirm->OnNo();
        return;
    }
    if (ui->pfb_Transfer && ui->pfb_Transfer->IsOpen()) {
        ui->pfb_Transfer->OnClose();
        return;
    }
    if (ui->pfb_RateGame && ui->pfb_RateGame->IsAsking()) {
        ui->pfb_RateGame->OnLater();
        return;
    }
    if (ui->pfb_Popup && ui->pfb_Popup->IsVisible()) {
        ui->pfb_Popup->OnNext();
        return;
    }
    if (ui->pfb_Daily && ui->pfb_Daily->IsOpen()) {
        Press(*ui->pfb_Daily, ui->pfb_Daily->btnClose);
        return;
    }
    if (ui->pfb_Shop && ui->pfb_Shop->IsVisible()) {
        Press(*ui->pfb_Shop, ui->pfb_Shop->back);
        return;
    }
    if (ui->pfb_Controls && ui->pfb_Controls->IsVisible()) {
        if (ui->pfb_Controls->IsInteractable()) ui->pfb_Controls->OnEscape();
        return;
    }
    if (ui->pfb_Access && ui->pfb_Access->IsVisible()) {
        Press(*ui->pfb_Access, ui->pfb_Access->btnBack);
        return;
    }
    if (ui->pfb_Settings && ui->pfb_Settings->IsVisible()) {
        Press(*ui->pfb_Settings, ui->pfb_Settings->btnBack);
        return;
    }
    // A tutorial step takes only its own button; the planks of a screen change, nothing.
    if (TutorialStepShown(ui->pfb_TutorialPanel)) return;
    if (ui->pfb_Loading && ui->pfb_Loading->IsVisible()) return;
    if (ui->pfb_Result && ui->pfb_Result->IsVisible()) {
        Press(*ui->pfb_Result, ui->pfb_Result->btnHome);
        return;
    }
    if (!ui->isHome && ui->pfb_Gameplay && ui->pfb_Gameplay->IsVisible()) {
        Press(*ui->pfb_Gameplay, ui->pfb_Gameplay->btnHome);
        return;
    }
    if (ui->pfb_NamePad && ui->pfb_NamePad->IsOpen()) {
        ui->pfb_NamePad->OnDone();
        return;
    }
    if (ui->pfb_Editor && ui->pfb_Editor->IsVisible()) {
        Press(*ui->pfb_Editor, ui->pfb_Editor->btnBack);
        return;
    }
    if (ui->isHome && ui->pfb_Home && ui->pfb_Home->IsVisible()) Press(*ui->pfb_Home, ui->pfb_Home->btnExit);
}

void KeyControl::Update() {
    const Input& input = GetWorld().GetInput();
    // A pad's B backs out as Escape does.
    if (input.GetKeyDown(Key::Escape) || input.GetKeyDown(Key::PadB)) Back();
    if (input.GetKeyDown(Key::PadStart)) OpenSettings();
    Gameplay(input);
}

void KeyControl::OpenSettings() {
    UIManager* ui = UIManager::Instance();
    if (!ui || BoardInputBlocked(*ui)) return;
    if (ui->pfb_Loading && ui->pfb_Loading->IsVisible()) return;
    if (ui->pfb_Result && ui->pfb_Result->IsVisible()) return;
    if (!ui->isHome && ui->pfb_Gameplay && ui->pfb_Gameplay->IsVisible()) {
        Press(*ui->pfb_Gameplay, ui->pfb_Gameplay->btnSettings);
    } else if (ui->isHome && ui->pfb_Home && ui->pfb_Home->IsVisible()) {
        Press(*ui->pfb_Home, ui->pfb_Home->btnSettings);
    }
}

void KeyControl::Gameplay(const Input& input) {
    UIManager* ui = UIManager::Instance();
    pfb_Gameplay* screen = ui ? ui->pfb_Gameplay : nullptr;
    const bool open = screen && !ui->isHome && !BoardInputBlocked(*ui);
    if (!open) {
        // A key held into a panel does not run on under it or when it closes.
        m_Last.fill(kWaitForPress);
        return;
    }

    // The result screen's Next has Enter and Space once it shows.
    pfb_Result* result = ui->pfb_Result;
    if (result && result->IsVisible()) {
        // With the focus ring up, Enter and the pad's A press what it is on instead.
        const FocusControl* focus = GetComponent<FocusControl>();
        const bool ring = focus && focus->Shown();
        if (input.GetKeyDown(Key::Space) || (!ring && (input.GetKeyDown(Key::Enter) || input.GetKeyDown(Key::PadA)))) {
            Press(*result, result->btnNext);
        }
        m_Last.fill(kWaitForPress);
        return;
    }

    const double now = GetWorld().UnscaledTime();
    const ::PlayerData* data = Facade::Data();
    const bool repeat = data && data->KeyRepeat() == 1;
    // The player's keys: parsed again only when the stored form changes.
    if (data && data->KeyMap() != m_MapText) {
        m_MapText = data->KeyMap();
        m_Map = KeyMap::Parse(m_MapText);
    } else if (!data && !m_MapText.empty()) {
        m_MapText.clear();
        m_Map = KeyMap::Defaults();
    }
    struct Binding {
        Held held;
        KeyMap::Action action;
        Gameplay_Button* button;
        Key pad; // the pad's own button for it, which repeats whatever the setting
        Key pad2;
    };
    // A pad's direction is the on-screen pad held, so it always repeats as that does; X and
    // the left shoulder undo as Z does.
    const Binding bindings[] = {
        {kDown, KeyMap::kDown, screen->btnDown, Key::PadDown, Key::Unknown},
        {kUp, KeyMap::kUp, screen->btnUp, Key::PadUp, Key::Unknown},
        {kRight, KeyMap::kRight, screen->btnRight, Key::PadRight, Key::Unknown},
        {kLeft, KeyMap::kLeft, screen->btnLeft, Key::PadLeft, Key::Unknown},
        {kUndo, KeyMap::kUndo, screen->btnUndo, Key::PadX, Key::PadLeftShoulder},
    };
    for (const Binding& b : bindings) {
        double& last = m_Last[b.held];
        if (m_Map.Shadowed(input, b.action)) {
            // A wider chord of another action has its key (Ctrl+Shift+Z's Z): no run now,
            // nor when Ctrl or Shift is let go before it.
            last = kWaitForPress;
            continue;
        }
        // A press and its release can both fall between two frames (a quick tap, or a
        // browser that delivers keydown and keyup together): the press still counts.
        const bool padDown = input.GetKeyDown(b.pad) || input.GetKeyDown(b.pad2);
        const bool down = m_Map.Down(input, b.action) || padDown;
        if (!down && !m_Map.Held(input, b.action) && !input.GetKey(b.pad) && !input.GetKey(b.pad2)) {
            last = kKeysUp;
            continue;
        }
        const bool fresh = last == kKeysUp || down;
        // Held from before the board opened to the keys: wait for a fresh press.
        if (last == kWaitForPress && !fresh) continue;
        const bool padRepeats = b.held != kUndo && input.GetKey(b.pad);
        if (b.held == kUndo) {
            // Every frame while held, as the game's Space always did: the undo's own gap
            // (0.1 s) keeps it to one move at a time.
            last = now;
        } else if (fresh) {
            last = now;
        } else if (!(repeat || padRepeats) || now - last < kRepeat - 1e-9) {
            continue;
        } else {
            // Due on the press's 0.15 s beat, as the pad's routine is, whatever the frame
            // rate; after a long frame the beat starts again from this one.
            last = now - last < 2.0 * kRepeat ? last + kRepeat : now;
        }
        if (b.button && b.button->interactable && screen->IsVisible() && screen->IsInteractable()) b.button->Callback.Invoke();
    }
    // Redo, reset and hint once a press; the pad's right shoulder redoes and its Y hints.
    if (m_Map.Down(input, KeyMap::kRedo) || input.GetKeyDown(Key::PadRightShoulder)) Press(*screen, screen->btnRedo);
    if (m_Map.Down(input, KeyMap::kReset)) Press(*screen, screen->btnReset);
    if (m_Map.Down(input, KeyMap::kHint) || input.GetKeyDown(Key::PadY)) Press(*screen, screen->btnHint);
}

KeyControl* InstallKeys(engine::World& world) {
    engine::Node* keys = world.CreateNode("Keys");
    KeyControl* control = keys->AddComponent<KeyControl>();
    keys->AddComponent<FocusControl>();
    return control;
}
