#pragma once
// The level editor: a board of 1 x 1 to 8 x 8 wood cells on which the player marks the
// blueprint (tap a cell to toggle it, drag to paint), steppers for the board's size, a name,
// undo and redo of every edit, and a proof after each edit that says whether the level can be
// won. A proven level can be tested on the gameplay screen, kept in My levels and shared as
// its code.
#include <cstdint>
#include <string>
#include <vector>

#include "board/LevelData.h"
#include "board/LevelProof.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "rules/Board.h"
#include "ui/UIBehavior.h"

class ButtonEffect;
class pfb_Editor;
namespace engine {
class Text;
}

// What the editor edits: one entry of its undo history.
struct EditorDraft {
    static constexpr int kStartSide = 4;
    int width = kStartSide;
    int height = kStartSide;
    sawdust::rules::Wood blueprint = 0; // the cells that stay, by grid bit
    std::string name;

    bool Has(int x, int y) const { return (blueprint & sawdust::rules::CellBit(x, y)) != 0; }
    // The level record: every cell wood at the start, the blueprint in build order.
    LevelData Level() const;
    bool operator==(const EditorDraft&) const = default;
};

// The editor's rules, without the screen: edits, strokes, resizes and their history.
class EditorModel {
public:
    const EditorDraft& Draft() const { return m_Draft; }
    bool CanUndo() const { return !m_Undo.empty(); }
    bool CanRedo() const { return !m_Redo.empty(); }

    // A stroke: the first cell decides what the stroke paints (the opposite of what it was),
    // every cell it then passes over gets the same. One stroke is one edit to undo.
    void BeginStroke(int x, int y);
    void PaintStroke(int x, int y);
    void EndStroke();
    // One cell's toggle: a stroke of one cell.
    void Toggle(int x, int y);
    // Grows or shrinks the board by one along an axis; cells that fall off are dropped.
    bool Resize(int dWidth, int dHeight);
    void SetName(const std::string& name);
    bool Undo();
    bool Redo();
    // Starts again from this draft with no history.
    void Reset(const EditorDraft& draft);

private:
    void Commit(const EditorDraft& before);
    EditorDraft m_Draft;
    EditorDraft m_StrokeStart;
    bool m_Stroking = false;
    bool m_StrokePaints = false;
    std::vector<EditorDraft> m_Undo;
    std::vector<EditorDraft> m_Redo;
};

// The board the player draws on: wood cells, blueprint cells, and the cell the keys are at.
class EditorBoard : public engine::Graphic,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IInitializePotentialDragHandler,
                    public engine::IDragHandler {
public:
    pfb_Editor* editor = nullptr;
    engine::Color woodColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color blueprintColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color cursorColor{1.0f, 0.85f, 0.3f, 0.9f};

    // The cell under a point of the board's own space, or false off the board.
    bool CellAt(engine::Vec2 local, int& x, int& y) const;

    void Draw(const engine::UiDrawContext& ctx) const override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnInitializePotentialDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;

private:
    engine::Vec2 Local(const engine::PointerEventData& data) const;
    // The square each cell takes, and the board's lower left corner, in the rect's space.
    float Pitch(const engine::Rect& r, int width, int height) const;
};

class pfb_Editor : public UIBehavior {
public:
    static constexpr float kTransitionDelay = 0.2f;

    ButtonEffect* btnBack = nullptr;
    ButtonEffect* btnWidthLess = nullptr;
    ButtonEffect* btnWidthMore = nullptr;
    ButtonEffect* btnHeightLess = nullptr;
    ButtonEffect* btnHeightMore = nullptr;
    ButtonEffect* btnUndo = nullptr;
    ButtonEffect* btnRedo = nullptr;
    ButtonEffect* btnTest = nullptr;
    ButtonEffect* btnSave = nullptr;
    ButtonEffect* btnShare = nullptr;
    ButtonEffect* btnName = nullptr; // opens the letter pad
    EditorBoard* board = nullptr;
    engine::Text* verdict = nullptr;
    engine::Text* nameText = nullptr;
    engine::Text* widthText = nullptr;
    engine::Text* heightText = nullptr;
    engine::Text* notice = nullptr;
    engine::Node* topGroup = nullptr;
    engine::Node* controlsGroup = nullptr;

    // From home: the editor with the draft it had (a fresh board the first time).
    void Open();
    void OnBack();
    void OnUndo();
    void OnRedo();
    void OnTest();
    void OnSave();
    void OnShare();
    void Resize(int dWidth, int dHeight);
    // A new name, one edit; it shows at once.
    void Rename(const std::string& name);
    void OnName();

    // The board's strokes, from the board or the keys.
    void BeginStroke(int x, int y);
    void PaintStroke(int x, int y);
    void EndStroke();

    const EditorModel& Model() const { return m_Model; }
    const sawdust::LevelProof& Proof() const { return m_Proof; }
    // The proven level's code, or empty while the level is not proven solvable.
    std::string Code() const;
    int CursorX() const { return m_CursorX; }
    int CursorY() const { return m_CursorY; }
    bool ShowsCursor() const { return m_ShowCursor; }

    static void Bind(pfb_Editor& screen, engine::TemplateFields& fields);

protected:
    void Start() override;
    void Update() override;

private:
    void Edited();
    void Refresh();
    void Keys();
    // Upright, the board stands where the template puts it; sideways it takes the room the
    // controls leave at the left.
    void PlaceBoard();
    bool m_Placed = false;
    engine::Vec2 m_UprightAnchor{0.5f, 1.0f};
    engine::Vec2 m_UprightPivot{0.5f, 1.0f};
    engine::Vec2 m_UprightPosition;
    engine::Vec2 m_UprightSize;
    void Say(const std::string& words);
    bool Proven() const;

    EditorModel m_Model;
    sawdust::LevelProof m_Proof;
    int m_CursorX = 1;
    int m_CursorY = 1;
    bool m_ShowCursor = false;
    bool m_Stroking = false;
    EditorDraft m_LastProven; // the draft the proof under way or in is for
};
