#pragma once
#include <map>
#include <string>
#include <string_view>

#include "engine/Scene.h"
#include "engine/ui/Template.h"

namespace engine {
class CanvasGroup;
}

// Base of every screen. A screen has two independent bits: visible (opaque and catching
// pointer input) or hidden (transparent, input passes through), and interactable or not.
// Its controls are named by the fields of its template, so scripts and tests can reach
// them as Control("btnSettings").
class UIBehavior : public engine::Component {
public:
    engine::CanvasGroup* CanvasComponent = nullptr;

    virtual void SetUpCamera() {}
    // Hides every screen, then shows this one. The argument is ignored.
    virtual void ActivePopup(bool active);
    // Shows (opacity 1, catches input) or hides (opacity 0, input passes) this screen alone.
    virtual void ActiveNormalPopup(bool active);
    virtual void SetInteractable(bool b);
    virtual void UpdateUI() {}

    bool IsVisible() const;
    bool IsInteractable() const;

    // A panel's way in and out: shows this screen and grows `panel` to `scale`; or shrinks
    // `panel` away and then hides the screen, unless `reopened` (asked at the end) says the
    // screen was asked up again meanwhile. Without a panel the screen shows or hides at once.
    void GrowPanel(engine::Node* panel, engine::Vec3 scale, float time);
    void ShrinkPanel(engine::Node* panel, float time, bool (*reopened)(const UIBehavior&) = nullptr);

    // The node a template field names, or null.
    engine::Node* Control(std::string_view field) const;
    const std::map<std::string, engine::Node*, std::less<>>& Controls() const { return m_Controls; }

    // Binds a template field naming a node with a component of type T: `out` gets the
    // component, Control(key) the node. A missing field, node or component is a template error.
    template <class T>
    void BindControl(engine::TemplateFields& fields, const std::string& key, T*& out) {
        RequireField(fields, key);
        fields.ComponentRef<T>(key, out);
        BindNode(fields, key);
    }
    // The same for a plain node.
    void BindNode(engine::TemplateFields& fields, const std::string& key, engine::Node** out = nullptr);
    // A field the screen cannot do without: left out, it stops the load like a wrong one.
    static void RequireField(engine::TemplateFields& fields, const std::string& key) {
        if (!fields.Has(key)) fields.Fail(key, "missing");
    }
    template <class T>
    static void RequiredRef(engine::TemplateFields& fields, const std::string& key, T*& out) {
        RequireField(fields, key);
        fields.ComponentRef<T>(key, out);
    }

protected:
    void Awake() override;

private:
    std::map<std::string, engine::Node*, std::less<>> m_Controls;
};
