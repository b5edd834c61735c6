#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flow/IScreens.h"
#include "infra/MonoSingleton.h"
#include "ui/ScreenTable.h"

namespace engine {
class TemplateLoader;
}
class UIBehavior;
#define SAWDUST_SCREEN_CLASS(TYPE) class TYPE;
SAWDUST_SCREENS_OF(UIManager, SAWDUST_SCREEN_CLASS)
#undef SAWDUST_SCREEN_CLASS

// Owns every screen: creates each once from its template, gives it its first visibility,
// and hides them all on request. No screen is created or destroyed after that.
class UIManager : public MonoSingleton<UIManager>, public IScreenManager {
public:
    // One field a screen of the table (ui/ScreenTable.h), named as its type: pfb_Home, ...
#define SAWDUST_SCREEN_FIELD(TYPE) ::TYPE* TYPE = nullptr;
    SAWDUST_SCREENS_OF(UIManager, SAWDUST_SCREEN_FIELD)
#undef SAWDUST_SCREEN_FIELD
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
