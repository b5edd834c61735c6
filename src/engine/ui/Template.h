#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/Scene.h"

namespace engine {

class World;
class Node;
class Component;

// Screen templates: one JSON file per screen (assets/screens/NAME.json) describing a node
// tree. A node is an object with
//   "name" (string, required), "active" (bool), "rect" {anchorMin, anchorMax, pivot,
//   anchoredPosition, sizeDelta: [x, y]}, "scale" ([x, y]), "rotation" (degrees),
//   "components" [{"type": "Image", field: value, ...}], "children" [nodes].
// An image's kind is "imageType" ("Simple", "Sliced"): "type" names the component.
// Every node has a RectTransform. Component fields are read by the binder registered for
// the type; a field that names another node holds its path below the template's root
// ("Pad/Undo"; "" is the root) and resolves once the whole tree is built. Unknown fields are
// errors, so a misspelt name never passes silently.
// Colours: "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1. Sprites: "name" or
// {"name": ..., "size": [w, h], "pivot": [x, y]}.

// Where a template went wrong: "FILE: /json/path: message".
struct TemplateError {
    std::string file;
    std::string path;
    std::string message;
    std::string ToString() const;
};

// The fields of one component in a template. Getters return the fallback when the field
// is absent and raise a TemplateError naming the field when it has the wrong kind.
class TemplateFields {
public:
    bool Has(const std::string& key) const;
    bool Bool(const std::string& key, bool fallback);
    int Int(const std::string& key, int fallback);
    float Float(const std::string& key, float fallback);
    std::string String(const std::string& key, const std::string& fallback);
    Vec2 Vector(const std::string& key, Vec2 fallback);
    Color Colour(const std::string& key, Color fallback);
    const Sprite* SpriteRef(const std::string& key, const Sprite* fallback);
    // One of the names; the index of the one given.
    int Enum(const std::string& key, const std::vector<std::string>& names, int fallback);
    std::vector<float> Floats(const std::string& key, size_t count, std::vector<float> fallback);
    // A node by path; `assign` runs after the tree is built.
    void NodeRef(const std::string& key, std::function<void(Node*)> assign);
    // A component on a node given by path, resolved after the tree is built.
    template <class T>
    void ComponentRef(const std::string& key, T*& out) {
        T** target = &out;
        ComponentRefImpl(key, DemangledName<T>(), [target](Node* n) {
            T* found = n ? n->template GetComponent<T>() : nullptr;
            *target = found;
            return found != nullptr;
        });
    }
    // Raises an error naming this field (for checks of the binder's own).
    [[noreturn]] void Fail(const std::string& key, const std::string& message) const;

    // Internal.
    struct Impl;
    explicit TemplateFields(Impl& impl) : m_Impl(impl) {}

private:
    template <class T>
    static std::string DemangledName();
    void ComponentRefImpl(const std::string& key, std::string typeName, std::function<bool(Node*)> resolve);
    Impl& m_Impl;
};

// Component types by the names templates use. The engine's UI types are registered
// already; the game adds its own (Register<ButtonEffect>("ButtonEffect", binder)).
class ComponentRegistry {
public:
    using Factory = std::function<Component*(Node&)>;
    using Binder = std::function<void(Component&, TemplateFields&)>;

    static ComponentRegistry& Global();
    static void Register(const std::string& type, Factory factory, Binder binder) {
        Global().Add(type, std::move(factory), std::move(binder));
    }
    template <class T>
    static void Register(const std::string& type, std::function<void(T&, TemplateFields&)> bind = nullptr);

    void Add(const std::string& type, Factory factory, Binder binder);
    bool Has(const std::string& type) const { return m_Types.count(type) != 0; }

    struct Entry {
        Factory factory;
        Binder binder;
    };
    const Entry* Find(const std::string& type) const;

private:
    std::map<std::string, Entry> m_Types;
};

// Reads, checks and instantiates templates from a directory, through the platform's `read`.
// Loading happens at start-up: a screen that fails to load is a fatal error for the caller to
// report (TemplateError).
class TemplateLoader {
public:
    TemplateLoader(std::string directory, engine::ReadFile read, const ComponentRegistry* registry = nullptr);
    ~TemplateLoader();

    // Reads and checks DIRECTORY/NAME.json (cached); the error when it is missing or malformed.
    // Its component fields are checked by binding them on a scratch tree; a caller that makes
    // the screen at once may leave that out (`fields` false): instantiating binds them anyway
    // and fails with the same error.
    std::optional<TemplateError> Load(const std::string& name, bool fields = true);
    // Builds the tree under `parent` (or as a root). The new components wake only after every
    // field and reference is set, as the root becomes active. On failure nothing is left in
    // the world and `error` says why.
    Node* Instantiate(World& world, const std::string& name, Node* parent = nullptr, TemplateError* error = nullptr);

    // The same from a JSON text (fuzzing, tests); `file` names it in errors.
    static std::optional<TemplateError> Check(const std::string& json, const std::string& file,
                                              const ComponentRegistry* registry = nullptr);
    Node* InstantiateText(World& world, const std::string& json, const std::string& file, Node* parent,
                          TemplateError* error);

    std::string FileFor(const std::string& name) const;

    // Runs on every tree Instantiate builds, with the template's name (the game puts its texts
    // into the player's language there).
    using MadeHook = std::function<void(Node& root, const std::string& name)>;
    void SetOnInstantiated(MadeHook hook) { m_OnInstantiated = std::move(hook); }

private:
    struct Parsed;
    std::string m_Directory;
    engine::ReadFile m_Read;
    const ComponentRegistry* m_Registry;
    std::map<std::string, std::shared_ptr<Parsed>> m_Cache;
    MadeHook m_OnInstantiated;
};

// ---- templates -------------------------------------------------------------------------------

template <class T>
std::string TemplateFields::DemangledName() {
    return DemangledTypeName(typeid(T));
}

template <class T>
void ComponentRegistry::Register(const std::string& type, std::function<void(T&, TemplateFields&)> bind) {
    Register(
        type, [](Node& node) -> Component* { return node.AddComponent<T>(); },
        [bind](Component& c, TemplateFields& f) {
            if (bind) bind(static_cast<T&>(c), f);
        });
}

} // namespace engine
