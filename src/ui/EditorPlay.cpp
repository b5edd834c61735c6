#include "ui/EditorPlay.h"

#include "engine/World.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "infra/EventHandler.h"
#include "infra/EventID.h"
#include "progress/MyLevels.h"
#include "progress/PlayerData.h"
#include "services/LevelShare.h"
#include "ui/Editor.h"
#include "ui/Gameplay.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/MyLevelsList.h"
#include "ui/Loading.h"
#include "ui/UIManager.h"

namespace {
OwnLevelReturn g_Back = OwnLevelReturn::Editor;

void Planks(UIManager& ui) {
    if (!ui.pfb_Loading) return;
    ui.pfb_Loading->ActiveNormalPopup(true);
    ui.pfb_Loading->Load();
}
} // namespace

void PlayOwnLevel(const LevelConfig& level, OwnLevelReturn back, int myLevelsIndex) {
    UIManager* ui = UIManager::Instance();
    GameManager* game = GameManager::Instance();
    if (!ui || !game) return;
    g_Back = back;
    if (ui->pfb_Editor) ui->pfb_Editor->SetInteractable(false);
    if (ui->pfb_Home) ui->pfb_Home->SetInteractable(false);
    Planks(*ui);
    ui->GetWorld()
        .DelayedCall(Menu_Item::kEnterDelay,
                     [level, myLevelsIndex] {
                         UIManager* manager = UIManager::Instance();
                         GameManager* g = GameManager::Instance();
                         if (!manager || !g) return;
                         if (manager->pfb_Home) manager->pfb_Home->ActiveNormalPopup(false);
                         if (manager->pfb_Editor) manager->pfb_Editor->ActiveNormalPopup(false);
                         if (manager->pfb_MyLevels) manager->pfb_MyLevels->ActiveNormalPopup(false);
                         manager->isHome = false;
                         if (manager->pfb_Gameplay) {
                             manager->pfb_Gameplay->ActiveNormalPopup(true);
                             manager->pfb_Gameplay->SetInteractable(true);
                         }
                         g->ownLevel = level;
                         g->ownLevelIndex = myLevelsIndex;
                         g->CreateLevel(false);
                     })
        .SetLink(&ui->GetNode());
}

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
    const OwnLevelReturn back = g_Back;
    ui->GetWorld()
        .DelayedCall(pfb_Gameplay::kHomeDelay,
                     [back] {
                         UIManager* manager = UIManager::Instance();
                         if (!manager) return;
                         // The level stays built (and kept) behind the screens until the next
                         // one is made: the board still points at it.
                         if (back == OwnLevelReturn::Editor && manager->pfb_Editor) {
                             manager->pfb_Editor->Open();
                             return;
                         }
                         if (!manager->pfb_Home) return;
                         manager->pfb_Home->ActiveNormalPopup(true);
                         manager->pfb_Home->SetInteractable(true);
                         if (manager->pfb_Home->mine && manager->pfb_MyLevels) manager->pfb_MyLevels->Show(true);
                     })
        .SetLink(&ui->GetNode());
}

bool KeepOwnLevel(const std::string& code) {
    ::PlayerData* data = Facade::Data();
    if (!data) return false;
    return MyLevels(data->Store()).Add(code);
}

std::string ShareLevelCode(const std::string& code) { return LevelShare::Share(code); }
