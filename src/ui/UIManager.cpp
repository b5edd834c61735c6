#include "ui/UIManager.h"

#include "engine/World.h"
#include "engine/ui/Template.h"
#include "flow/Facade.h"
#include "progress/PlayerData.h"
#include "ui/Gameplay.h"
#include "ui/Confirm.h"
#include "ui/Home.h"
#include "ui/Loading.h"
#include "ui/Panels.h"
#include "ui/RateGame.h"
#include "ui/Result.h"
#include "ui/Tutorial.h"

const std::vector<std::string>& UIManager::ScreenNames() {
    static const std::vector<std::string> names = {"pfb_TutorialPanel", "pfb_Loading", "pfb_Gameplay", "pfb_Home",
                                                   "pfb_Result",        "pfb_Settings", "pfb_Shop",    "pfb_Popup",
                                                   "pfb_RateGame",      "pfb_Confirm"};
    return names;
}

void UIManager::Awake() {
    MonoSingleton<UIManager>::Awake();
    if (Instance() == this) Screens::Install(static_cast<IScreenManager*>(this));
}

template <class T>
T* UIManager::InstantiateAndSetExistUIByName(const std::string& path, std::string& error) {
    if (!error.empty() || !m_Loader) return nullptr;
    engine::TemplateError failure;
    engine::Node* root = m_Loader->Instantiate(GetWorld(), path, nullptr, &failure);
    if (!root) {
        error = failure.ToString();
        return nullptr;
    }
    T* screen = root->GetComponent<T>();
    if (!screen) {
        error = m_Loader->FileFor(path) + ": /components: the screen needs a " + path + " component";
        GetWorld().Destroy(root);
        return nullptr;
    }
    listPopup.push_back(screen);
    return screen;
}

std::string UIManager::Initialize() {
    if (!listPopup.empty()) return {};
    if (!m_Loader) return "the screens have no template folder";
    // Every template is read and its shape checked before any screen is made; the screens'
    // fields are checked as each is made (a fault undoes every screen made before it), the
    // list rows', made later, now.
    for (const std::string& name : ScreenNames()) {
        if (auto failure = m_Loader->Load(name, false)) return failure->ToString();
    }
    if (auto failure = m_Loader->Load(kRowTemplate)) return failure->ToString();

    std::string error;
    pfb_TutorialPanel = InstantiateAndSetExistUIByName<::pfb_TutorialPanel>("pfb_TutorialPanel", error);
    pfb_Loading = InstantiateAndSetExistUIByName<::pfb_Loading>("pfb_Loading", error);
    pfb_Gameplay = InstantiateAndSetExistUIByName<::pfb_Gameplay>("pfb_Gameplay", error);
    pfb_Home = InstantiateAndSetExistUIByName<::pfb_Home>("pfb_Home", error);
    pfb_Result = InstantiateAndSetExistUIByName<::pfb_Result>("pfb_Result", error);
    pfb_Settings = InstantiateAndSetExistUIByName<::pfb_Settings>("pfb_Settings", error);
    pfb_Shop = InstantiateAndSetExistUIByName<::pfb_Shop>("pfb_Shop", error);
    pfb_Popup = InstantiateAndSetExistUIByName<::pfb_Popup>("pfb_Popup", error);
    pfb_RateGame = InstantiateAndSetExistUIByName<::pfb_RateGame>("pfb_RateGame", error);
    pfb_Confirm = InstantiateAndSetExistUIByName<::pfb_Confirm>("pfb_Confirm", error);
    if (!error.empty()) {
        for (UIBehavior* screen : listPopup) GetWorld().Destroy(&screen->GetNode());
        listPopup.clear();
        pfb_TutorialPanel = nullptr;
        pfb_Loading = nullptr;
        pfb_Gameplay = nullptr;
        pfb_Home = nullptr;
        pfb_Result = nullptr;
        pfb_Settings = nullptr;
        pfb_Shop = nullptr;
        pfb_Popup = nullptr;
        pfb_RateGame = nullptr;
        pfb_Confirm = nullptr;
        return error;
    }

    ::PlayerData* data = Facade::Data();
    if (data && data->FirstOpen() != 0) pfb_TutorialPanel->ActiveNormalPopup(false);
    pfb_Gameplay->ActiveNormalPopup(false);
    pfb_Home->ActiveNormalPopup(true);
    pfb_Result->ActiveNormalPopup(false);
    pfb_Settings->ActiveNormalPopup(false);
    pfb_Loading->ActiveNormalPopup(false);
    pfb_Shop->ActiveNormalPopup(false);
    pfb_Popup->ActiveNormalPopup(false);
    pfb_RateGame->ActiveNormalPopup(false);
    pfb_Confirm->ActiveNormalPopup(false);
    return {};
}

void UIManager::DeactivateAllPopup() {
    for (UIBehavior* screen : listPopup) screen->ActiveNormalPopup(false);
}

UIBehavior* UIManager::Find(std::string_view name) const {
    for (UIBehavior* screen : listPopup) {
        if (screen->GetNode().Name() == name) return screen;
    }
    return nullptr;
}
