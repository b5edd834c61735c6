/*
 * Edits the name of the editor's draft one key at a time and lays the keys out as a grid. One
 * index links a key's entry in Keys(), its button and its OnKey call, so their order must agree.
 * OnKey passes the draft's name through Typed, gives the result to the editor and redraws; the pad
 * keeps no copy of the name. Place runs at the start, on opening and whenever the screen
 * generation changes.
 */
#include "ui/NamePad.h"

#include <algorithm>

#include "board/LevelCode.h"
#include "engine/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "ui/ButtonEffect.h"
#include "ui/Editor.h"
#include "ui/PanelRoom.h"
#include "ui/UIManager.h"

using namespace engine;

namespace {
// Markers rather than characters of a name: OnKey catches kDone before any edit, and Typed turns
// kDelete into removing the last character.
constexpr char kDelete = '\b';
constexpr char kDone = '\0';
// Margins round the keys and the name's strip above them, in the canvas's units.
constexpr float kMargin = 30.0f;
constexpr float kHeader = 180.0f;
constexpr float kGap = 10.0f;
} // namespace

const std::array<pfb_NamePad::KeyDef, pfb_NamePad::kKeyCount>& pfb_NamePad::Keys() {
    // Built once, on first use. The 26 letters and 10 digits fill places 0 to 35, which is why the
    // named keys start at 36. The field views point into string literals, so they stay valid after
    // the lambda returns.
    static const std::array<KeyDef, kKeyCount> keys = [] {
        static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::array<KeyDef, kKeyCount> k{};
        for (size_t i = 0; i < kLetters.size(); ++i) k[i] = {kLetters.substr(i, 1), kLetters[i], 1};
        k[36] = {"Dash", '-', 1};
        k[37] = {"Space", ' ', 1};
        k[38] = {"Delete", kDelete, 2};
        k[39] = {"Done", kDone, 2};
        return k;
    }();
    return keys;
}

void pfb_NamePad::Bind(pfb_NamePad& s, TemplateFields& f) {
    s.BindControl(f, "nameText", s.nameText);
    s.BindNode(f, "panel", &s.panel);
    s.BindNode(f, "keys", &s.keys);
    for (size_t i = 0; i < kKeyCount; ++i) s.BindControl(f, "key" + std::string(Keys()[i].field), s.buttons[i]);
}

void pfb_NamePad::Start() {
    for (int i = 0; i < kKeyCount; ++i) buttons[static_cast<size_t>(i)]->Callback.AddListener([this, i] { OnKey(i); });
    Place();
}

// Works on a copy and returns the name unchanged when the key does not apply. Only the very first
// letter stays a capital, so M, Y, space, W gives "My w".
std::string pfb_NamePad::Typed(const std::string& name, char c) {
    std::string out = name;
    // Handled before the length check, so that a name at its full length can still be shortened.
    if (c == kDelete) {
        if (!out.empty()) out.pop_back();
        return out;
    }
    if (out.size() >= sawdust::kLevelNameMax) return out;
    if (c == ' ') {
        if (!out.empty() && out.back() != ' ') out += ' ';
    } else if (c >= 'A' && c <= 'Z') {
        // Setting bit 0x20 turns an ASCII capital into its small letter: 'A' is 0x41 and becomes
        // 0x61, 'a'.
        out += out.empty() ? c : static_cast<char>(c | 0x20);
    } else if (sawdust::IsLevelNameChar(c)) {
        out += c;
    }
    return out;
}

void pfb_NamePad::Open() {
    m_Open = true;
    ActiveNormalPopup(true);
    SetInteractable(true);
    Place();
    // Laid out for the whole window, the pad is fitted into what the banner leaves of it.
    if (panel) panel->SetLocalScale(PanelRoom::On(*panel, *this).Grow({1.0f, 1.0f, 1.0f}));
    Show();
}

void pfb_NamePad::ActiveNormalPopup(bool active) {
    // Every close that comes through here clears m_Open, not just Done, and OnKey then ignores
    // presses.
    if (!active) m_Open = false;
    UIBehavior::ActiveNormalPopup(active);
}

void pfb_NamePad::OnKey(int index) {
    if (!m_Open || index < 0 || index >= kKeyCount) return;
    const char c = Keys()[static_cast<size_t>(index)].types;
    if (c == kDone) {
        OnDone();
        return;
    }
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->pfb_Editor) return;
    ui->pfb_Editor->Rename(Typed(ui->pfb_Editor->Model().Draft().name, c));
    // Show reads the name back from the draft, so the pad displays what the editor holds after
    // Rename.
    Show();
}

void pfb_NamePad::OnDone() {
    if (!m_Open) return;
    ActiveNormalPopup(false);
}

void pfb_NamePad::Show() {
    UIManager* ui = UIManager::Instance();
    if (!nameText || !ui || !ui->pfb_Editor) return;
    // The place the next letter goes.
    nameText->text = ui->pfb_Editor->Model().Draft().name + "_";
}

void pfb_NamePad::Update() {
    if (UiSystem::Of(GetWorld()).ScreenGeneration() != m_Generation) Place();
}

void pfb_NamePad::Place() {
    m_Generation = UiSystem::Of(GetWorld()).ScreenGeneration();
    const RectTransform* screen = GetComponent<RectTransform>();
    RectTransform* box = panel ? panel->GetComponent<RectTransform>() : nullptr;
    if (!screen || !box) return;
    const Vec2 canvas = screen->Size();
    // Seven across upright, fourteen on its side: the grid of 42 places fills in whole rows.
    const int columns = canvas.x > canvas.y ? 14 : 7;
    // The 38 single keys and two double ones take 42 places: six rows of 7 or three of 14. The sum
    // allows for no gaps, so a change to the keys that makes a wide one skip to a new row could
    // need more rows than are counted here.
    int places = 0;
    for (const KeyDef& k : Keys()) places += k.cells;
    const int rows = (places + columns - 1) / columns;
    // The smaller of the width's and the height's share keeps the cells square and inside the
    // canvas. On 1080 by 1920 the width gives (1058.4 - 60) / 7, about 142.6, and the height
    // 267.2, so 142.6 is used.
    const float pitch = std::max(1.0f, std::min((canvas.x * 0.98f - 2.0f * kMargin) / static_cast<float>(columns),
                                                (canvas.y * 0.96f - kHeader - 2.0f * kMargin) / static_cast<float>(rows)));
    box->sizeDelta = {2.0f * kMargin + pitch * static_cast<float>(columns),
                      kHeader + 2.0f * kMargin + pitch * static_cast<float>(rows)};
    int at = 0;
    for (size_t i = 0; i < kKeyCount; ++i) {
        RectTransform* key = buttons[i] ? buttons[i]->GetNode().GetComponent<RectTransform>() : nullptr;
        const int cells = Keys()[i].cells;
        // A wide key never breaks across rows.
        if (at % columns + cells > columns) at += columns - at % columns;
        const int col = at % columns, row = at / columns;
        // Advanced before the null check, so a missing button leaves its place empty and the keys
        // after it do not move.
        at += cells;
        if (!key) continue;
        key->anchorMin = key->anchorMax = {0.0f, 1.0f};
        key->pivot = {0.5f, 0.5f};
        // Measured from the panel's top left corner to the key's centre, with y negative downward.
        // Delete, at place 38 of 7 columns, has column 3, row 5 and two cells, so its centre is 4
        // pitches right of the margin.
        key->anchoredPosition = {kMargin + pitch * (static_cast<float>(col) + 0.5f * static_cast<float>(cells)),
                                 -(kHeader + kMargin + pitch * (static_cast<float>(row) + 0.5f))};
        key->sizeDelta = {pitch * static_cast<float>(cells) - kGap, pitch - kGap};
    }
}
