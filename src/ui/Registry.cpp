/*
 * Ties the component names used in UI templates to C++ types, and says which template fields are
 * copied into each new component. Most entries pair a name with a binder, either a small lambda
 * here or the type's own static Bind; types with nothing to configure have a name alone. Binders
 * mostly pass the member's current value as the fallback, so the defaults live in the class
 * declarations. Registration has to happen before a template naming these types is loaded.
 */
#include "ui/Registry.h"

#include "engine/Animator.h"
#include "engine/ui/Template.h"
#include "flow/HandGrab.h"
#include "ui/Access.h"
#include "ui/Controls.h"
#include "ui/AdOverlay.h"
#include "ui/ButtonEffect.h"
#include "ui/Confirm.h"
#include "ui/DailyCalendar.h"
#include "ui/DailyCard.h"
#include "ui/Transfer.h"
#include "ui/Decor.h"
#include "ui/Editor.h"
#include "ui/MyLevelsList.h"
#include "ui/NamePad.h"
#include "ui/Gameplay.h"
#include "ui/GameplayButton.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/Loading.h"
#include "ui/Panels.h"
#include "ui/RateGame.h"
#include "ui/Result.h"
#include "ui/ScreenTable.h"
#include "ui/Tutorial.h"
#include "ui/UIManager.h"

using engine::ComponentRegistry;
using engine::TemplateFields;

void RegisterGameComponents() {
    // A function-local static is initialised once, even with concurrent callers, so later calls
    // skip the whole lambda. If a registration threw, the static would stay uninitialised and the
    // next call would start again from the top.
    static const bool done = [] {
        // The quoted name is what templates refer to and is independent of the C++ name: renaming
        // the class alone leaves templates working, while changing the string means changing them
        // too.
        ComponentRegistry::Register<ButtonEffect>("ButtonEffect", [](ButtonEffect& b, TemplateFields& f) {
            b.interactable = f.Bool("interactable", b.interactable);
        });
        ComponentRegistry::Register<ButtonAnimateComponent>(
            "ButtonAnimateComponent", [](ButtonAnimateComponent& b, TemplateFields& f) {
                // The target is optional, and without it _target is left alone. The node arrives
                // through a callback that holds b by reference, so the component must still exist
                // when it runs.
                if (f.Has("target")) f.NodeRef("target", [&b](engine::Node* n) { b._target = n; });
            });
        ComponentRegistry::Register<Gameplay_Button>("Gameplay_Button", [](Gameplay_Button& b, TemplateFields& f) {
            b.pushForce = f.Float("pushForce", b.pushForce);
        });
        ComponentRegistry::Register<Empty4Raycast>("Empty4Raycast");
        ComponentRegistry::Register<RotateObject>("RotateObject", [](RotateObject& r, TemplateFields& f) {
            r.rotationSpeed = f.Float("rotationSpeed", r.rotationSpeed);
        });
        ComponentRegistry::Register<ColorPulseImage>("ColorPulseImage", [](ColorPulseImage& c, TemplateFields& f) {
            c.colorChangeSpeed = f.Float("colorChangeSpeed", c.colorChangeSpeed);
        });
        ComponentRegistry::Register<AddRenderCamera2Canvas>("AddRenderCamera2Canvas");
        ComponentRegistry::Register<FixResolution>("FixResolution");
        // Each field falls back separately, so a template can set scale alone and leave the
        // anchors, pivot and the rest at their class defaults.
        ComponentRegistry::Register<LandscapeLayout>("LandscapeLayout", [](LandscapeLayout& l, TemplateFields& f) {
            l.anchorMin = f.Vector("anchorMin", l.anchorMin);
            l.anchorMax = f.Vector("anchorMax", l.anchorMax);
            l.pivot = f.Vector("pivot", l.pivot);
            l.anchoredPosition = f.Vector("anchoredPosition", l.anchoredPosition);
            l.scale = f.Float("scale", l.scale);
            l.handed = f.Bool("handed", l.handed);
            l.fit = f.Vector("fit", l.fit);
            l.keepSideways = f.Bool("keepSideways", l.keepSideways);
        });
        ComponentRegistry::Register<LevelThumbnail>("LevelThumbnail", [](LevelThumbnail& t, TemplateFields& f) {
            t.color = f.Colour("color", t.color);
            t.eatenColor = f.Colour("eatenColor", t.eatenColor);
            // The fallback here is a literal false, not the member's current value, so a default
            // changed in the class would not reach a template that omits the field.
            t.raycastTarget = f.Bool("raycastTarget", false);
        });
        ComponentRegistry::Register<HandGrab>("HandGrab", [](HandGrab& h, TemplateFields& f) {
            h.delay = f.Float("delay", h.delay);
            h.canvas = f.Bool("canvas", h.canvas);
        });
        // Animator is an engine type that may already be registered under this name; the check
        // leaves such an entry in place.
        if (!ComponentRegistry::Global().Has("Animator")) ComponentRegistry::Register<engine::Animator>("Animator");

        // Every screen's root component, from the screen table.
#define SAWDUST_SCREEN_REGISTER(TYPE, OWNER, ...) ComponentRegistry::Register<TYPE>(#TYPE, &TYPE::Bind);
        SAWDUST_SCREENS(SAWDUST_SCREEN_REGISTER, )
#undef SAWDUST_SCREEN_REGISTER

        // The loading screen fits its planks' stages to its own timing when it wakes.
        ComponentRegistry::Register<Loading_Wood>("Loading_Wood");
        ComponentRegistry::Register<Logo_RateGame>("Logo_RateGame", [](Logo_RateGame& l, TemplateFields& f) {
            // The keys are sprite0 and sprite1, and their order matters: the logo starts with
            // index 0 and then alternates. The bound must match the size of the sprites array.
            for (int i = 0; i < 2; ++i) {
                const std::string key = "sprite" + std::to_string(i);
                // Both pictures are declared required before being read, because the logo assigns
                // whichever one is due without checking it for null.
                UIBehavior::RequireField(f, key);
                l.sprites[i] = f.SpriteRef(key, nullptr);
            }
        });
        // The types bound through their own Bind keep their field list beside the class, so a new
        // field for them is added there and not here.
        ComponentRegistry::Register<TutorialGamePlay>("TutorialGamePlay", &TutorialGamePlay::Bind);
        ComponentRegistry::Register<ArrowTutorial>("ArrowTutorial", &ArrowTutorial::Bind);
        ComponentRegistry::Register<UiTrail>("UiTrail", [](UiTrail& t, TemplateFields& f) {
            t.color = f.Colour("color", t.color);
            t.endColor = f.Colour("endColor", t.endColor);
            t.time = f.Float("time", t.time);
            t.startWidth = f.Float("startWidth", t.startWidth);
            t.endWidth = f.Float("endWidth", t.endWidth);
            t.minVertexDistance = f.Float("minVertexDistance", t.minVertexDistance);
        });
        ComponentRegistry::Register<BannerRoom>("BannerRoom");
        ComponentRegistry::Register<EditorBoard>("EditorBoard", [](EditorBoard& b, TemplateFields& f) {
            b.woodColor = f.Colour("woodColor", b.woodColor);
            b.blueprintColor = f.Colour("blueprintColor", b.blueprintColor);
        });
        ComponentRegistry::Register<MenuZone>("MenuZone", &MenuZone::Bind);
        ComponentRegistry::Register<Menu_HorItem>("Menu_HorItem", &Menu_HorItem::Bind);
        ComponentRegistry::Register<Menu_Item>("Menu_Item", &Menu_Item::Bind);
        ComponentRegistry::Register<DailyCard>("DailyCard", &DailyCard::Bind);
        ComponentRegistry::Register<DailyDay>("DailyDay", &DailyDay::Bind);
        // The value only initialises the static; reaching it marks the registrations as done for
        // the rest of the process.
        return true;
    }();
    (void)done;
}
