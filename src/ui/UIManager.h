#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flow/IScreens.h"
#include "infra/MonoSingleton.h"

namespace engine {
class TemplateLoader;
}
class UIBehavior;
class pfb_Gameplay;
class pfb_Home;
class pfb_Result;
class pfb_Settings;
class pfb_Loading;
class pfb_Shop;
class pfb_Popup;
class pfb_TutorialPanel;
class pfb_RateGame;
class pfb_Confirm;

// Owns every screen: creates each once from its template, gives it its first visibility,
// and hides them all on request. No screen is created or destroyed after that.
class UIManager : public MonoSingleton<UIManager>, public IScreenManager {
public:
    ::pfb_Gameplay* pfb_Gameplay = nullptr;
    ::pfb_Home* pfb_Home = nullptr;
    ::pfb_Result* pfb_Result = nullptr;
    ::pfb_Settings* pfb_Settings = nullptr;
    ::pfb_Loading* pfb_Loading = nullptr;
    ::pfb_Shop* pfb_Shop = nullptr;
    ::pfb_Popup* pfb_Popup = nullptr;
    ::pfb_TutorialPanel* pfb_TutorialPanel = nullptr;
    ::pfb_RateGame* pfb_RateGame = nullptr;
    ::pfb_Confirm* pfb_Confirm = nullptr;
    bool isHome = true;
    std::vector<UIBehavior*> listPopup;

    // The screens' templates, in creation order, and the row template of the level list.
    static const std::vector<std::string>& ScreenNames();
    static constexpr const char* kRowTemplate = "Menu_HorItem";

    // Where the templates come from (shared with the level list, which builds its rows).
    void SetLoader(std::shared_ptr<engine::TemplateLoader> loader) { m_Loader = std::move(loader); }
    engine::TemplateLoader* Loader() const { return m_Loader.get(); }

    // Creates the screens and sets their first visibility. Empty on success; otherwise
    // the first template error ("FILE: /json/path: message"), and no screen is left half made.
    std::string Initialize();
    void DeactivateAllPopup() override;

    // A screen by its template name ("pfb_Home"), or null.
    UIBehavior* Find(std::string_view name) const;

protected:
    void Awake() override;

private:
    template <class T>
    T* InstantiateAndSetExistUIByName(const std::string& path, std::string& error);
    std::shared_ptr<engine::TemplateLoader> m_Loader;
};
