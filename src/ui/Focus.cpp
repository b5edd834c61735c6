#include "ui/Focus.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Render.h"
#include "engine/World.h"
#include "infra/Strings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "ui/AdOverlay.h"
#include "ui/ButtonEffect.h"
#include "ui/Confirm.h"
#include "ui/Editor.h"
#include "ui/Gameplay.h"
#include "ui/Keyboard.h"
#include "ui/Loading.h"
#include "ui/Result.h"
#include "ui/UIManager.h"
#include "ui/UIBehavior.h"

using engine::Input;
using engine::Key;
using engine::Node;
using engine::Vec2;

namespace {
// How far past its control the ring reaches, in the control's own units.
constexpr float kRingMargin = 18.0f;
// Controls whose centres are this close in height read as one row.
constexpr float kRowSlack = 12.0f;

ButtonEffect* PressableButton(Node& node) {
    ButtonEffect* b = node.GetComponent<ButtonEffect>();
    // The press animation of another node has no handlers of its own.
    if (!b || dynamic_cast<ButtonAnimateComponent*>(b)) return nullptr;
    return b->interactable ? b : nullptr;
}

bool Focusable(Node& node) {
    if (PressableButton(node)) return true;
    if (auto* s = node.GetComponent<engine::Selectable>()) return s->IsInteractable();
    return false;
}

void Visit(Node& node, std::vector<Node*>& out) {
    if (!node.ActiveInHierarchy()) return;
    if (Focusable(node)) out.push_back(&node);
    for (Node* child : node.Children()) Visit(*child, out);
}
} // namespace

FocusControl* FocusControl::Of(engine::World& world) {
    for (Node* root : world.Roots()) {
        if (auto* focus = root->GetComponent<FocusControl>()) return focus;
    }
    return nullptr;
}

void FocusControl::Awake() { m_Targets.reserve(64); }

Vec2 FocusControl::Centre(Node& node) const {
    const auto* rect = node.GetComponent<engine::RectTransform>();
    return rect ? engine::UiSystem::Of(GetWorld()).ScreenPointOf(*rect) : Vec2{};
}

bool FocusControl::Reachable(Node& node) const {
    if (!node.ActiveInHierarchy() || !Focusable(node)) return false;
    const auto* rect = node.GetComponent<engine::RectTransform>();
    if (!rect) return false;
    const engine::UiSystem& ui = engine::UiSystem::Of(GetWorld());
    const Vec2 centre = ui.ScreenPointOf(*rect);
    const Vec2 screen = ui.ScreenSize();
    if (centre.x < 0.0f || centre.y < 0.0f || centre.x > screen.x || centre.y > screen.y) return false;
    // What a finger would touch there: the control itself (or a part of it), not a panel over it.
    const engine::Graphic* hit = ui.Raycast(centre);
    if (!hit) return false;
    const Node& at = hit->GetNode();
    return &at == &node || at.IsChildOf(&node) || (m_Ring && (&at == m_Ring));
}

void FocusControl::Collect() {
    m_Targets.clear();
    auto screens = [this](const std::vector<UIBehavior*>& list) {
        for (UIBehavior* screen : list) {
            if (screen && screen->IsVisible() && screen->IsInteractable()) Visit(screen->GetNode(), m_Targets);
        }
    };
    UIManager* ui = UIManager::Instance();
    if (ui && BoardInputBlocked(*ui)) {
        // Something modal is up: only the topmost screen's controls, as only it takes keys.
        UIBehavior* top = nullptr;
        int order = 0;
        auto consider = [&top, &order](UIBehavior* screen) {
            if (!screen || !screen->IsVisible() || !screen->IsInteractable()) return;
            const auto* canvas = screen->GetNode().GetComponent<engine::Canvas>();
            const int o = canvas ? canvas->sortOrder : 0;
            if (!top || o >= order) {
                top = screen;
                order = o;
            }
        };
        for (UIBehavior* screen : ui->listPopup) consider(screen);
        if (AdOverlays::HasInstance()) {
            consider(AdOverlays::Instance()->pfb_AdInter);
            consider(AdOverlays::Instance()->pfb_AdReward);
        }
        if (top) Visit(top->GetNode(), m_Targets);
    } else {
        if (ui) screens(ui->listPopup);
        if (AdOverlays::HasInstance()) screens({AdOverlays::Instance()->pfb_AdBanner});
    }
    std::erase_if(m_Targets, [this](Node* n) { return !Reachable(*n); });
}

void FocusControl::Move(Step step) {
    Collect();
    if (m_Targets.empty()) {
        m_Focused = nullptr;
        return;
    }
    const bool had = m_Shown && m_Focused && std::find(m_Targets.begin(), m_Targets.end(), m_Focused) != m_Targets.end();
    // Reading order: rows from the top, left to right in a row (window pixels grow upwards).
    auto order = [this](Node* a, Node* b) {
        const Vec2 ca = Centre(*a), cb = Centre(*b);
        if (std::fabs(ca.y - cb.y) > kRowSlack) return ca.y > cb.y;
        return ca.x < cb.x;
    };
    std::stable_sort(m_Targets.begin(), m_Targets.end(), order);
    if (!had) {
        // The first walk only shows where the ring starts.
        m_Focused = m_Targets.front();
        return;
    }
    const auto at = std::find(m_Targets.begin(), m_Targets.end(), m_Focused) - m_Targets.begin();
    const auto n = static_cast<std::ptrdiff_t>(m_Targets.size());
    if (step == Step::Next) {
        m_Focused = m_Targets[static_cast<size_t>((at + 1) % n)];
        return;
    }
    if (step == Step::Previous) {
        m_Focused = m_Targets[static_cast<size_t>((at + n - 1) % n)];
        return;
    }
    const Vec2 from = Centre(*m_Focused);
    const Vec2 dir = step == Step::Up ? Vec2{0, 1} : step == Step::Down ? Vec2{0, -1} : step == Step::Left ? Vec2{-1, 0} : Vec2{1, 0};
    Node* best = nullptr;
    float bestScore = 0.0f;
    for (Node* n2 : m_Targets) {
        if (n2 == m_Focused) continue;
        const Vec2 d{Centre(*n2).x - from.x, Centre(*n2).y - from.y};
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1.0f) continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Straight ahead wins over nearer but off to the side.
        const float score = along + 2.0f * across;
        if (!best || score < bestScore) {
            best = n2;
            bestScore = score;
        }
    }
    if (best) m_Focused = best;
}

void FocusControl::Press(Node& node, const Input& input) {
    (void)input;
    if (ButtonEffect* b = PressableButton(node)) {
        b->Callback.Invoke();
    } else if (auto* toggle = node.GetComponent<engine::Toggle>()) {
        toggle->SetIsOn(!toggle->IsOn());
    } else if (auto* button = node.GetComponent<engine::Button>()) {
        button->onClick.Invoke();
    }
}

void FocusControl::Place() {
    if (!m_Ring && !Shown()) return; // made the first time it shows
    if (!m_Ring) {
        m_Ring = GetWorld().CreateNode("FocusRing");
        auto* rect = m_Ring->AddComponent<engine::RectTransform>();
        rect->anchorMin = {0.0f, 0.0f};
        rect->anchorMax = {1.0f, 1.0f};
        rect->pivot = {0.5f, 0.5f};
        rect->anchoredPosition = {0.0f, 0.0f};
        rect->sizeDelta = {2.0f * kRingMargin, 2.0f * kRingMargin};
        m_RingImage = m_Ring->AddComponent<engine::Image>();
        m_RingImage->sprite = engine::SpriteLibrary::Get("ui_focus");
        m_RingImage->type = engine::Image::Type::Sliced;
        for (float& b : m_RingImage->border) b = 60.0f;
        m_RingImage->raycastTarget = false;
    }
    Node* parent = m_Shown ? m_Focused : nullptr;
    if (!parent) {
        m_Ring->SetActive(false);
        return;
    }
    if (m_Ring->Parent() != parent) {
        m_Ring->SetParent(parent, false);
        m_Ring->SetLocalScale({1.0f, 1.0f, 1.0f});
    }
    m_Ring->SetAsLastSibling();
    m_Ring->SetActive(true);
}

std::string FocusControl::SpokenName(Node& node) {
    for (const engine::Text* text : node.GetComponentsInChildren<engine::Text>(false))
        if (!text->text.empty()) return text->text;
    // An icon: the template's name for it ("Button" nodes go by their holder's).
    const Node* named = &node;
    if (named->Name() == "Button" && named->Parent()) named = named->Parent();
    std::string name = named->Name();
    if (name.rfind("btn", 0) == 0) name.erase(0, 3);
    // The icons' names as the tables say them ("focus.Settings"); a name they lack is said as is.
    const std::string key = "focus." + name;
    if (Strings::Current().English(key)) return Tr(key);
    return name;
}

void FocusControl::Update() {
    const Input& input = GetWorld().GetInput();
    // A finger or the mouse: the ring goes, and stays gone until keys walk again.
    bool touched = input.PointerDown();
    for (const engine::Touch& t : input.Touches()) touched = touched || t.down;
    if (touched) m_Shown = false;

    UIManager* ui = UIManager::Instance();
    // In the editor with nothing over it the arrows move its cursor and Space toggles a cell.
    const bool editing = ui && ui->pfb_Editor && ui->pfb_Editor->IsVisible() && !(ui->pfb_Confirm && ui->pfb_Confirm->IsVisible());
    // On a level with nothing over it the arrows and the D-pad belong to the worm.
    const bool board = editing || (ui && !ui->isHome && ui->pfb_Gameplay && ui->pfb_Gameplay->IsVisible() && !BoardInputBlocked(*ui) &&
                                   !(ui->pfb_Result && ui->pfb_Result->IsVisible()) && !(ui->pfb_Loading && ui->pfb_Loading->IsVisible()));
    const bool shift = input.GetKey(Key::Shift);
    bool walked = true;
    Step step = Step::Next;
    if (input.GetKeyDown(Key::Tab)) {
        step = shift ? Step::Previous : Step::Next;
    } else if (!board && (input.GetKeyDown(Key::Up) || input.GetKeyDown(Key::PadUp))) {
        step = Step::Up;
    } else if (!board && (input.GetKeyDown(Key::Down) || input.GetKeyDown(Key::PadDown))) {
        step = Step::Down;
    } else if (!board && (input.GetKeyDown(Key::Left) || input.GetKeyDown(Key::PadLeft))) {
        step = Step::Left;
    } else if (!board && (input.GetKeyDown(Key::Right) || input.GetKeyDown(Key::PadRight))) {
        step = Step::Right;
    } else {
        walked = false;
    }

    // A focused slider takes left and right as its own small steps.
    if (walked && m_Shown && m_Focused && (step == Step::Left || step == Step::Right)) {
        if (auto* slider = m_Focused->GetComponent<engine::Slider>(); slider && Reachable(*m_Focused)) {
            slider->SetNormalizedValue(std::clamp(slider->NormalizedValue() + (step == Step::Left ? -0.1f : 0.1f), 0.0f, 1.0f));
            walked = false;
        }
    }
    if (walked) {
        const Node* before = m_Shown ? m_Focused : nullptr;
        Move(step);
        m_Shown = m_Focused != nullptr;
        if (m_OnFocus && m_Focused && m_Focused != before) m_OnFocus(SpokenName(*m_Focused));
    } else if (m_Shown && m_Focused && !Reachable(*m_Focused)) {
        // Its control went (a panel closed, a screen changed): the ring waits for the next walk.
        m_Shown = false;
    } else if (m_Shown && m_Focused) {
        // Space is the undo key wherever a level is on, under a panel too.
        const bool level = editing || (ui && !ui->isHome);
        const bool press = input.GetKeyDown(Key::Enter) || input.GetKeyDown(Key::PadA) || (!level && input.GetKeyDown(Key::Space));
        if (press) Press(*m_Focused, input);
    }
    Place();
}
