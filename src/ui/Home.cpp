/*
 * Runs the first screen, whose three tabs are described by two flags. `mine` says that My levels
 * covers the list, and `hard` says which list is shown or lies beneath it, so it keeps its value
 * while `mine` is set. The tab handlers change the flags first and then call Change, which derives
 * the look of the tabs from them. Awake registers the apple count and prepares the hand's
 * animation; Start connects the buttons and takes over the list of the last game.
 */
#include "ui/Home.h"

#include <string>

#include "engine/Animator.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/Facade.h"
#include "infra/Strings.h"
#include "flow/GameManager.h"
#include "flow/HandGrab.h"
#include "flow/Motion.h"
#include "progress/PlayerData.h"
#include "ui/ButtonEffect.h"
#include "ui/Confirm.h"
#include "ui/Editor.h"
#include "ui/LevelList.h"
#include "ui/MyLevelsList.h"
#include "ui/Panels.h"
#include "ui/UIManager.h"

using namespace engine;

namespace {
const Color kGrey{0.75f, 0.75f, 0.75f, 1.0f};
}

void pfb_Home::Bind(pfb_Home& s, TemplateFields& f) {
    s.BindControl(f, "MenuZone", s.MenuZone);
    s.BindControl(f, "grabHand", s.grabHand);
    s.BindControl(f, "btnSettings", s.btnSettings);
    s.BindControl(f, "btnExit", s.btnExit);
    s.BindControl(f, "btnEditor", s.btnEditor);
    s.BindControl(f, "btnShop", s.btnShop);
    s.BindControl(f, "btnNormal", s.btnNormal);
    s.BindControl(f, "btnHard", s.btnHard);
    s.BindControl(f, "btnMine", s.btnMine);
    s.BindControl(f, "appleCount", s.appleCount);
    // The daily card's buttons (DailyCard), by name for scripts.
    s.BindNode(f, "btnDaily");
    s.BindNode(f, "btnDays");
}

void pfb_Home::Awake() {
    UIBehavior::Awake();
    if (::PlayerData* data = Facade::Data()) data->SetAppleCountView(this);
    AddHandClips();
}

// The hand of the completion animation pats the new apple twice and goes. It starts 0.5 s
// after the way home and the list grows back in 1.5 s to 1.8 s after it, so the pats wait for
// the list and land about the time the apple pops in (2.5 s).
void pfb_Home::AddHandClips() {
    if (!grabHand) return;
    grabHand->canvas = true;
    Node* hand = &grabHand->GetNode();
    Animator* animator = hand->GetComponent<Animator>();
    if (!animator) animator = hand->AddComponent<Animator>();
    grabHand->animator = animator;
    HandGrab* grab = grabHand;
    // The scale is reset first, since a run cut off in mid-pat would leave the hand smaller than
    // full size.
    animator->AddState("HandGrabCanvas", [hand, grab](Animator& a) {
        Tweens& tweens = hand->GetWorld().GetTweens();
        hand->SetLocalScale({1.0f, 1.0f, 1.0f});
        // Its pats are a flourish: with reduced motion the hand only waits as long.
        for (int pat = 0; pat < (MotionReduced() ? 0 : 2); ++pat) {
            // The pats start at 1.35 s and 1.80 s. Each takes 0.18 s down and 0.2 s up, 0.38 s
            // together, so the first is over before the second begins 0.45 s after it.
            const float at = kHandFirstPat + 0.45f * static_cast<float>(pat);
            tweens.Scale(hand, 0.82f, 0.18f).SetDelay(at).SetTarget(a.TweenTarget());
            tweens.Scale(hand, 1.0f, 0.2f).SetDelay(at + 0.18f).SetTarget(a.TweenTarget());
        }
        // Done comes at 2.65 s, after the second pat has ended at 2.18 s. It does not depend on
        // the pats, so it comes at the same time with reduced motion.
        hand->GetWorld().DelayedCall(kHandFirstPat + 1.3f, [grab] { grab->Done(); }).SetTarget(a.TweenTarget()).SetLink(hand);
    });
    animator->AddState("HandGrabNormalCanvas", [hand](Animator&) { hand->SetActive(false); });
    hand->SetActive(false);
}

void pfb_Home::Start() {
    btnSettings->Callback.AddListener([this] { OnSettings(); });
    btnExit->Callback.AddListener([this] { OnExit(); });
    btnEditor->Callback.AddListener([this] { OnEditor(); });
    btnNormal->Callback.AddListener([this] { OnNormal(); });
    btnHard->Callback.AddListener([this] { OnHard(); });
    btnMine->Callback.AddListener([this] { OnMine(); });
    btnShop->Callback.AddListener([this] { OnShop(); });
    UpdateAppleCount();
    // When the game is on a hard level, the Hard tab has to look chosen from the start. Change
    // only dresses the tabs and leaves MenuZone alone.
    if (GameManager* game = GameManager::Instance(); game && game->hard) {
        hard = true;
        Change();
    }
}

void pfb_Home::OnSettings() {
    GetWorld()
        .DelayedCall(kSettingsDelay,
                     [] {
                         if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_Settings) ui->pfb_Settings->OnSettings();
                     })
        .SetLink(this);
}

// Quits only through the confirm panel; without that panel the press does nothing. The answer may
// come much later, so the lambda holds the world and not this screen.
void pfb_Home::OnExit() {
    World& world = GetWorld();
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->pfb_Confirm) return;
    ui->pfb_Confirm->Ask(Tr("confirm.quit.question"), Tr("confirm.quit.yes"), Tr("confirm.cancel"), [&world] { world.Quit(); });
}

void pfb_Home::OnEditor() {
    if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_Editor) ui->pfb_Editor->Open();
}

void pfb_Home::OnShop() {
    if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_Shop) ui->pfb_Shop->OnShop();
}

// My levels stand in the list's place while their tab is chosen.
static void ShowMine(pfb_Home& home, bool show) {
    home.mine = show;
    if (home.MenuZone) home.MenuZone->GetNode().SetActive(!show);
    if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_MyLevels) ui->pfb_MyLevels->Show(show);
}

// Leaves `hard` as it is, which lets OnNormal and OnHard tell whether the hidden list is already
// the right one.
void pfb_Home::OnMine() {
    if (mine) return;
    if (grabHand) grabHand->GetNode().SetActive(false);
    ShowMine(*this, true);
    Change();
}

// Does nothing if the normal list is already in view. Coming from My levels with `hard` false, the
// list only has to be shown again, without a rebuild. Coming from the hard list, directly or by
// way of My levels, it is switched and rebuilt.
void pfb_Home::OnNormal() {
    if (!hard && !mine) return;
    if (grabHand) grabHand->GetNode().SetActive(false);
    if (mine) {
        // Has to come before Change, which reads `mine`, and it also makes the list's node active
        // again before any rebuild.
        ShowMine(*this, false);
        if (!hard) {
            Change();
            return;
        }
    }
    hard = false;
    Change();
    MenuZone->ChangeToNormal();
    MenuZone->RebuildScrollView();
}

// The mirror of OnNormal: a hard list hidden by My levels is only shown again, while a normal one
// is switched and rebuilt.
void pfb_Home::OnHard() {
    if (hard && !mine) return;
    if (grabHand) grabHand->GetNode().SetActive(false);
    if (mine) {
        ShowMine(*this, false);
        if (hard) {
            Change();
            return;
        }
    }
    hard = true;
    Change();
    MenuZone->ChangeToHard();
    MenuZone->RebuildScrollView();
}

// The three conditions exclude each other, so exactly one tab counts as selected for any pair of
// flags. Only y is moved, to -60 for the chosen tab and -25 for the others; x is kept from the
// tab's present place.
void pfb_Home::Change() {
    Tweens& tweens = GetWorld().GetTweens();
    auto look = [&tweens](ButtonEffect* tab, bool selected) {
        if (auto* rect = tab->GetComponent<RectTransform>()) {
            tweens.AnchorMove(rect, {rect->anchoredPosition.x, selected ? kTabSelectedY : kTabOtherY}, kTabTime);
        }
        if (tab->btnImage) tab->btnImage->color = selected ? Color::White() : kGrey;
    };
    look(btnNormal, !hard && !mine);
    look(btnHard, hard && !mine);
    if (btnMine) look(btnMine, mine);
}

void pfb_Home::UpdateAppleCount() {
    ::PlayerData* data = Facade::Data();
    if (!appleCount || !data) return;
    // Levels passed over the levels of both lists: 12 passed with 50 normal and 30 hard levels
    // reads "12/80".
    appleCount->text = std::to_string(data->LevelPassed()) + "/" +
                       std::to_string(PlayerData::ThisRun().totalLevel + PlayerData::ThisRun().totalHardLevel);
}
