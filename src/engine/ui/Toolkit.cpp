// First cut: the toolkit's entry points with minimal bodies.
#include <nlohmann/json.hpp>

#include "engine/World.h"
#include "engine/ui/Ui.h"

namespace engine {

// The pivot sits at the local origin: a 200 by 100 rect with pivot 0.5, 0.5 starts at -100, -50.
// Only pivot and sizeDelta enter here; the anchors do not.
Rect RectTransform::GetRect() const { return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y}; }
Vec2 RectTransform::Size() const { return sizeDelta; }
Rect RectTransform::WorldRect() const { return GetRect(); }
bool RectTransform::Contains(Vec2 p) const { return WorldRect().Contains(p); }
// The conditional yields a reference to the chosen component, so the assignment writes into
// sizeDelta itself. The other axis keeps its size.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    (axis == Axis::Horizontal ? sizeDelta.x : sizeDelta.y) = size;
}
void RectTransform::SetSize(Vec2 size) { sizeDelta = size; }
void RectTransform::StretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
}
Vec2 RectTransform::CanvasToLocal(Vec2 p) const { return p; }
Vec2 RectTransform::LocalToCanvas(Vec2 p) const { return p; }
Affine RectTransform::CanvasMatrix() const { return GetNode().WorldMatrix(); }
Canvas* RectTransform::GetCanvas() const { return GetNode().GetComponentInParent<Canvas>(); }
void RectTransform::LayoutIn(const Rect&) const {}
void RectTransform::Layout() const {}
Rect RectTransform::ParentRect() const { return {}; }

float CanvasGroup::AlphaAt(const Node&) { return 1.0f; }
bool CanvasGroup::InteractableAt(const Node&) { return true; }
bool CanvasGroup::BlocksRaycastsAt(const Node&) { return true; }

// A fixed portrait size of 1080 by 1920 design units; with ScaleFactor at 1, one unit is one
// pixel.
Vec2 Canvas::Size() const { return {1080.0f, 1920.0f}; }
float Canvas::ScaleFactor() const { return 1.0f; }
bool Canvas::IsRoot() const { return true; }
void Canvas::Awake() {}
void Canvas::OnEnable() {}
void Canvas::OnDisable() {}
float CanvasScaler::ScaleFactorFor(Vec2) const { return 1.0f; }

namespace {
class Approx final : public TextMetrics {
public:
    // Half the font size per byte, with bold ignored: three ASCII letters at size 40 give 60.
    // s.size() counts bytes, so a two-byte UTF-8 letter adds 40 rather than 20.
    float Width(std::string_view s, float size, bool) const override { return 0.5f * size * static_cast<float>(s.size()); }
    float LineHeight(float size, bool) const override { return 1.2f * size; }
};
} // namespace
const TextMetrics& TextMetrics::Approximate() {
    // Built on the first call and alive until the program ends, so the returned reference can be
    // kept.
    static const Approx metrics;
    return metrics;
}

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }
// Scales the alpha for this draw: 0.8 under a context alpha of 0.5 becomes 0.4. The stored color
// is not modified, so repeated draws do not fade it further.
Color Graphic::DrawColor(const UiDrawContext& ctx) const { return color.WithAlpha(color.a * ctx.alpha); }
bool Graphic::HitTest(Vec2) const { return false; }
void Graphic::Awake() {}

void Image::SetNativeSize() {}
void Image::Draw(const UiDrawContext&) const {}

const Text::Layout& Text::GetLayout(const TextMetrics*) const { return m_Layout; }
Vec2 Text::PreferredSize(const TextMetrics*) const { return {}; }
void Text::Draw(const UiDrawContext&) const {}

void Selectable::SetTargetGraphic(Graphic* g) { m_Target = g; }
bool Selectable::IsInteractable() const { return interactable; }
Color Selectable::StateTint(bool) const { return colors.normalColor; }
void Selectable::OnPointerDown(PointerEventData&) {}
void Selectable::OnPointerUp(PointerEventData&) {}
void Selectable::OnPointerEnter(PointerEventData&) {}
void Selectable::OnPointerExit(PointerEventData&) {}
void Selectable::Awake() {}
void Selectable::OnDisable() {}

void Button::OnPointerClick(PointerEventData&) { onClick.Invoke(); }

// Both setters go through Set and differ in the notify flag alone, so code that mirrors a value
// into the slider can do so without setting off onValueChanged.
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }
float Slider::NormalizedValue() const { return 0.0f; }
void Slider::SetNormalizedValue(float) {}
void Slider::OnPointerDown(PointerEventData&) {}
void Slider::OnDrag(PointerEventData&) {}
void Slider::OnInitializePotentialDrag(PointerEventData&) {}
void Slider::Start() {}
void Slider::Set(float v, bool notify) {
    m_Value = v;
    if (notify) onValueChanged.Invoke(v);
}
void Slider::UpdateVisuals() {}
void Slider::SetFromPointer(const PointerEventData&) {}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }
// A click flips the current state through the notifying setter, so listeners hear of it just as
// they do from SetIsOn.
void Toggle::OnPointerClick(PointerEventData&) { SetIsOn(!m_IsOn); }
void Toggle::Start() {}
void Toggle::Set(bool on, bool notify) {
    // Assigned before Invoke, so a listener that calls IsOn() gets the new state.
    m_IsOn = on;
    if (notify) onValueChanged.Invoke(on);
}
void Toggle::UpdateGraphic() {}

Vec2 ScrollRect::NormalizedPosition() const { return {}; }
void ScrollRect::SetNormalizedPosition(Vec2) {}
void ScrollRect::SetVerticalNormalizedPosition(float) {}
void ScrollRect::SetHorizontalNormalizedPosition(float) {}
Rect ScrollRect::ContentBounds() const { return {}; }
Rect ScrollRect::ViewBounds() const { return {}; }
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {}
void ScrollRect::OnBeginDrag(PointerEventData&) {}
void ScrollRect::OnDrag(PointerEventData&) {}
void ScrollRect::OnEndDrag(PointerEventData&) {}
void ScrollRect::Start() {}
void ScrollRect::Update() {}
void ScrollRect::OnDisable() {}

// Pointer needs a body before the destructor below, because m_Pointers stores Pointer elements and
// destroying them takes the complete type.
struct UiSystem::Pointer {};
struct UiSystem::Hit {};
UiSystem::UiSystem(World& world) : m_World(world) {}
UiSystem::~UiSystem() = default;
UiSystem& UiSystem::Of(World& world) { return world.Ui(); }
void UiSystem::SetScreenSize(int w, int h) { m_ScreenSize = {static_cast<float>(w), static_cast<float>(h)}; }
// With no metrics installed the static approximation stands in, so callers need no null test.
const TextMetrics& UiSystem::Metrics() const { return m_Metrics ? *m_Metrics : TextMetrics::Approximate(); }
Graphic* UiSystem::Raycast(Vec2) const { return nullptr; }
bool UiSystem::IsPointerOverUi(int) const { return false; }
Vec2 UiSystem::ScreenPointOf(const RectTransform&, Vec2) const { return {}; }
void UiSystem::ProcessInput(double) {}
void UiSystem::Emit(DrawList&) {}
void UiSystem::Register(Canvas* c) { m_Canvases.emplace_back(c); }
void UiSystem::Unregister(Canvas*) {}

std::string TemplateError::ToString() const { return file + ": " + path + ": " + message; }
ComponentRegistry& ComponentRegistry::Global() {
    // Created on first use, which lets code that runs during static initialization register types
    // whatever the order of the source files.
    static ComponentRegistry registry;
    return registry;
}
void ComponentRegistry::Add(const std::string& type, Factory f, Binder b) { m_Types[type] = Entry{std::move(f), std::move(b)}; }
const ComponentRegistry::Entry* ComponentRegistry::Find(const std::string& type) const {
    auto it = m_Types.find(type);
    // Null means the type is unknown. Otherwise the pointer leads into m_Types rather than to a
    // copy, so a later Add of the same type shows through it.
    return it == m_Types.end() ? nullptr : &it->second;
}
struct TemplateFields::Impl {};
bool TemplateFields::Has(const std::string&) const { return false; }
// The readers from here to Floats hand back the caller's fallback, so a field bound with its
// current value as the fallback keeps it.
bool TemplateFields::Bool(const std::string&, bool f) { return f; }
int TemplateFields::Int(const std::string&, int f) { return f; }
float TemplateFields::Float(const std::string&, float f) { return f; }
std::string TemplateFields::String(const std::string&, const std::string& f) { return f; }
Vec2 TemplateFields::Vector(const std::string&, Vec2 f) { return f; }
Color TemplateFields::Colour(const std::string&, Color f) { return f; }
const Sprite* TemplateFields::SpriteRef(const std::string&, const Sprite* f) { return f; }
int TemplateFields::Enum(const std::string&, const std::vector<std::string>&, int f) { return f; }
std::vector<float> TemplateFields::Floats(const std::string&, size_t, std::vector<float> f) { return f; }
void TemplateFields::NodeRef(const std::string&, std::function<void(Node*)>) {}
void TemplateFields::Fail(const std::string& key, const std::string& message) const {
    throw std::runtime_error(key + ": " + message);
}
void TemplateFields::ComponentRefImpl(const std::string&, std::string, std::function<bool(Node*)>) {}
struct TemplateLoader::Parsed {};
TemplateLoader::TemplateLoader(std::string dir, const ComponentRegistry* r) : m_Directory(std::move(dir)), m_Registry(r) {}
TemplateLoader::~TemplateLoader() = default;
std::optional<TemplateError> TemplateLoader::Load(const std::string& name) {
    return TemplateError{FileFor(name), "", "not loaded yet"};
}
Node* TemplateLoader::Instantiate(World&, const std::string& name, Node*, TemplateError* e) {
    // The dereference needs an error to be present, which Load returns for every name here. If
    // Load could return an empty optional, this would have to test it first.
    if (e) *e = *Load(name);
    return nullptr;
}
std::optional<TemplateError> TemplateLoader::Check(const std::string&, const std::string& file, const ComponentRegistry*) {
    return TemplateError{file, "", "not loaded yet"};
}
Node* TemplateLoader::InstantiateText(World&, const std::string&, const std::string& file, Node*, TemplateError* e) {
    // e may be null, in which case the null return alone tells of the failure.
    if (e) *e = TemplateError{file, "", "not loaded yet"};
    return nullptr;
}
// Directory "ui" and name "menu" give "ui/menu.json"; the slash is added here, so the directory is
// passed without one.
std::string TemplateLoader::FileFor(const std::string& name) const { return m_Directory + "/" + name + ".json"; }

} // namespace engine
