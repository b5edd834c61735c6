/*
 * Builds the game's screens from templates and keeps them for lookup and hiding. Initialize loads
 * the templates, expands the screen table to make each screen into the field of the same name,
 * then sets what is visible. The screens made go into listPopup, which Find, DeactivateAllPopup
 * and the undoing of a failed start walk through. SetLoader has to come before Initialize, which
 * otherwise returns an error text.
 */
#include "ui/UIManager.h"

#include "engine/World.h"
#include "engine/ui/Template.h"
#include "flow/Facade.h"
#include "progress/PlayerData.h"
#include "ui/Access.h"
#include "ui/Controls.h"
#include "ui/Confirm.h"
#include "ui/DailyCalendar.h"
#include "ui/Editor.h"
#include "ui/Gameplay.h"
#include "ui/Home.h"
#include "ui/Loading.h"
#include "ui/MyLevelsList.h"
#include "ui/NamePad.h"
#include "ui/Panels.h"
#include "ui/RateGame.h"
#include "ui/Result.h"
#include "ui/Transfer.h"
#include "ui/Tutorial.h"

const std::vector<std::string>& UIManager::ScreenNames() {
#define SAWDUST_SCREEN_NAME(TYPE) #TYPE,
    // The table's types become their own names as strings, so a template is looked up by exactly
    // the name of its screen type.
    static const std::vector<std::string> names = {SAWDUST_SCREENS_OF(UIManager, SAWDUST_SCREEN_NAME)};
#undef SAWDUST_SCREEN_NAME
    return names;
}

void UIManager::Awake() {
    MonoSingleton<UIManager>::Awake();
    // A duplicate that is not the singleton's instance must not replace the installed screen
    // manager.
    if (Instance() == this) Screens::Install(static_cast<IScreenManager*>(this));
}

template <class T>
T* UIManager::InstantiateAndSetExistUIByName(const std::string& path, std::string& error) {
    // After one screen fails, the remaining expanded calls return null here, so the first error is
    // the one reported.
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
        // The node is not in listPopup yet, so the clean-up in Initialize would miss it.
        GetWorld().Destroy(root);
        return nullptr;
    }
    listPopup.push_back(screen);
    return screen;
}

std::string UIManager::Initialize() {
    // A repeated call after success changes nothing; a failure leaves the list empty, so a later
    // call tries again in full.
    if (!listPopup.empty()) return {};
    if (!m_Loader) return "the screens have no template folder";
    // Every template is read and its shape checked before any screen is made; the screens'
    // fields are checked as each is made (a fault undoes every screen made before it), the
    // list rows', made later, now.
    for (const std::string& name : ScreenNames()) {
        if (auto failure = m_Loader->Load(name, false)) return failure->ToString();
    }
    if (auto failure = m_Loader->Load(kRowTemplate)) return failure->ToString();
    if (auto failure = m_Loader->Load(pfb_Daily::kDayTemplate)) return failure->ToString();

    std::string error;
// In the expansion plain TYPE is the field and ::TYPE the class, since both share one name.
#define SAWDUST_SCREEN_MAKE(TYPE) TYPE = InstantiateAndSetExistUIByName<::TYPE>(#TYPE, error);
    SAWDUST_SCREENS_OF(UIManager, SAWDUST_SCREEN_MAKE)
#undef SAWDUST_SCREEN_MAKE
    if (!error.empty()) {
        for (UIBehavior* screen : listPopup) GetWorld().Destroy(&screen->GetNode());
        listPopup.clear();
// Otherwise the fields would keep pointing at destroyed screens.
#define SAWDUST_SCREEN_FORGET(TYPE) TYPE = nullptr;
        SAWDUST_SCREENS_OF(UIManager, SAWDUST_SCREEN_FORGET)
#undef SAWDUST_SCREEN_FORGET
        return error;
    }

    ::PlayerData* data = Facade::Data();
    // Home shown, the rest hidden; the first run's walk through keeps the visibility its
    // template gives it.
    for (UIBehavior* screen : listPopup) {
        if (screen == pfb_TutorialPanel && !(data && data->FirstOpen() != 0)) continue;
        screen->ActiveNormalPopup(screen == pfb_Home);
    }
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
