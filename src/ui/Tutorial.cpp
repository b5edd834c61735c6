#include "ui/Tutorial.h"

#include <string>

#include "engine/World.h"
#include "engine/ui/Button.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "progress/PlayerData.h"
#include "ui/Gameplay.h"
#include "ui/LevelList.h"
#include "ui/UIManager.h"
#include "worm/WormController.h"

using namespace engine;

void pfb_TutorialPanel::Bind(pfb_TutorialPanel& s, TemplateFields& f) {
    for (int i = 0; i < 5; ++i) s.BindControl(f, "button" + std::to_string(i + 1), s.button[i]);
    s.BindControl(f, "btnSkip", s.btnSkip);
    for (int i = 0; i < 6; ++i) s.BindNode(f, "tutorial" + std::to_string(i + 1), &s.tutorial[i]);
    s.BindNode(f, "skipButton", &s.skipButton);
}

void pfb_TutorialPanel::Start() {
    button[0]->onClick.AddListener([this] { OnStep1(); });
    button[1]->onClick.AddListener([this] { OnStep2(); });
    button[2]->onClick.AddListener([this] { OnStep3(); });
    button[3]->onClick.AddListener([this] { OnStep4(); });
    button[4]->onClick.AddListener([this] { OnStep5(); });
    btnSkip->onClick.AddListener([this] { OnSkip(); });
}

void pfb_TutorialPanel::Show(int step, bool on) {
    if (step >= 1 && step <= 6 && tutorial[step - 1]) tutorial[step - 1]->SetActive(on);
}

void pfb_TutorialPanel::ActiveNormalPopup(bool) {
    for (int step = 1; step <= 6; ++step) Show(step, false);
    if (skipButton) skipButton->SetActive(false);
}

void pfb_TutorialPanel::OnStep1() {
    EnterLevel(false, 0, false);
    GetWorld()
        .DelayedCall(kStep2Delay,
                     [this] {
                         Show(1, false);
                         Show(2, true);
                         if (skipButton) skipButton->SetActive(true);
                     })
        .SetLink(this);
}

void pfb_TutorialPanel::OnStep2() {
    Show(2, false);
    Show(3, true);
    if (WormController* worm = WormController::Instance()) worm->Move(MOVE_DIRECTION::RIGHT);
}

void pfb_TutorialPanel::OnStep3() {
    Show(3, false);
    Show(4, true);
    if (WormController* worm = WormController::Instance()) worm->Move(MOVE_DIRECTION::RIGHT);
}

void pfb_TutorialPanel::OnStep4() {
    Show(4, false);
    Show(5, true);
    if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_Gameplay) ui->pfb_Gameplay->OnUndo();
}

void pfb_TutorialPanel::OnStep5() {
    Show(5, false);
    if (GameManager* game = GameManager::Instance()) game->CreateLevel(false);
    if (skipButton) skipButton->SetActive(false);
    if (::PlayerData* data = Facade::Data()) data->SetFirstOpen(1);
    GetWorld().DelayedCall(kClosingDelay, [this] { Show(6, true); }).SetLink(this);
}

void pfb_TutorialPanel::OnSkip() {
    for (int step = 1; step <= 5; ++step) Show(step, false);
    if (skipButton) skipButton->SetActive(false);
    Show(6, true);
    if (::PlayerData* data = Facade::Data()) data->SetFirstOpen(1);
}
