/*
 * Lets the player paint a blueprint on a grid, with undo and redo, and proves the level solvable
 * before it can be tested, saved or shared. EditorModel holds the draft and its history and knows
 * nothing of the screen; EditorBoard turns pointer positions into cells and draws the draft;
 * pfb_Editor joins them with the buttons, the keys and the proof. Pointer and keys paint through
 * the same stroke methods, so a stroke is one undo step. A change of size or marks ends in Edited,
 * which restarts the proof; Update steps it while the screen is visible, and Refresh sets texts
 * and buttons from the result.
 */
#include "ui/Editor.h"

#include <algorithm>

#include "board/LevelCode.h"
#include "engine/Render.h"
#include "engine/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "infra/Strings.h"
#include "ui/ButtonEffect.h"
#include "ui/Confirm.h"
#include "ui/EditorPlay.h"
#include "ui/Focus.h"
#include "ui/Home.h"
#include "ui/MyLevelsList.h"
#include "ui/NamePad.h"
#include "ui/UIManager.h"

using namespace engine;
using sawdust::rules::CellBit;

// Cells count from 1 and are listed row by row. The name is not part of the result; callers that
// need it take it from the draft.
LevelData EditorDraft::Level() const {
    LevelData d;
    d.Width = width;
    d.Height = height;
    for (int y = 1; y <= height; ++y)
        for (int x = 1; x <= width; ++x)
            if (Has(x, y)) d.ListPosBluePrintBlock.push_back({x, y});
    return d;
}

// ---- EditorModel ----

void EditorModel::BeginStroke(int x, int y) {
    // A stroke still open is committed first, so that its cells and the new ones stay separate
    // undo steps.
    if (m_Stroking) EndStroke();
    if (x < 1 || y < 1 || x > m_Draft.width || y > m_Draft.height) return;
    m_Stroking = true;
    m_StrokeStart = m_Draft;
    // The first cell decides for the whole stroke: begun on an unmarked cell it marks, begun on a
    // marked one it clears. Passing over a cell twice therefore does not flip it back.
    m_StrokePaints = !m_Draft.Has(x, y);
    PaintStroke(x, y);
}

void EditorModel::PaintStroke(int x, int y) {
    if (!m_Stroking || x < 1 || y < 1 || x > m_Draft.width || y > m_Draft.height) return;
    if (m_StrokePaints) m_Draft.blueprint |= CellBit(x, y);
    else m_Draft.blueprint &= ~CellBit(x, y);
}

void EditorModel::EndStroke() {
    if (!m_Stroking) return;
    m_Stroking = false;
    // A stroke that leaves the draft as it was adds no undo step and, since Commit clears them,
    // spares the redo steps.
    if (!(m_Draft == m_StrokeStart)) Commit(m_StrokeStart);
}

void EditorModel::Toggle(int x, int y) {
    BeginStroke(x, y);
    EndStroke();
}

bool EditorModel::Resize(int dWidth, int dHeight) {
    // An open stroke must end before the size changes: ended later, it would commit a starting
    // draft from before the resize and upset the order of the history.
    EndStroke();
    // Steps past a limit are clamped, so at the limit both sides come out unchanged and the call
    // returns false without an undo step.
    const int width = std::clamp(m_Draft.width + dWidth, kMinBoardSide, kMaxBoardSide);
    const int height = std::clamp(m_Draft.height + dHeight, kMinBoardSide, kMaxBoardSide);
    if (width == m_Draft.width && height == m_Draft.height) return false;
    const EditorDraft before = m_Draft;
    m_Draft.width = width;
    m_Draft.height = height;
    // Marks outside the new board are cleared, so growing it again does not bring them back. Undo
    // does, because the whole earlier draft is kept.
    m_Draft.blueprint &= sawdust::rules::FullBoard(width, height);
    Commit(before);
    return true;
}

void EditorModel::SetName(const std::string& name) {
    EndStroke();
    if (name == m_Draft.name) return;
    const EditorDraft before = m_Draft;
    m_Draft.name = name;
    Commit(before);
}

// Called after a change, with the draft as it was before it. The redo drafts go because they
// followed from a state the new edit has replaced.
void EditorModel::Commit(const EditorDraft& before) {
    m_Undo.push_back(before);
    m_Redo.clear();
}

bool EditorModel::Undo() {
    EndStroke();
    if (m_Undo.empty()) return false;
    // The current draft is saved for Redo before it is overwritten. Whole drafts are exchanged, so
    // size, marks and name return together.
    m_Redo.push_back(m_Draft);
    m_Draft = m_Undo.back();
    m_Undo.pop_back();
    return true;
}

bool EditorModel::Redo() {
    EndStroke();
    if (m_Redo.empty()) return false;
    m_Undo.push_back(m_Draft);
    m_Draft = m_Redo.back();
    m_Redo.pop_back();
    return true;
}

void EditorModel::Reset(const EditorDraft& draft) {
    // The open stroke is dropped, not committed: its starting draft belongs to the level being
    // replaced.
    m_Stroking = false;
    m_Draft = draft;
    m_Undo.clear();
    m_Redo.clear();
}

// ---- EditorBoard ----

float EditorBoard::Pitch(const Rect& r, int width, int height) const {
    // The smaller fit keeps the cells square and the whole board inside the rect. For 5 by 4 cells
    // in 600 by 400 it is min(120, 100) = 100; the callers split the spare 100 of width into 50 at
    // each side.
    return std::min(r.w / static_cast<float>(width), r.h / static_cast<float>(height));
}

bool EditorBoard::CellAt(Vec2 local, int& x, int& y) const {
    const RectTransform* rect = GetRectTransform();
    if (!rect || !editor) return false;
    const EditorDraft& d = editor->Model().Draft();
    const Rect r = rect->GetRect();
    const float pitch = Pitch(r, d.width, d.height);
    if (pitch <= 0.0f) return false;
    const float left = r.x + 0.5f * (r.w - pitch * static_cast<float>(d.width));
    const float bottom = r.y + 0.5f * (r.h - pitch * static_cast<float>(d.height));
    const float fx = (local.x - left) / pitch, fy = (local.y - bottom) / pitch;
    // Tested before the casts, which round towards zero: -0.4 would become 0 and count as the
    // first column.
    if (fx < 0.0f || fy < 0.0f) return false;
    x = static_cast<int>(fx) + 1;
    y = static_cast<int>(fy) + 1;
    // A point past the last column or row has already written x and y, so callers may use them
    // only when this returns true.
    return x <= d.width && y <= d.height;
}

void EditorBoard::Draw(const UiDrawContext& ctx) const {
    RectTransform* rect = GetRectTransform();
    if (!rect || !ctx.list || !editor) return;
    const EditorDraft& d = editor->Model().Draft();
    const Rect r = rect->GetRect();
    const float pitch = Pitch(r, d.width, d.height);
    const float left = r.x + 0.5f * (r.w - pitch * static_cast<float>(d.width));
    const float bottom = r.y + 0.5f * (r.h - pitch * static_cast<float>(d.height));
    // Slightly less than the pitch, which leaves a gap between neighbouring cells.
    const float side = pitch * 0.92f;
    static const Sprite* wood = SpriteLibrary::Get("wood_fill");
    static const Sprite* paper = SpriteLibrary::Get("blueprint_cell");
    const Color tint = DrawColor(ctx);
    auto square = [&](float cx, float cy, float s, const Sprite* sprite, Color c) {
        DrawItem& item = ctx.list->items.emplace_back();
        item.kind = sprite ? DrawItem::Kind::Sprite : DrawItem::Kind::Rect;
        item.sprite = sprite;
        item.space = DrawSpace::Pixels;
        item.layer = ctx.layer;
        item.sequence = static_cast<uint32_t>(ctx.list->items.size());
        item.transform = ctx.toPixels * Affine{s, 0.0f, 0.0f, s, cx - 0.5f * s, cy - 0.5f * s};
        item.color = c;
        item.clip = ctx.clip;
        item.clipRect = ctx.clipRect;
    };
    for (int y = 1; y <= d.height; ++y)
        for (int x = 1; x <= d.width; ++x) {
            const float cx = left + (static_cast<float>(x) - 0.5f) * pitch;
            const float cy = bottom + (static_cast<float>(y) - 0.5f) * pitch;
            // Added before the cell's own square and at the full pitch, so the cursor shows as a
            // rim around it.
            if (editor->ShowsCursor() && x == editor->CursorX() && y == editor->CursorY())
                square(cx, cy, pitch, nullptr, cursorColor * tint);
            // The blueprint is the paper the wood must be carved down to: marked cells show it.
            if (d.Has(x, y)) square(cx, cy, side, paper, blueprintColor * tint);
            else square(cx, cy, side, wood, woodColor * tint);
        }
}

Vec2 EditorBoard::Local(const PointerEventData& data) const {
    const RectTransform* rect = GetRectTransform();
    return rect ? rect->CanvasToLocal(data.position) : data.position;
}

void EditorBoard::OnPointerDown(PointerEventData& data) {
    int x = 0, y = 0;
    if (editor && CellAt(Local(data), x, y)) editor->BeginStroke(x, y);
}

void EditorBoard::OnInitializePotentialDrag(PointerEventData& data) {
    // Painting follows the finger from the first cell on.
    data.useDragThreshold = false;
}

void EditorBoard::OnDrag(PointerEventData& data) {
    int x = 0, y = 0;
    // Off the board nothing is painted, but the stroke stays open and goes on when the pointer
    // returns.
    if (editor && CellAt(Local(data), x, y)) editor->PaintStroke(x, y);
}

void EditorBoard::OnPointerUp(PointerEventData& data) {
    (void)data;
    // The stroke ends wherever the pointer is let go, even off the board; after a press that began
    // none this does nothing.
    if (editor) editor->EndStroke();
}

// ---- pfb_Editor ----

void pfb_Editor::Bind(pfb_Editor& s, TemplateFields& f) {
    s.BindControl(f, "btnBack", s.btnBack);
    s.BindControl(f, "btnWidthLess", s.btnWidthLess);
    s.BindControl(f, "btnWidthMore", s.btnWidthMore);
    s.BindControl(f, "btnHeightLess", s.btnHeightLess);
    s.BindControl(f, "btnHeightMore", s.btnHeightMore);
    s.BindControl(f, "btnUndo", s.btnUndo);
    s.BindControl(f, "btnRedo", s.btnRedo);
    s.BindControl(f, "btnTest", s.btnTest);
    s.BindControl(f, "btnSave", s.btnSave);
    s.BindControl(f, "btnShare", s.btnShare);
    s.BindControl(f, "btnName", s.btnName);
    s.BindControl(f, "board", s.board);
    s.BindControl(f, "verdict", s.verdict);
    s.BindControl(f, "nameText", s.nameText);
    s.BindControl(f, "widthText", s.widthText);
    s.BindControl(f, "heightText", s.heightText);
    s.BindControl(f, "notice", s.notice);
    s.BindNode(f, "topGroup", &s.topGroup);
    s.BindNode(f, "controlsGroup", &s.controlsGroup);
}

void pfb_Editor::Start() {
    // The board reads the draft through this pointer; until it is set, its drawing and pointer
    // handling return early.
    board->editor = this;
    // Keeps the authored placement, which PlaceBoard returns to when the canvas is no longer wider
    // than tall. Until m_Placed is set, PlaceBoard leaves the rect alone.
    if (const auto* rect = board->GetRectTransform()) {
        m_UprightAnchor = rect->anchorMin;
        m_UprightPivot = rect->pivot;
        m_UprightPosition = rect->anchoredPosition;
        m_UprightSize = rect->sizeDelta;
        m_Placed = true;
    }
    btnBack->Callback.AddListener([this] { OnBack(); });
    btnWidthLess->Callback.AddListener([this] { Resize(-1, 0); });
    btnWidthMore->Callback.AddListener([this] { Resize(1, 0); });
    btnHeightLess->Callback.AddListener([this] { Resize(0, -1); });
    btnHeightMore->Callback.AddListener([this] { Resize(0, 1); });
    btnUndo->Callback.AddListener([this] { OnUndo(); });
    btnRedo->Callback.AddListener([this] { OnRedo(); });
    btnTest->Callback.AddListener([this] { OnTest(); });
    btnSave->Callback.AddListener([this] { OnSave(); });
    btnShare->Callback.AddListener([this] { OnShare(); });
    btnName->Callback.AddListener([this] { OnName(); });
    // Open makes the same test, so whichever runs first starts the first proof.
    if (m_Proof.GetStatus() == sawdust::LevelProof::Status::Idle) Edited();
    Refresh();
}

void pfb_Editor::Open() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    ui->DeactivateAllPopup();
    ActiveNormalPopup(true);
    SetInteractable(true);
    Say("");
    if (m_Proof.GetStatus() == sawdust::LevelProof::Status::Idle) Edited();
    Refresh();
}

void pfb_Editor::OnBack() {
    EndStroke();
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->pfb_Home) return;
    ActiveNormalPopup(false);
    ui->isHome = true;
    ui->pfb_Home->ActiveNormalPopup(true);
    ui->pfb_Home->SetInteractable(true);
    if (ui->pfb_Home->mine && ui->pfb_MyLevels) ui->pfb_MyLevels->Show(true);
}

void pfb_Editor::BeginStroke(int x, int y) {
    m_Stroking = true;
    m_Model.BeginStroke(x, y);
}

void pfb_Editor::PaintStroke(int x, int y) { m_Model.PaintStroke(x, y); }

void pfb_Editor::EndStroke() {
    if (!m_Stroking) return;
    m_Stroking = false;
    m_Model.EndStroke();
    // A stroke that changed nothing the level asks needs no new proof.
    const EditorDraft& d = m_Model.Draft();
    // m_LastProven is the draft last handed to the proof, whatever its verdict was.
    if (d.width != m_LastProven.width || d.height != m_LastProven.height || d.blueprint != m_LastProven.blueprint) Edited();
}

void pfb_Editor::Resize(int dWidth, int dHeight) {
    if (m_Model.Resize(dWidth, dHeight)) {
        // A smaller board could leave the keyboard cursor outside it, so it is pulled back to the
        // last column or row.
        m_CursorX = std::min(m_CursorX, m_Model.Draft().width);
        m_CursorY = std::min(m_CursorY, m_Model.Draft().height);
        Edited();
    }
}

void pfb_Editor::OnUndo() {
    // A step back restarts the proof even if it only changed the name, as the model does not tell
    // what the step held.
    if (m_Model.Undo()) Edited();
}

void pfb_Editor::OnRedo() {
    if (m_Model.Redo()) Edited();
}

// Run after a change of size or marks, so that Proven answers for the new draft and not for the
// one before. The notice is cleared too, as it spoke of the earlier draft.
void pfb_Editor::Edited() {
    Say("");
    m_LastProven = m_Model.Draft();
    m_Proof.Prove(m_Model.Draft().Level());
    // The first slice at once: a small level is proven before the next frame is drawn.
    m_Proof.Step();
    Refresh();
}

// Both tests are needed: a finished proof opens the buttons only if its verdict is Solvable.
bool pfb_Editor::Proven() const {
    return m_Proof.GetStatus() == sawdust::LevelProof::Status::Proven &&
           m_Proof.GetVerdict() == sawdust::Verdict::Solvable;
}

std::string pfb_Editor::Code() const {
    // An empty code means that there is nothing to give out yet; OnSave and OnShare stop on it.
    if (!Proven()) return {};
    return sawdust::EncodeLevel(m_Model.Draft().Level(), m_Model.Draft().name).code;
}

void pfb_Editor::Say(const std::string& words) {
    if (notice) notice->text = words;
}

void pfb_Editor::Refresh() {
    const EditorDraft& d = m_Model.Draft();
    if (verdict) verdict->text = m_Proof.Words();
    if (widthText) widthText->text = TrFormat("editor.width", {std::to_string(d.width)});
    if (heightText) heightText->text = TrFormat("editor.height", {std::to_string(d.height)});
    if (nameText) nameText->text = d.name.empty() ? Tr("editor.untitled") : d.name;
    auto enable = [](ButtonEffect* b, bool on) {
        // A button already in the wanted state is left alone, since Refresh runs after each edit
        // and again as the proof moves on.
        if (!b || b->interactable == on) return;
        if (on) b->Interactable();
        else b->Uninteractable();
    };
    enable(btnUndo, m_Model.CanUndo());
    enable(btnRedo, m_Model.CanRedo());
    // The size buttons go off at the limits, where Resize would change nothing.
    enable(btnWidthLess, d.width > kMinBoardSide);
    enable(btnWidthMore, d.width < kMaxBoardSide);
    enable(btnHeightLess, d.height > kMinBoardSide);
    enable(btnHeightMore, d.height < kMaxBoardSide);
    const bool proven = Proven();
    enable(btnTest, proven);
    enable(btnSave, proven);
    enable(btnShare, proven);
}

void pfb_Editor::OnTest() {
    // Asked again here, whatever state the button is in: the level below takes its solution from
    // the proof.
    if (!Proven()) return;
    LevelConfig level;
    level.LevelData = m_Model.Draft().Level();
    level.Name = m_Model.Draft().name;
    // The proof of this very draft: what it found is the level's best and its hints.
    level.Solution = m_Proof.Solution();
    level.SolutionLength = static_cast<int32_t>(level.Solution.size());
    level.HintMask = sawdust::HintMaskFor(level.LevelData, level.Solution);
    PlayOwnLevel(level, OwnLevelReturn::Editor, -1);
}

void pfb_Editor::OnSave() {
    const std::string code = Code();
    if (code.empty()) return;
    Say(Tr(KeepOwnLevel(code) ? "editor.kept" : "editor.full"));
}

void pfb_Editor::OnShare() {
    const std::string code = Code();
    if (code.empty()) return;
    Say(ShareLevelCode(code));
}

void pfb_Editor::PlaceBoard() {
    RectTransform* rect = board ? board->GetRectTransform() : nullptr;
    const RectTransform* screen = GetComponent<RectTransform>();
    if (!rect || !screen || !m_Placed) return;
    Vec2 anchor = m_UprightAnchor, pivot = m_UprightPivot, position = m_UprightPosition, size = m_UprightSize;
    const Vec2 canvas = screen->Size();
    if (canvas.x > canvas.y) {
        // Left of the controls and the name, with a margin all round.
        constexpr float kMargin = 60.0f;
        // Narrowed to the left edge of whichever group reaches furthest left; a group that is not
        // there does not count.
        float right = canvas.x;
        for (const Node* group : {topGroup, controlsGroup})
            if (const auto* g = group ? group->GetComponent<RectTransform>() : nullptr) right = std::min(right, g->WorldRect().x);
        // The largest square that keeps the margin. On a 1600 by 900 canvas with the controls
        // starting at 1000 it is min(900 - 120, 1000 - 120) = 780. It never goes below 100,
        // however little room is left.
        const float side = std::max(100.0f, std::min(canvas.y - 2.0f * kMargin, right - 2.0f * kMargin));
        // Anchor and pivot both sit at the middle of the left edge, so the position is simply the
        // margin from that edge.
        anchor = {0.0f, 0.5f};
        pivot = {0.0f, 0.5f};
        position = {kMargin, 0.0f};
        size = {side, side};
    }
    // This runs each frame, so the rect is written only when its placement really changes.
    if (rect->anchorMin == anchor && rect->pivot == pivot && rect->anchoredPosition == position && rect->sizeDelta == size) return;
    rect->anchorMin = rect->anchorMax = anchor;
    rect->pivot = pivot;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
}

void pfb_Editor::Update() {
    // Comes before the visibility test, so a hidden screen already has its board in place when it
    // opens after the window was turned.
    PlaceBoard();
    // A hidden editor does not step its proof; the search goes on from where it stood when the
    // screen shows again.
    if (!IsVisible()) return;
    const auto before = m_Proof.GetStatus();
    // Frames that only carry a long search further leave the texts and buttons alone.
    if (m_Proof.Step() || before != m_Proof.GetStatus()) Refresh();
    Keys();
}

void pfb_Editor::Keys() {
    const Input& input = GetWorld().GetInput();
    if (!IsInteractable()) return;
    // While the confirmation or the name pad is up, its keys must not also paint cells or change
    // the name here.
    if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_Confirm && ui->pfb_Confirm->IsVisible()) return;
    if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_NamePad && ui->pfb_NamePad->IsOpen()) return;
    const bool ctrl = input.GetKey(Key::Ctrl);
    // The shortcuts are handled first and return, so their letters do not end up in the name.
    if (ctrl && input.GetKeyDown(Key::Z)) {
        if (input.GetKey(Key::Shift)) OnRedo();
        else OnUndo();
        return;
    }
    if (ctrl && input.GetKeyDown(Key::Y)) {
        OnRedo();
        return;
    }
    const EditorDraft& d = m_Model.Draft();
    auto move = [&](int dx, int dy) {
        m_ShowCursor = true;
        // The cursor stops at the edges and does not wrap round.
        m_CursorX = std::clamp(m_CursorX + dx, 1, d.width);
        m_CursorY = std::clamp(m_CursorY + dy, 1, d.height);
    };
    if (input.GetKeyDown(Key::Left)) move(-1, 0);
    if (input.GetKeyDown(Key::Right)) move(1, 0);
    // Rows count from the bottom, so up adds one.
    if (input.GetKeyDown(Key::Up)) move(0, 1);
    if (input.GetKeyDown(Key::Down)) move(0, -1);
    // With the focus ring up, Enter presses the control under it; Shift+Space types a space.
    const FocusControl* ring = FocusControl::Of(GetWorld());
    const bool enter = input.GetKeyDown(Key::Enter) && !(ring && ring->Shown());
    if (enter || (input.GetKeyDown(Key::Space) && !input.GetKey(Key::Shift))) {
        // The first press only brings the cursor up, so no cell flips before the player can see
        // which one is chosen.
        if (!m_ShowCursor) {
            m_ShowCursor = true;
            return;
        }
        // A stroke of a single cell: it flips the cell, makes one undo step and restarts the
        // proof, just as a tap does.
        BeginStroke(m_CursorX, m_CursorY);
        EndStroke();
        return;
    }
    if (ctrl) return;
    // A space that gets this far is Shift+Space, as the plain one returned above.
    bool typed = input.GetKeyDown(Key::Space) || input.GetKeyDown(Key::Backspace);
    // Relies on the letter and digit keys lying between A and Num9 in the enum, as the loops below
    // rely on each group being consecutive.
    for (int k = static_cast<int>(Key::A); k <= static_cast<int>(Key::Num9) && !typed; ++k) typed = input.GetKeyDown(static_cast<Key>(k));
    if (!typed) return; // the name is copied only when it may change
    // Typing names the level: letters, digits and '-' are the characters a code carries.
    std::string name = d.name;
    const bool shift = input.GetKey(Key::Shift);
    for (int k = static_cast<int>(Key::A); k <= static_cast<int>(Key::Z); ++k)
        if (input.GetKeyDown(static_cast<Key>(k)) && name.size() < sawdust::kLevelNameMax) {
            // Key C without Shift gives 'a' + 2 = 'c'. As the first character it loses bit 0x20
            // below, 0x63 becoming 0x43, which is 'C'; a capital stays as it is.
            const char c = static_cast<char>((shift ? 'A' : 'a') + (k - static_cast<int>(Key::A)));
            // A name starts with a capital.
            name += name.empty() ? static_cast<char>(c & ~0x20) : c;
        }
    for (int k = static_cast<int>(Key::Num0); k <= static_cast<int>(Key::Num9); ++k)
        if (input.GetKeyDown(static_cast<Key>(k)) && name.size() < sawdust::kLevelNameMax)
            name += static_cast<char>('0' + (k - static_cast<int>(Key::Num0)));
    // A space is taken only after a character that is not one, so a name neither starts with a
    // space nor holds two together.
    if (input.GetKeyDown(Key::Space) && !name.empty() && name.back() != ' ' && name.size() < sawdust::kLevelNameMax) name += ' ';
    if (input.GetKeyDown(Key::Backspace) && !name.empty()) name.pop_back();
    // The keys of one frame are gathered into a single rename and so a single undo step. A key
    // that found the name full changes nothing and adds none.
    if (name != d.name) Rename(name);
}

void pfb_Editor::Rename(const std::string& name) {
    if (name == m_Model.Draft().name) return;
    m_Model.SetName(name);
    // A name does not change what the level asks: no new proof.
    Refresh();
}

void pfb_Editor::OnName() {
    // An open stroke is committed before the name pad opens, so it stays a step of its own ahead
    // of any new name.
    EndStroke();
    if (UIManager* ui = UIManager::Instance(); ui && ui->pfb_NamePad) ui->pfb_NamePad->Open();
}
