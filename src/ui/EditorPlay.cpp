/*
 * Takes a level of the player's own onto the gameplay screen and brings the player back from it.
 * PlayOwnLevel and OpenCodeLevel both end in StartOwn, the first after a delay behind the loading
 * screen, the second directly. Before that they record in file-wide state where to return and
 * whether to offer keeping the level; ReturnFromOwnLevel reads that state when the level is left.
 * Delayed steps look the UIManager up again when they run and do nothing if it is gone.
 */
#include "ui/EditorPlay.h"

#include <algorithm>

#include "board/LevelCode.h"
#include "engine/World.h"
#include "flow/Facade.h"
#include "infra/Strings.h"
#include "flow/GameManager.h"
#include "infra/EventHandler.h"
#include "infra/EventID.h"
#include "progress/MyLevels.h"
#include "progress/PlayerData.h"
#include "services/LevelShare.h"
#include "ui/Confirm.h"
#include "ui/Editor.h"
#include "ui/Gameplay.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/MyLevelsList.h"
#include "ui/Loading.h"
#include "ui/Tutorial.h"
#include "ui/UIManager.h"

namespace {
// Set by both ways in before the level starts; ReturnFromOwnLevel reads it on the way out.
OwnLevelReturn g_Back = OwnLevelReturn::Editor;
// The code of a level opened from a code and not kept yet: leaving it asks.
std::string g_Offer;
// Read only while g_Offer is not empty, so PlayOwnLevel can leave an old name here.
std::string g_OfferName;

// Can run several times for one level: while another build is under way it reschedules itself
// every 0.1 s and changes nothing else. A myLevelsIndex of -1 means the level has no place in My
// levels.
void StartOwn(UIManager& ui, const LevelConfig& level, int myLevelsIndex) {
    GameManager* g = GameManager::Instance();
    if (!g) return;
    // A level still being built (the one the app starts on, the worm still carried in) is let
    // finish first: a second build would be refused meanwhile.
    if (g->creating) {
        ui.GetWorld()
            .DelayedCall(0.1f,
                         [level, myLevelsIndex] {
                             // The level is captured by value, since the caller's reference may be
                             // gone by the time this runs.
                             if (UIManager* manager = UIManager::Instance()) StartOwn(*manager, level, myLevelsIndex);
                         })
            .SetLink(&ui.GetNode());
        return;
    }
    // The welcome panel of a first run would otherwise stay over the level.
    if (ui.pfb_TutorialPanel) ui.pfb_TutorialPanel->OnLevelChosen();
    if (ui.pfb_Home) ui.pfb_Home->ActiveNormalPopup(false);
    if (ui.pfb_Editor) ui.pfb_Editor->ActiveNormalPopup(false);
    if (ui.pfb_MyLevels) ui.pfb_MyLevels->ActiveNormalPopup(false);
    // FocusControl reads this flag: once it is false, the arrows can go to the board and Space no
    // longer presses the focused control.
    ui.isHome = false;
    if (ui.pfb_Gameplay) {
        ui.pfb_Gameplay->ActiveNormalPopup(true);
        ui.pfb_Gameplay->SetInteractable(true);
    }
    g->LeaveDaily(); // one level at a time: the player's own is not a day's
    // From here PlayingOwnLevel answers true.
    g->ownLevel = level;
    g->ownLevelIndex = myLevelsIndex;
    g->CreateLevel(false);
    if (ui.pfb_Gameplay) ui.pfb_Gameplay->SetLevelCaption(OwnLevelCaption(level));
}

void OfferToKeep(UIManager& ui) {
    if (g_Offer.empty() || !ui.pfb_Confirm) return;
    const std::string code = g_Offer;
    const std::string name = g_OfferName.empty() ? Tr("confirm.thisLevel") : TrFormat("confirm.quoted", {g_OfferName});
    // Cleared before asking, so one opened level brings one question whatever the answer; the
    // callback works from its own copy of the code.
    g_Offer.clear();
    ui.pfb_Confirm->Ask(TrFormat("confirm.keep.question", {name}), Tr("confirm.keep.yes"), Tr("confirm.no"), [code] {
        KeepOwnLevel(code);
        UIManager* manager = UIManager::Instance();
        if (manager && manager->pfb_Home) manager->pfb_Home->OnMine();
    });
}

void Planks(UIManager& ui) {
    if (!ui.pfb_Loading) return;
    ui.pfb_Loading->ActiveNormalPopup(true);
    ui.pfb_Loading->Load();
}
} // namespace

// Without a UIManager or GameManager it returns before touching the return state.
void PlayOwnLevel(const LevelConfig& level, OwnLevelReturn back, int myLevelsIndex) {
    UIManager* ui = UIManager::Instance();
    GameManager* game = GameManager::Instance();
    if (!ui || !game) return;
    g_Back = back;
    // Drops an offer left by an earlier code level, which would otherwise be asked about on
    // leaving this one.
    g_Offer.clear();
    // Both screens stay up until StartOwn hides them, so they stop taking input during the delay.
    if (ui->pfb_Editor) ui->pfb_Editor->SetInteractable(false);
    if (ui->pfb_Home) ui->pfb_Home->SetInteractable(false);
    Planks(*ui);
    ui->GetWorld()
        .DelayedCall(Menu_Item::kEnterDelay,
                     [level, myLevelsIndex] {
                         if (UIManager* manager = UIManager::Instance()) StartOwn(*manager, level, myLevelsIndex);
                     })
        .SetLink(&ui->GetNode());
}

void OpenCodeLevel(const LevelConfig& level) {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    g_Back = OwnLevelReturn::MyLevels;
    const std::string code = sawdust::EncodeLevel(level.LevelData, level.Name).code;
    int place = -1;
    if (::PlayerData* data = Facade::Data()) place = MyLevels(data->Store()).Find(code);
    // A level found at place 2 starts with index 2 and no offer; one not found, or with no player
    // data to search, starts with -1 and its code on offer.
    g_Offer = place < 0 ? code : std::string();
    g_OfferName = level.Name;
    StartOwn(*ui, level, place);
}

std::string OwnLevelCaption(const LevelConfig& level) { return level.Name.empty() ? Tr("level.own") : level.Name; }

bool PlayingOwnLevel() {
    const GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    return game && game->ownLevel.has_value();
}

void ReturnFromOwnLevel() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    ui->DeactivateAllPopup();
    if (ui->pfb_Gameplay) ui->pfb_Gameplay->SetInteractable(false);
    Planks(*ui);
    ui->isHome = true;
    EventHandler::ExecuteEvent(EventID::m_update_apple_all);
    // Copied now, so a later change to g_Back cannot redirect a return already under way.
    const OwnLevelReturn back = g_Back;
    ui->GetWorld()
        .DelayedCall(pfb_Gameplay::kHomeDelay,
                     [back] {
                         UIManager* manager = UIManager::Instance();
                         if (!manager) return;
                         // The level stays built (and kept) behind the screens until the next
                         // one is made: the board still points at it.
                         if (back == OwnLevelReturn::Editor && manager->pfb_Editor) {
                             // With no editor screen, an Editor return falls through to home
                             // below.
                             manager->pfb_Editor->Open();
                             return;
                         }
                         if (!manager->pfb_Home) return;
                         manager->pfb_Home->ActiveNormalPopup(true);
                         manager->pfb_Home->SetInteractable(true);
                         if (manager->pfb_Home->mine && manager->pfb_MyLevels) manager->pfb_MyLevels->Show(true);
                     })
        .SetLink(&ui->GetNode());
    // The question waits for the planks to open: nothing under them can be answered.
    const float planks = std::max(pfb_Gameplay::kHomeDelay, ui->pfb_Loading ? ui->pfb_Loading->Duration() : 0.0f);
    ui->GetWorld()
        .DelayedCall(planks,
                     [] {
                         if (UIManager* manager = UIManager::Instance()) OfferToKeep(*manager);
                     })
        .SetLink(&ui->GetNode());
}

bool KeepOwnLevel(const std::string& code) {
    ::PlayerData* data = Facade::Data();
    // False here means there is no player data, which a caller cannot tell from a refusal by the
    // list.
    if (!data) return false;
    return MyLevels(data->Store()).Add(code);
}

std::string ShareLevelCode(const std::string& code) { return LevelShare::Share(code); }
