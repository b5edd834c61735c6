#include "ui/Result.h"

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "flow/DayText.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "flow/Motion.h"
#include "progress/PlayerData.h"
#include "services/Services.h"
#include "solver/Date.h"
#include "engine/ui/Text.h"
#include "ui/ButtonEffect.h"
#include "ui/EditorPlay.h"
#include "ui/Gameplay.h"
#include "ui/ResultPiece.h"
#include "ui/UIManager.h"
#include "ui/Watch.h"

using namespace engine;

void pfb_Result::Bind(pfb_Result& s, TemplateFields& f) {
    s.BindControl(f, "btnNext", s.btnNext);
    s.BindControl(f, "btnHome", s.btnHome);
    s.BindControl(f, "btnWatchBest", s.btnWatchBest);
    s.BindControl(f, "btnWatchMine", s.btnWatchMine);
    s.BindNode(f, "btnNextTransform", &s.btnNextTransform);
    RequiredRef(f, "levelText", s.levelText);
    RequiredRef(f, "movesText", s.movesText);
    RequiredRef(f, "bestText", s.bestText);
    RequireField(f, "hardMark");
    f.NodeRef("hardMark", [&s](Node* n) { s.hardMark = n; });
    RequireField(f, "parMark");
    f.NodeRef("parMark", [&s](Node* n) { s.parMark = n; });
    if (f.Has("picture")) f.ComponentRef<RectTransform>("picture", s.pictureArea);
}

void pfb_Result::ShowResult() {
    ShowWin();
    ActiveNormalPopup(true);
    if (piece) piece->Begin();
}

void pfb_Result::ShowWin() {
    const GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    if (!game) return;
    const GameManager::WinRecord& won = game->lastWin;
    // A level of the player's own has no number: its name stands there; a day's level its date.
    if (levelText)
        levelText->text = game->ownLevel    ? OwnLevelCaption(*game->ownLevel)
                          : won.daily >= 0 ? TrFormat("daily.caption", {DayText(won.daily)})
                                           : LevelCaption(won.level);
    if (hardMark) hardMark->SetActive(won.hard);
    if (movesText) movesText->text = pfb_Gameplay::MovesCaption(static_cast<size_t>(won.moves));
    if (bestText) {
        bestText->GetNode().SetActive(won.best >= 0);
        if (won.best >= 0) bestText->text = pfb_Gameplay::BestCaption(static_cast<int32_t>(won.best));
    }
    if (parMark) parMark->SetActive(won.par);
    // A level without a stored solution has nothing to show as the best.
    if (btnWatchBest) btnWatchBest->GetNode().SetActive(!Watch::Best().empty());
}

void pfb_Result::Awake() {
    UIBehavior::Awake();
    // The screen has no camera of its own to pick: gathering its canvases is all there is.
    canvas = GetNode().GetComponentsInChildren<Canvas>(true);
    if (pictureArea) {
        piece = GetNode().AddComponent<ResultPiece>();
        piece->picture = pictureArea;
    }
    Screens::Install(static_cast<IResultScreen*>(this));
    Watch* watch = GetNode().AddComponent<Watch>();
    watch->screen = this;
    watch->best = btnWatchBest;
    watch->mine = btnWatchMine;
}

void pfb_Result::Start() {
    if (btnNextTransform) defaultBtnNextScale = btnNextTransform->LocalScale();
    btnHome->Callback.AddListener([this] { OnHome(); });
    btnNext->Callback.AddListener([this] { OnNext(); });
    btnHome->Uninteractable();
    HideNext();
}

void pfb_Result::HideNext() {
    if (!btnNextTransform) return;
    GetWorld().GetTweens().Kill(btnNextTransform);
    btnNextTransform->SetLocalScale({0.0f, 0.0f, 0.0f});
    btnNextTransform->SetActive(false);
}

void pfb_Result::RevealResultButtons() {
    if (btnNextTransform) {
        btnNextTransform->SetActive(true);
        GetWorld().GetTweens().Scale(btnNextTransform, defaultBtnNextScale, DecorTime(kRevealTime));
    }
    btnHome->Interactable();
}

void pfb_Result::OnNext() {
    if (Watch* watch = GetComponent<Watch>()) watch->Stop();
    if (piece) piece->End(); // the new level is fitted to the view the play had
    GameManager* game = GameManager::Instance();
    ::PlayerData* data = Facade::Data();
    if (!game || !data) return;
    // A level of the player's own has no next: back to where it was opened.
    if (game->ownLevel) {
        btnHome->Uninteractable();
        HideNext();
        ReturnFromOwnLevel();
        return;
    }
    // A day's level has no next one in a list: the calendar at home holds the other days.
    if (game->dailyDay >= 0) {
        OnHome();
        return;
    }
    {
        // The next index and what building the level writes are kept together.
        const engine::PreferenceGroup group(data->Store());
        if (game->hard) {
            data->SetCurrentHardLevel(data->CurrentHardLevel() + 1);
        } else {
            data->SetCurrentLevel(data->CurrentLevel() + 1);
        }
        game->levelStarted = true;
        Services::Haptics().PlayVibrationByType(VIBRATION_TYPE::MEDIUM);
        game->CreateLevel(game->hard);
    }
    HideNext();
    if (UIManager* ui = UIManager::Instance()) {
        ui->DeactivateAllPopup();
        if (ui->pfb_Gameplay) ui->pfb_Gameplay->ActiveNormalPopup(true);
    }
    btnHome->Uninteractable();
    if (data->LevelPassed() > kRatePromptAfter) {
        GetWorld().DelayedCall(kRatePromptDelay, [] { Services::RatePrompt().Show(); }).SetLink(this);
    }
}

void pfb_Result::OnHome() {
    if (Watch* watch = GetComponent<Watch>()) watch->Stop();
    if (piece) piece->End();
    btnHome->Uninteractable();
    HideNext();
    if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_Gameplay) ui->pfb_Gameplay->OnHome();
}
