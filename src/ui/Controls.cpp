/*
 * Lets the player rebind the keys of the board actions. The page edits its own copy of the key
 * map, m_Map, and writes it back to PlayerData after each accepted change. Tapping a slot puts its
 * index in m_Waiting; Update then watches the keyboard and hands the first usable key to the map,
 * which may refuse it. Show redraws every slot from m_Map and m_Waiting, so it has to follow any
 * change to either. Update also lays the page out again when the screen changes.
 */
#include "ui/Controls.h"

#include "engine/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "ui/Decor.h"
#include "flow/Facade.h"
#include "infra/Strings.h"
#include "progress/PlayerData.h"
#include "ui/Access.h"
#include "ui/ButtonEffect.h"
#include "ui/UIManager.h"

using namespace engine;

namespace {
Text* KeyText(ButtonEffect* slot) {
    if (!slot) return nullptr;
    Node* label = slot->GetNode().Find("Key");
    return label ? label->GetComponent<Text>() : nullptr;
}
} // namespace

void pfb_Controls::Bind(pfb_Controls& s, TemplateFields& f) {
    s.BindControl(f, "btnBack", s.btnBack);
    s.BindControl(f, "btnDefaults", s.btnDefaults);
    s.BindControl(f, "message", s.message);
    s.BindNode(f, "panel", &s.panel);
    for (int a = 0; a < KeyMap::kActionCount; ++a) {
        for (int slot = 0; slot < KeyMap::kSlots; ++slot) {
            // The template has to name its slots this way: "slot", the action's name, then the
            // slot's number.
            s.BindControl(f, std::string("slot") + KeyMap::ActionName(static_cast<KeyMap::Action>(a)) + std::to_string(slot),
                          s.slots[static_cast<size_t>(a)][static_cast<size_t>(slot)]);
        }
    }
}

void pfb_Controls::Start() {
    btnBack->Callback.AddListener([this] { OnBack(); });
    btnDefaults->Callback.AddListener([this] { OnDefaults(); });
    for (int a = 0; a < KeyMap::kActionCount; ++a) {
        for (int slot = 0; slot < KeyMap::kSlots; ++slot) {
            slots[static_cast<size_t>(a)][static_cast<size_t>(slot)]->Callback.AddListener(
                [this, a, slot] { OnSlot(static_cast<KeyMap::Action>(a), slot); });
        }
    }
    ShowStored();
    if (panel) {
        m_Scale = panel->LocalScale();
        panel->SetLocalScale({0.0f, 0.0f, 0.0f});
    }
}

// Drops a pending wait and its message as well, so the page opens showing just the stored keys.
// Without player data it shows the defaults.
void pfb_Controls::ShowStored() {
    const ::PlayerData* data = Facade::Data();
    m_Map = data ? KeyMap::Parse(data->KeyMap()) : KeyMap::Defaults();
    m_Waiting = -1;
    if (message) message->text.clear();
    Show();
}

void pfb_Controls::Show() {
    for (int a = 0; a < KeyMap::kActionCount; ++a) {
        for (int slot = 0; slot < KeyMap::kSlots; ++slot) {
            Text* t = KeyText(slots[static_cast<size_t>(a)][static_cast<size_t>(slot)]);
            if (!t) continue;
            // One number holds both action and slot. With four slots per action, slot 1 of action
            // 2 is 2 * 4 + 1 = 9, and Update gets them back as 9 / 4 = 2 and 9 % 4 = 1.
            const bool waiting = m_Waiting == a * KeyMap::kSlots + slot;
            const std::string name = KeyMap::ShownChordName(m_Map.At(static_cast<KeyMap::Action>(a), slot));
            t->text = waiting ? "..." : (name.empty() ? "-" : name);
        }
    }
}

void pfb_Controls::Store() {
    if (::PlayerData* data = Facade::Data()) data->SetKeyMap(m_Map.Serialize());
}

void pfb_Controls::OnOpen() {
    ShowStored();
    GrowPanel(panel, m_Scale, kOpenTime);
}

void pfb_Controls::OnBack() {
    m_Waiting = -1;
    Show();
    UIManager* ui = UIManager::Instance();
    // Brought back at once, so the accessibility panel is already there while this one shrinks
    // over it.
    if (ui && ui->pfb_Access && ui->pfb_Access->panel) ui->pfb_Access->panel->SetActive(true);
    ShrinkPanel(panel, kCloseTime);
}

void pfb_Controls::ActiveNormalPopup(bool active) {
    UIBehavior::ActiveNormalPopup(active);
    UIManager* ui = UIManager::Instance();
    if (ui && ui->pfb_Access && ui->pfb_Access->panel) ui->pfb_Access->panel->SetActive(!active);
}

void pfb_Controls::OnEscape() {
    if (Waiting()) {
        m_Waiting = -1;
        if (message) message->text.clear();
        Show();
        return;
    }
    OnBack();
}

// Tapping another slot during a wait simply moves the wait there, as only one index is kept.
void pfb_Controls::OnSlot(KeyMap::Action action, int slot) {
    m_Waiting = action * KeyMap::kSlots + slot;
    m_WaitFrame = GetWorld().FrameCount();
    if (message) message->text = TrFormat("controls.press", {KeyMap::ShownActionName(action)});
    Show();
}

void pfb_Controls::OnDefaults() {
    m_Map = KeyMap::Defaults();
    m_Waiting = -1;
    Store();
    if (message) message->text = Tr("controls.resetDone");
    Show();
}

void pfb_Controls::Arrange() {
    UiSystem& ui = UiSystem::Of(GetWorld());
    // Runs from Update each frame but does its work only when the screen generation has changed.
    // m_Generation starts at ~0u so that the first frame counts as a change.
    if (ui.ScreenGeneration() == m_Generation || !panel) return;
    m_Generation = ui.ScreenGeneration();
    const bool wide = LandscapeLayout::Landscape(GetWorld());
    const Vec2 size = wide ? Vec2{1760.0f, 980.0f} : Vec2{900.0f, 1700.0f};
    if (auto* rect = panel->GetComponent<RectTransform>()) rect->sizeDelta = size;
    float fit = 1.0f;
    if (Node* holder = panel->Parent()) {
        if (auto* rect = holder->GetComponent<RectTransform>()) rect->sizeDelta = size;
        // Sideways a design unit is the window's height over 1920, times the holder's own
        // scale: a window not much wider than tall shrinks the two columns to fit across it.
        const LandscapeLayout* layout = holder->GetComponent<LandscapeLayout>();
        const Vec2 screen = ui.ScreenSize();
        if (wide && layout && screen.y > 0.0f) {
            // For example, a window 1000 wide and 960 high with a layout scale of 1.2 needs (1760
            // + 120) * 960 / 1920 * 1.2 = 1128 across. Only 980 is allowed, so fit becomes 980 /
            // 1128, about 0.87.
            const float across = (size.x + 120.0f) * screen.y / 1920.0f * layout->scale; // Back juts out
            if (across > 0.98f * screen.x) fit = 0.98f * screen.x / across;
        }
    }
    m_Scale = {fit, fit, 1.0f};
    // A panel at scale zero is closed and must stay so; OnOpen grows it to the new m_Scale later.
    if (IsVisible() && panel->LocalScale().x > 0.0f) panel->SetLocalScale(m_Scale);
    const auto place = [panel = panel](const char* name, Vec2 at) {
        Node* node = panel->Find(name);
        if (auto* rect = node ? node->GetComponent<RectTransform>() : nullptr) rect->anchoredPosition = at;
    };
    place("Message", wide ? Vec2{0.0f, 170.0f} : Vec2{0.0f, 220.0f});
    place("Defaults", wide ? Vec2{0.0f, 30.0f} : Vec2{0.0f, 50.0f});
    for (int a = 0; a < KeyMap::kActionCount; ++a) {
        Node* row = panel->Find(KeyMap::ActionName(static_cast<KeyMap::Action>(a)));
        auto* rect = row ? row->GetComponent<RectTransform>() : nullptr;
        if (!rect) continue;
        // Sideways, actions 0 to 3 fill the left column and later ones the right, 140 apart going
        // down: action 5 lands at (440, 280 - 140) = (440, 140). Upright, the same action is at
        // (0, 560 - 700) = (0, -140).
        rect->anchoredPosition = wide ? Vec2{(a / 4 == 0 ? -440.0f : 440.0f), 280.0f - static_cast<float>(a % 4) * 140.0f}
                                      : Vec2{0.0f, 560.0f - static_cast<float>(a) * 140.0f};
    }
}

void pfb_Controls::Update() {
    // Comes before the early return below, so the layout follows the screen even when no slot is
    // waiting.
    Arrange();
    // The Enter or Space that pressed a focused slot is not the key it gets, whichever of the
    // focus and this page updates first.
    if (!Waiting() || !IsVisible() || GetWorld().FrameCount() == m_WaitFrame) return;
    const Input& input = GetWorld().GetInput();
    // Escape is the keyboard's own back-out, which cancels the wait (OnEscape).
    for (int k = static_cast<int>(Key::Unknown) + 1; k < static_cast<int>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        // Keys that cannot be bound are passed over and leave the wait running. If several go down
        // in one frame, the first in the order of the Key enum wins.
        if (!input.GetKeyDown(key) || !KeyMap::Bindable(key)) continue;
        const auto action = static_cast<KeyMap::Action>(m_Waiting / KeyMap::kSlots);
        const int slot = m_Waiting % KeyMap::kSlots;
        // Ctrl and Shift are read as held at this moment, so they have to be down before or
        // together with the key.
        const KeyMap::Chord chord{key, input.GetKey(Key::Ctrl), input.GetKey(Key::Shift)};
        if (const std::optional<KeyMap::Refusal> refused = m_Map.Set(action, slot, chord)) {
            if (message) message->text = refused->message;
        } else {
            Store();
            if (message) message->text.clear();
        }
        // The wait ends whether the key was taken or refused; after a refusal the player taps the
        // slot again to try another key.
        m_Waiting = -1;
        Show();
        return;
    }
}
