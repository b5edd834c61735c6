/*
 * Turns JSON templates into trees of UI nodes and reports the first problem with the place it was
 * found. Text goes through Parse, then CheckNode for the shape of the tree, then Build, which
 * creates an inactive tree, lets each component's binder read its fields, resolves references
 * between nodes and wakes the result. Problems travel as a thrown Fault and become a TemplateError
 * at the loader's public methods. Build and Builder::Fill index the JSON without testing it again,
 * so CheckNode must have passed with the same registry first. Templates loaded by name are kept
 * parsed in m_Cache.
 */
#include "engine/ui/Template.h"

#include <cmath>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/World.h"
#include "engine/ui/Ui.h"

namespace engine {

using Json = nlohmann::json;

namespace {

// A template fault, raised anywhere below the loader and caught at its entry points.
struct Fault {
    // Slash-separated place in the document, built by Join, such as /children/0/rect/pivot. Empty
    // means the document as a whole.
    std::string path;
    std::string message;
};

// CheckNode counts the root as depth 0. The limit also bounds the recursion of Builder::Fill,
// which has no check of its own.
constexpr int kMaxDepth = 64;                  // nodes deep; deeper is surely a broken file
// 8 MiB, or 8388608 bytes. Load passes it to the reader, and Parse tests it again for text that
// came another way.
constexpr size_t kMaxBytes = 8u << 20;         // a screen is a few kilobytes

// JSON Pointer escaping, so a key that contains a slash is not mistaken for two path steps: a/b~c
// becomes a~1b~0c. Working character by character keeps the tilde of an inserted ~1 from being
// escaped again.
std::string Escape(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Join(const std::string& path, const std::string& key) { return path + "/" + Escape(key); }
std::string Join(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

float Number(const Json& v, const std::string& path) {
    if (!v.is_number()) throw Fault{path, "expected a number"};
    const double d = v.get<double>();
    // The range is tested on the double, before narrowing, so the cast to float cannot overflow.
    if (!std::isfinite(d) || std::fabs(d) > 1e9) throw Fault{path, "expected a number within +-1e9"};
    return static_cast<float>(d);
}

Vec2 Pair(const Json& v, const std::string& path) {
    if (!v.is_array() || v.size() != 2) throw Fault{path, "expected [x, y]"};
    return {Number(v[0], Join(path, 0)), Number(v[1], Join(path, 1))};
}

// Returns -1 for anything but a hex digit, which ParseColour tests before it uses the result.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A string gives two hex digits per channel, an array gives numbers in 0..1. Three channels leave
// alpha at 1, so #FF8000 becomes (1, 128/255, 0, 1). A malformed string falls through to the
// general fault at the end, while a bad array element is reported under its own index.
Color ParseColour(const Json& v, const std::string& path) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
            for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
                const int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
                // Once false, ok stays false, so a channel computed from a -1 digit never leaves
                // this function.
                ok = ok && hi >= 0 && lo >= 0;
                ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) return {ch[0], ch[1], ch[2], ch[3]};
        }
    } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            ch[i] = Number(v[i], Join(path, i));
            if (ch[i] < 0.0f || ch[i] > 1.0f) throw Fault{Join(path, i), "expected a value in 0..1"};
        }
        return {ch[0], ch[1], ch[2], ch[3]};
    }
    throw Fault{path, "expected a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])"};
}

} // namespace

// An empty path is printed as a single slash, so the text keeps its three parts: file, place,
// message.
std::string TemplateError::ToString() const { return file + ": " + (path.empty() ? "/" : path) + ": " + message; }

// ---- fields --------------------------------------------------------------------------------------

struct TemplateFields::Impl {
    // The component's JSON object, borrowed from the parsed document, which must outlive this.
    const Json* object = nullptr;
    std::string path;
    // Keys a binder has asked for, whether present or not. Builder::Fill compares them with the
    // object's keys afterwards to find unknown fields.
    std::set<std::string> used;
    // The list shared by the whole tree under construction. Entries run after all nodes and
    // components exist.
    std::vector<std::function<void(Node& root)>>* deferred = nullptr;
};

namespace {
const Json* Field(TemplateFields::Impl& impl, const std::string& key) {
    // Marking the key is what makes it a known field, so typed readers must fetch their value
    // through here.
    impl.used.insert(key);
    auto it = impl.object->find(key);
    return it == impl.object->end() ? nullptr : &*it;
}
} // namespace

// Does not mark the key as used: a binder that tests a key but never reads it still gets an
// unknown field fault for it.
bool TemplateFields::Has(const std::string& key) const { return m_Impl.object->contains(key); }

// Never returns. The readers continue after a failed check as if the value were good, and Enum
// ends with this call instead of a return.
void TemplateFields::Fail(const std::string& key, const std::string& message) const {
    throw Fault{Join(m_Impl.path, key), message};
}

bool TemplateFields::Bool(const std::string& key, bool fallback) {
    const Json* v = Field(m_Impl, key);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(key, "expected true or false");
    return v->get<bool>();
}

int TemplateFields::Int(const std::string& key, int fallback) {
    const Json* v = Field(m_Impl, key);
    if (!v) return fallback;
    // Goes by how the number is written: 3 is accepted, 3.0 is stored as a floating-point value
    // and refused.
    if (!v->is_number_integer()) Fail(key, "expected a whole number");
    constexpr int64_t kLimit = 1000000;
    // Large unsigned values are caught before the signed conversion, which would wrap them:
    // 18446744073709551615 would turn into -1 and pass the range test. They are replaced by
    // 1000001, which the next check rejects.
    const bool tooBig = v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(kLimit);
    const int64_t i = tooBig ? kLimit + 1 : v->get<int64_t>();
    if (i < -kLimit || i > kLimit) Fail(key, "expected a whole number within +-1000000");
    return static_cast<int>(i);
}

float TemplateFields::Float(const std::string& key, float fallback) {
    const Json* v = Field(m_Impl, key);
    return v ? Number(*v, Join(m_Impl.path, key)) : fallback;
}

std::string TemplateFields::String(const std::string& key, const std::string& fallback) {
    const Json* v = Field(m_Impl, key);
    if (!v) return fallback;
    if (!v->is_string()) Fail(key, "expected a string");
    return v->get<std::string>();
}

Vec2 TemplateFields::Vector(const std::string& key, Vec2 fallback) {
    const Json* v = Field(m_Impl, key);
    return v ? Pair(*v, Join(m_Impl.path, key)) : fallback;
}

Color TemplateFields::Colour(const std::string& key, Color fallback) {
    const Json* v = Field(m_Impl, key);
    return v ? ParseColour(*v, Join(m_Impl.path, key)) : fallback;
}

// A missing key keeps the fallback, while an explicit null means no sprite. A string is looked up
// by name alone; an object needs a name and may add size and pivot.
const Sprite* TemplateFields::SpriteRef(const std::string& key, const Sprite* fallback) {
    const Json* v = Field(m_Impl, key);
    if (!v) return fallback;
    const std::string path = Join(m_Impl.path, key);
    if (v->is_null()) return nullptr;
    if (v->is_string()) {
        if (v->get<std::string>().empty()) throw Fault{path, "expected a sprite name"};
        return SpriteLibrary::Get(v->get<std::string>());
    }
    if (!v->is_object()) throw Fault{path, "expected a sprite name or {name, size, pivot}"};
    Vec2 size{1.0f, 1.0f}, pivot{0.5f, 0.5f};
    std::string name;
    for (auto it = v->begin(); it != v->end(); ++it) {
        const std::string sub = Join(path, it.key());
        if (it.key() == "name") {
            if (!it->is_string() || it->get<std::string>().empty()) throw Fault{sub, "expected a sprite name"};
            name = it->get<std::string>();
        } else if (it.key() == "size") {
            size = Pair(*it, sub);
        } else if (it.key() == "pivot") {
            pivot = Pair(*it, sub);
        } else {
            // Nested keys are not covered by the used set, which holds the component's top-level
            // keys, so unknown ones are refused here.
            throw Fault{sub, "unknown field"};
        }
    }
    if (name.empty()) throw Fault{Join(path, "name"), "missing"};
    return SpriteLibrary::Get(name, size, pivot);
}

// Returns the index of the matching name, which callers cast to their enum, so names must be
// listed in enumerator order. For movementType, Clamped is at index 2 and becomes
// MovementType::Clamped. A value that is not a string gets the same fault as an unknown name, with
// the accepted names listed.
int TemplateFields::Enum(const std::string& key, const std::vector<std::string>& names, int fallback) {
    const Json* v = Field(m_Impl, key);
    if (!v) return fallback;
    if (v->is_string()) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == v->get<std::string>()) return static_cast<int>(i);
        }
    }
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    Fail(key, "expected one of " + list);
}

// The array must have exactly count elements, so callers can index a parsed result without testing
// its size. The fallback is returned as given.
std::vector<float> TemplateFields::Floats(const std::string& key, size_t count, std::vector<float> fallback) {
    const Json* v = Field(m_Impl, key);
    if (!v) return fallback;
    if (!v->is_array() || v->size() != count) Fail(key, "expected " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (size_t i = 0; i < count; ++i) out.push_back(Number((*v)[i], Join(Join(m_Impl.path, key), i)));
    return out;
}

namespace {
// An empty target names the template's root itself; other targets are searched for from that root.
Node* Resolve(Node& root, const std::string& target) { return target.empty() ? &root : root.Find(target); }
} // namespace

// The target may be a node that comes later in the document, so the search is put off until the
// tree is complete. A missing or null key defers nothing and leaves the component's current value
// alone. A non-string value fails at once.
void TemplateFields::NodeRef(const std::string& key, std::function<void(Node*)> assign) {
    const Json* v = Field(m_Impl, key);
    if (!v || v->is_null()) return;
    if (!v->is_string()) Fail(key, "expected a node path");
    const std::string target = v->get<std::string>();
    const std::string path = Join(m_Impl.path, key);
    // Captures copies, because the TemplateFields and its Impl are gone by the time this runs.
    m_Impl.deferred->push_back([target, path, assign](Node& root) {
        Node* n = Resolve(root, target);
        if (!n) throw Fault{path, "no node '" + target + "'"};
        assign(n);
    });
}

// Works like NodeRef, but resolve reports whether the node had the wanted component. typeName
// serves the error message.
void TemplateFields::ComponentRefImpl(const std::string& key, std::string typeName,
                                      std::function<bool(Node*)> resolve) {
    const Json* v = Field(m_Impl, key);
    if (!v || v->is_null()) return;
    if (!v->is_string()) Fail(key, "expected a node path");
    const std::string target = v->get<std::string>();
    const std::string path = Join(m_Impl.path, key);
    m_Impl.deferred->push_back([target, path, typeName, resolve](Node& root) {
        Node* n = Resolve(root, target);
        if (!n) throw Fault{path, "no node '" + target + "'"};
        if (!resolve(n)) throw Fault{path, "node '" + target + "' has no " + typeName};
    });
}

// ---- registry ------------------------------------------------------------------------------------

namespace {

// Shared by the controls derived from Selectable. The current value is passed as the fallback for
// each plain field, so a template overrides what it mentions and leaves the other defaults as they
// are.
void BindSelectable(Selectable& s, TemplateFields& f) {
    s.interactable = f.Bool("interactable", s.interactable);
    s.colors.normalColor = f.Colour("normalColor", s.colors.normalColor);
    s.colors.highlightedColor = f.Colour("highlightedColor", s.colors.highlightedColor);
    s.colors.pressedColor = f.Colour("pressedColor", s.colors.pressedColor);
    s.colors.disabledColor = f.Colour("disabledColor", s.colors.disabledColor);
    s.colors.colorMultiplier = f.Float("colorMultiplier", s.colors.colorMultiplier);
    // The deferred call outlives the reference parameter but not the component, which stays in the
    // tree while references are resolved.
    Selectable* self = &s;
    f.NodeRef("targetGraphic", [self](Node* n) {
        (void)n;
        self->SetTargetGraphic(n->GetComponent<Graphic>());
    });
}

void BindGraphic(Graphic& g, TemplateFields& f) {
    g.color = f.Colour("color", g.color);
    g.raycastTarget = f.Bool("raycastTarget", g.raycastTarget);
}

void RegisterBuiltins(ComponentRegistry& r) {
    // Pairs a factory for T with a binder that gets the component as a T. The cast is valid
    // because Builder::Fill hands a binder the component that the same entry's factory made. The
    // tag argument carries the type, since a lambda's template parameter has to be deduced from an
    // argument.
    auto add = [&r](const std::string& name, auto tag, auto bind) {
        using T = typename decltype(tag)::type;
        r.Add(
            name, [](Node& node) -> Component* { return node.AddComponent<T>(); },
            [bind](Component& c, TemplateFields& f) { bind(static_cast<T&>(c), f); });
    };
    struct Canvas_ { using type = Canvas; };
    struct Scaler_ { using type = CanvasScaler; };
    struct Group_ { using type = CanvasGroup; };
    struct Mask_ { using type = RectMask2D; };
    struct Graphic_ { using type = Graphic; };
    struct Image_ { using type = Image; };
    struct Text_ { using type = Text; };
    struct Button_ { using type = Button; };
    struct Slider_ { using type = Slider; };
    struct Toggle_ { using type = Toggle; };
    struct Scroll_ { using type = ScrollRect; };

    add("Canvas", Canvas_{}, [](Canvas& c, TemplateFields& f) { c.sortOrder = f.Int("sortOrder", c.sortOrder); });
    add("CanvasScaler", Scaler_{}, [](CanvasScaler& s, TemplateFields& f) {
        s.referenceResolution = f.Vector("referenceResolution", s.referenceResolution);
        // Tested after assignment: a fault makes Build destroy the whole tree, so the bad value
        // does not outlive the failed build.
        if (s.referenceResolution.x <= 0.0f || s.referenceResolution.y <= 0.0f) {
            f.Fail("referenceResolution", "expected a positive size");
        }
        s.matchWidthOrHeight = f.Float("matchWidthOrHeight", s.matchWidthOrHeight);
        s.followUiScale = f.Bool("followUiScale", s.followUiScale);
        s.growTexts = f.Bool("growTexts", s.growTexts);
        if (s.matchWidthOrHeight < 0.0f || s.matchWidthOrHeight > 1.0f) f.Fail("matchWidthOrHeight", "expected 0..1");
    });
    add("CanvasGroup", Group_{}, [](CanvasGroup& g, TemplateFields& f) {
        g.alpha = f.Float("alpha", g.alpha);
        g.interactable = f.Bool("interactable", g.interactable);
        g.blocksRaycasts = f.Bool("blocksRaycasts", g.blocksRaycasts);
        g.ignoreParentGroups = f.Bool("ignoreParentGroups", g.ignoreParentGroups);
    });
    // Has no fields of its own, so any key besides type is reported as unknown.
    add("RectMask2D", Mask_{}, [](RectMask2D&, TemplateFields&) {});
    add("Graphic", Graphic_{}, [](Graphic& g, TemplateFields& f) { BindGraphic(g, f); });
    add("Image", Image_{}, [](Image& i, TemplateFields& f) {
        BindGraphic(i, f);
        i.sprite = f.SpriteRef("sprite", i.sprite);
        // "type" names the component itself, so the image's kind has its own key.
        i.type = static_cast<Image::Type>(f.Enum("imageType", {"Simple", "Sliced"}, static_cast<int>(i.type)));
        // Either the four numbers from the template or the current border, so b has four elements
        // in both cases.
        const std::vector<float> b = f.Floats("border", 4, {i.border[0], i.border[1], i.border[2], i.border[3]});
        for (int k = 0; k < 4; ++k) i.border[k] = b[static_cast<size_t>(k)];
        i.preserveAspect = f.Bool("preserveAspect", i.preserveAspect);
        // Comes after the sprite has been assigned, so the call works on the template's sprite and
        // not on the default one.
        if (f.Bool("nativeSize", false)) i.SetNativeSize();
    });
    add("Text", Text_{}, [](Text& t, TemplateFields& f) {
        BindGraphic(t, f);
        t.text = f.String("text", t.text);
        t.fontSize = f.Float("fontSize", t.fontSize);
        t.alignment = static_cast<TextAnchor>(f.Enum("alignment",
                                                     {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft",
                                                      "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter",
                                                      "LowerRight"},
                                                     static_cast<int>(t.alignment)));
        t.wrap = f.Bool("wrap", t.wrap);
        t.bestFit = f.Bool("bestFit", t.bestFit);
        t.minSize = f.Float("minSize", t.minSize);
        t.maxSize = f.Float("maxSize", t.maxSize);
        t.lineSpacing = f.Float("lineSpacing", t.lineSpacing);
        t.bold = f.Bool("bold", t.bold);
        if (t.fontSize <= 0.0f) f.Fail("fontSize", "expected a positive size");
        // The limits matter just when bestFit is on. The fault is filed under maxSize even when
        // minSize is the value out of range.
        if (t.bestFit && (t.minSize <= 0.0f || t.maxSize < t.minSize)) f.Fail("maxSize", "expected 0 < minSize <= maxSize");
    });
    add("Button", Button_{}, [](Button& b, TemplateFields& f) { BindSelectable(b, f); });
    add("Slider", Slider_{}, [](Slider& s, TemplateFields& f) {
        BindSelectable(s, f);
        s.minValue = f.Float("minValue", s.minValue);
        s.maxValue = f.Float("maxValue", s.maxValue);
        s.wholeNumbers = f.Bool("wholeNumbers", s.wholeNumbers);
        // The limits and wholeNumbers are bound first, so they are in place when the value is set.
        // The variant without notification keeps onValueChanged quiet during loading.
        s.SetValueWithoutNotify(f.Float("value", s.Value()));
        f.ComponentRef("fillRect", s.fillRect);
        f.ComponentRef("handleRect", s.handleRect);
    });
    add("Toggle", Toggle_{}, [](Toggle& t, TemplateFields& f) {
        BindSelectable(t, f);
        // Sets the initial state without notifying, as for the slider's value.
        t.SetIsOnWithoutNotify(f.Bool("isOn", t.IsOn()));
        f.ComponentRef("graphic", t.graphic);
    });
    add("ScrollRect", Scroll_{}, [](ScrollRect& s, TemplateFields& f) {
        f.ComponentRef("content", s.content);
        f.ComponentRef("viewport", s.viewport);
        s.horizontal = f.Bool("horizontal", s.horizontal);
        s.vertical = f.Bool("vertical", s.vertical);
        // The list follows the order of ScrollRect::MovementType.
        s.movementType = static_cast<ScrollRect::MovementType>(
            f.Enum("movementType", {"Unrestricted", "Elastic", "Clamped"}, static_cast<int>(s.movementType)));
        s.elasticity = f.Float("elasticity", s.elasticity);
        s.inertia = f.Bool("inertia", s.inertia);
        s.decelerationRate = f.Float("decelerationRate", s.decelerationRate);
        if (s.decelerationRate < 0.0f || s.decelerationRate > 1.0f) f.Fail("decelerationRate", "expected 0..1");
        if (s.elasticity < 0.0f) f.Fail("elasticity", "expected 0 or more");
    });
}

} // namespace

// Created on first use with the built-in types in it and never deleted, so it stays usable while
// other static objects are destroyed at exit.
ComponentRegistry& ComponentRegistry::Global() {
    static ComponentRegistry* registry = [] {
        auto* r = new ComponentRegistry();
        RegisterBuiltins(*r);
        return r;
    }();
    return *registry;
}

// Adding a type name again replaces its earlier entry, so a built-in can be overridden.
void ComponentRegistry::Add(const std::string& type, Factory factory, Binder binder) {
    m_Types[type] = Entry{std::move(factory), std::move(binder)};
}

// Null for an unknown type. The pointer refers to the registry's own entry, not to a copy.
const ComponentRegistry::Entry* ComponentRegistry::Find(const std::string& type) const {
    auto it = m_Types.find(type);
    return it == m_Types.end() ? nullptr : &it->second;
}

// ---- loader --------------------------------------------------------------------------------------

struct TemplateLoader::Parsed {
    std::string file;
    Json root;
};

namespace {

// The keys CheckNode lets through. A new key must also be read in Builder::Fill or Build, or it is
// accepted without effect.
const std::set<std::string> kNodeKeys = {"name", "active", "rect", "scale", "rotation", "components", "children"};
// The layout fields a rect may set. Each is an [x, y] pair, which lets CheckNode test them all the
// same way.
const std::set<std::string> kRectKeys = {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"};

// The shape of a node tree: everything but the component fields, which their binders check.
void CheckNode(const Json& node, const std::string& path, const ComponentRegistry& registry, int depth) {
    if (depth > kMaxDepth) throw Fault{path, "nested deeper than " + std::to_string(kMaxDepth) + " nodes"};
    if (!node.is_object()) throw Fault{path, "expected a node object"};
    // Unknown keys are refused so that a misspelt one is reported and not silently ignored.
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (!kNodeKeys.count(it.key())) throw Fault{Join(path, it.key()), "unknown field"};
    }
    auto name = node.find("name");
    if (name == node.end()) throw Fault{Join(path, "name"), "missing"};
    if (!name->is_string()) throw Fault{Join(path, "name"), "expected a string"};
    // References to nodes are written as paths, so a slash inside a name would be ambiguous.
    if (name->get<std::string>().find('/') != std::string::npos) throw Fault{Join(path, "name"), "a name has no '/'"};
    if (auto a = node.find("active"); a != node.end() && !a->is_boolean()) {
        throw Fault{Join(path, "active"), "expected true or false"};
    }
    if (auto r = node.find("rect"); r != node.end()) {
        const std::string rp = Join(path, "rect");
        if (!r->is_object()) throw Fault{rp, "expected an object"};
        for (auto it = r->begin(); it != r->end(); ++it) {
            if (!kRectKeys.count(it.key())) throw Fault{Join(rp, it.key()), "unknown field"};
            // Called for its checks alone; the value is read again in Builder::Fill.
            Pair(*it, Join(rp, it.key()));
        }
    }
    if (auto s = node.find("scale"); s != node.end()) Pair(*s, Join(path, "scale"));
    if (auto r = node.find("rotation"); r != node.end()) Number(*r, Join(path, "rotation"));
    if (auto cs = node.find("components"); cs != node.end()) {
        const std::string cp = Join(path, "components");
        if (!cs->is_array()) throw Fault{cp, "expected an array"};
        for (size_t i = 0; i < cs->size(); ++i) {
            const Json& c = (*cs)[i];
            const std::string p = Join(cp, i);
            if (!c.is_object()) throw Fault{p, "expected a component object"};
            auto type = c.find("type");
            if (type == c.end()) throw Fault{Join(p, "type"), "missing"};
            if (!type->is_string()) throw Fault{Join(p, "type"), "expected a string"};
            // Knowing the type here lets Builder::Fill use the registry entry without a null test.
            if (!registry.Has(type->get<std::string>())) {
                throw Fault{Join(p, "type"), "unknown component type '" + type->get<std::string>() + "'"};
            }
        }
    }
    if (auto ch = node.find("children"); ch != node.end()) {
        const std::string cp = Join(path, "children");
        if (!ch->is_array()) throw Fault{cp, "expected an array"};
        // Each level extends the path, so a fault in the second child's name is reported at
        // /children/1/name.
        for (size_t i = 0; i < ch->size(); ++i) CheckNode((*ch)[i], Join(cp, i), registry, depth + 1);
    }
}

Json Parse(const std::string& text) {
    // The empty path marks faults that concern the whole text and not one value.
    if (text.size() > kMaxBytes) throw Fault{"", "file larger than " + std::to_string(kMaxBytes) + " bytes"};
    // The JSON reader takes a NUL byte for the end of its input and would skip what follows.
    if (const size_t nul = text.find('\0'); nul != std::string::npos)
        throw Fault{"", "not valid JSON (a NUL byte at byte " + std::to_string(nul + 1) + ")"};
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw Fault{"", "not valid JSON (byte " + std::to_string(e.byte) + ")"};
    } catch (const Json::out_of_range&) {
        // What the parser throws for a number beyond a double, such as 1e999.
        throw Fault{"", "not valid JSON (a number out of range)"};
    }
}

struct Builder {
    // The world that receives the nodes: the caller's, or the scratch world when a template is
    // just being checked.
    World& world;
    const ComponentRegistry& registry;
    // Reference lookups collected from the whole tree, run by Build in the order they were added.
    std::vector<std::function<void(Node&)>> deferred;

    // Sets up one node in a fixed order: rect, scale and rotation, components in array order, then
    // children by recursion. path is the node's place in the document and is used for component
    // faults. CheckNode has already validated the node's own values.
    void Fill(Node& node, const Json& j, const std::string& path) {
        // Each node gets a RectTransform, even without a rect key, and gets it before the listed
        // components, so their binders can already find it.
        auto* rt = node.AddComponent<RectTransform>();
        if (auto r = j.find("rect"); r != j.end()) {
            // Pair gets an empty path because CheckNode has accepted these values, so it has
            // nothing left to report.
            rt->anchorMin = r->contains("anchorMin") ? Pair((*r)["anchorMin"], "") : rt->anchorMin;
            rt->anchorMax = r->contains("anchorMax") ? Pair((*r)["anchorMax"], "") : rt->anchorMax;
            rt->pivot = r->contains("pivot") ? Pair((*r)["pivot"], "") : rt->pivot;
            rt->anchoredPosition = r->contains("anchoredPosition") ? Pair((*r)["anchoredPosition"], "") : rt->anchoredPosition;
            rt->sizeDelta = r->contains("sizeDelta") ? Pair((*r)["sizeDelta"], "") : rt->sizeDelta;
        }
        if (auto s = j.find("scale"); s != j.end()) {
            const Vec2 v = Pair(*s, "");
            // Templates scale in two dimensions; z stays at 1.
            node.SetLocalScale({v.x, v.y, 1.0f});
        }
        if (auto r = j.find("rotation"); r != j.end()) node.SetLocalRotation(Number(*r, ""));
        if (auto cs = j.find("components"); cs != j.end()) {
            for (size_t i = 0; i < cs->size(); ++i) {
                const Json& c = (*cs)[i];
                const std::string p = Join(Join(path, "components"), i);
                const ComponentRegistry::Entry* entry = registry.Find(c["type"].get<std::string>());
                Component* made = entry->factory(node);
                if (!made) throw Fault{Join(p, "type"), "could not be created"};
                TemplateFields::Impl impl;
                impl.object = &c;
                impl.path = p;
                // The type key is read by the loader, not by binders, so it is marked here to keep
                // it from being reported as unknown.
                impl.used.insert("type");
                impl.deferred = &deferred;
                TemplateFields fields(impl);
                try {
                    // An entry may have no binder. A Fault thrown inside passes the handler below
                    // untouched, as it does not derive from std::exception, and so keeps its more
                    // exact path.
                    if (entry->binder) entry->binder(*made, fields);
                } catch (const std::exception& e) {
                    // A game binder's own failure still names the component.
                    throw Fault{p, e.what()};
                }
                // Has to follow the binder, since the set of used keys is complete only then.
                for (auto it = c.begin(); it != c.end(); ++it) {
                    if (!impl.used.count(it.key())) throw Fault{Join(p, it.key()), "unknown field"};
                }
            }
        }
        if (auto ch = j.find("children"); ch != j.end()) {
            for (size_t i = 0; i < ch->size(); ++i) {
                const Json& cj = (*ch)[i];
                Node* child = world.CreateNode(cj["name"].get<std::string>(), &node);
                // Set before the child is filled. The root is inactive for the whole build, so an
                // active child does not wake early. The root's own active key is left to Build.
                if (cj.contains("active")) child->SetActive(cj["active"].get<bool>());
                Fill(*child, cj, Join(Join(path, "children"), i));
            }
        }
    }
};

// Builds the tree inactive, binds, resolves references, then wakes it (or throws, leaving nothing).
Node* Build(World& world, const Json& root, const ComponentRegistry& registry, Node* parent, bool wake) {
    Builder b{world, registry, {}};
    // Created without a parent and switched off before it is attached, so joining an active parent
    // does not wake a half-built tree.
    Node* node = world.CreateNode(root["name"].get<std::string>());
    node->SetActive(false);
    try {
        if (parent) node->SetParent(parent, false);
        b.Fill(*node, root, "");
        // Runs once the whole tree is filled, with the template's root as the start of each
        // search, so references may point forwards, backwards or at the root.
        for (auto& resolve : b.deferred) resolve(*node);
    } catch (...) {
        // Catches everything, so a failed binder, factory or reference does not leave a partial
        // tree in the caller's world. The exception then goes on to the caller.
        world.Destroy(node);
        throw;
    }
    // A missing active key counts as true. With wake false the tree stays inactive whatever the
    // template says.
    if (wake) node->SetActive(root.value("active", true));
    return node;
}

TemplateError ToError(const std::string& file, const Fault& f) { return TemplateError{file, f.path, f.message}; }

} // namespace

// A null registry selects the global one. The registry is held by pointer, so types added to it
// later are seen by this loader too.
TemplateLoader::TemplateLoader(std::string directory, engine::ReadFile read, const ComponentRegistry* registry)
    : m_Directory(std::move(directory)), m_Read(std::move(read)),
      m_Registry(registry ? registry : &ComponentRegistry::Global()) {}

TemplateLoader::~TemplateLoader() = default;

// Directory ui and name menu give ui/menu.json.
std::string TemplateLoader::FileFor(const std::string& name) const { return m_Directory + "/" + name + ".json"; }

namespace {

// Parses and checks a template (its component fields too, unless `fields` is false); throws
// the first fault.
Json ParseChecked(const std::string& json, const ComponentRegistry& registry, bool fields = true) {
    Json root = Parse(json);
    // Must come before Build, which relies on the shape it establishes.
    CheckNode(root, "", registry, 0);
    if (fields) {
        // Bound on a scratch tree that never wakes.
        World scratch;
        // The returned node is ignored: what counts is whether a Fault is thrown by a binder, the
        // unknown field check or a reference.
        Build(scratch, root, registry, nullptr, false);
    }
    return root;
}

} // namespace

// Returns nothing when the template is good. Just Fault becomes an error result; other exceptions
// pass through. The file argument is used to label the error and is not opened.
std::optional<TemplateError> TemplateLoader::Check(const std::string& json, const std::string& file,
                                                   const ComponentRegistry* registry) {
    try {
        ParseChecked(json, registry ? *registry : ComponentRegistry::Global());
    } catch (const Fault& f) {
        return ToError(file, f);
    }
    return std::nullopt;
}

std::optional<TemplateError> TemplateLoader::Load(const std::string& name, bool fields) {
    const std::string file = FileFor(name);
    // A cached template is not read again, so a changed file goes unnoticed while its entry is
    // present.
    if (m_Cache.count(name)) return std::nullopt;
    // The name becomes part of a file path, so it is tested before the reader is called.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        return TemplateError{file, "", "not a template name"};
    }
    // Stands as the reason when the loader has no reader; a reader is handed the string along with
    // the size limit.
    std::string why = "cannot be read: no way to read files";
    const std::optional<std::string> text = m_Read ? m_Read(file, kMaxBytes, why) : std::nullopt;
    if (!text) return TemplateError{file, "", why};
    auto parsed = std::make_shared<Parsed>();
    parsed->file = file;
    try {
        parsed->root = ParseChecked(*text, *m_Registry, fields);
    } catch (const Fault& f) {
        return ToError(file, f);
    }
    // Reached only when parsing and checking succeeded. A failed template is not cached, so the
    // next Load reads its file again.
    m_Cache[name] = std::move(parsed);
    return std::nullopt;
}

// Loads the template if needed, then builds a new tree from the cached JSON, so repeated calls
// give independent nodes. Returns null on failure and fills error if one was passed; on success
// error is left untouched.
Node* TemplateLoader::Instantiate(World& world, const std::string& name, Node* parent, TemplateError* error) {
    if (auto e = Load(name)) {
        if (error) *error = *e;
        return nullptr;
    }
    const Parsed& parsed = *m_Cache[name];
    // Faults are still possible after a successful Load: with fields false it has not tried the
    // binders or the references.
    try {
        Node* root = Build(world, parsed.root, *m_Registry, parent, true);
        // Called after Build has woken the tree, so the callback sees the finished result.
        if (m_OnInstantiated) m_OnInstantiated(*root, name);
        return root;
    } catch (const Fault& f) {
        if (error) *error = ToError(parsed.file, f);
        return nullptr;
    }
}

// For text that is already at hand. It neither uses the cache nor calls m_OnInstantiated.
Node* TemplateLoader::InstantiateText(World& world, const std::string& json, const std::string& file, Node* parent,
                                      TemplateError* error) {
    try {
        const Json root = Parse(json);
        CheckNode(root, "", *m_Registry, 0);
        // No scratch build comes first: binder and reference faults appear here, and Build
        // destroys its own tree when one is thrown.
        return Build(world, root, *m_Registry, parent, true);
    } catch (const Fault& f) {
        if (error) *error = ToError(file, f);
        return nullptr;
    }
}

} // namespace engine
