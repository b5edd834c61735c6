/*
 * Keeps each cell's fields, its scene node and its board in step. A change to a wood cell's place
 * or presence is written to the fields first and then reported to the board with the old value;
 * edge pictures are picked by asking the parent about the four neighbours. A fall moves the node
 * at once and leaves the child picture to catch up through a tween. Blueprint cells share the
 * event registration and the neighbour mask, but have no moves of their own.
 */
#include "board/Blocks.h"

#include "board/CreateController.h"
#include "board/RawBlockManager.h"
#include "engine/World.h"
#include "infra/EventHandler.h"
#include "infra/EventID.h"

// ---- every block -------------------------------------------------------------------------

void BaseBlock::Start() {
    // Keeps a block to one registration however often Start runs, and tells OnDestroy whether
    // there is one to take back.
    if (!m_Registered) {
        m_Registered = true;
        EventHandler::RegisterEvent(EventID::m_despawn_all, Action<>::Bind(this, &BaseBlock::IDead));
    }
}

void BaseBlock::OnDestroy() {
    // The bus must never call a block that no longer exists.
    if (m_Registered) EventHandler::UnregisterEvent(EventID::m_despawn_all, Action<>::Bind(this, &BaseBlock::IDead));
    m_Registered = false;
}

void BaseBlock::IDead() {
    // With no pool this does nothing, and the block stays where it is.
    if (CreateController* pool = CreateController::Instance()) pool->Despawn(&GetNode());
}

// ---- wood --------------------------------------------------------------------------------

void RawBlock::Start() {
    BaseBlock::Start();
    CanEat = true;
    // A parent set beforehand wins; the search up the tree only fills a gap.
    if (!ParentObject) ParentObject = GetNode().GetComponentInParent<RawBlockManager>();
}

RawBlockManager* RawBlock::Board() const { return ParentObject; }

void RawBlock::IDead() {
    BaseBlock::IDead();
    OnReset();
}

// Undoes BeEat except for the node's active state, which is left as it is.
void RawBlock::OnReset() {
    if (bodyRenderer) bodyRenderer->color = engine::Color::White();
    // The board gets the old availability as an argument because the field is overwritten before
    // the call.
    const bool was = IsAvailable;
    IsAvailable = true;
    if (RawBlockManager* board = Board()) board->OnCellChanged(this, Position, was);
    CanEat = true;
    SnapToCell();
}

void RawBlock::IsHint() {
    if (!fillRenderer) return;
    fillRenderer->color = kHintTint;
    if (hatchRenderer) hatchRenderer->color = engine::Color::White();
}

void RawBlock::ClearHint() {
    if (fillRenderer) fillRenderer->color = engine::Color::Clear();
    if (hatchRenderer) hatchRenderer->color = engine::Color::Clear();
}

void RawBlock::BeEat() {
    GetNode().SetActive(false);
    const bool was = IsAvailable;
    IsAvailable = false;
    if (RawBlockManager* board = Board()) board->OnCellChanged(this, Position, was);
}

// Does not check that the cell below is free; the caller decides that. Wood at (3, 4) goes to (3,
// 3), the board is told it came from (3, 4), and the node's centre moves from (2.5, 3.5) to (2.5,
// 2.5).
void RawBlock::MoveDown() {
    const GridPos from = Position;
    Position.y -= 1;
    if (RawBlockManager* board = Board()) board->OnCellChanged(this, from, IsAvailable);
    engine::Node& node = GetNode();
    node.SetLocalPosition(CellCentre(Position));
    if (!visual) return;
    // The node has dropped a cell; the picture stays where it was drawn and runs down to it.
    const engine::Vec3 drawn = visual->LocalPosition();
    // One is added to the present offset rather than set, so a step that starts during another
    // does not jump: a picture still 0.4 above its cell now starts 1.4 above the new one.
    visual->SetLocalPosition({0.0f, drawn.y + 1.0f, 0.0f});
    const uint32_t generation = ++m_DropGeneration;
    ++m_DropsRunning;
    engine::Node* picture = visual;
    GetWorld()
        .GetTweens()
        .Float([picture] { return picture->LocalPosition().y; },
               [this, picture, generation](float y) {
                   // An older drop finds a newer number here and stops writing, so two tweens
                   // never pull at the same picture.
                   if (generation == m_DropGeneration) picture->SetLocalPosition({0.0f, y, 0.0f});
               },
               0.0f, Constant::Block_TimeMove, this, &node)
        .SetEase(engine::Ease::Linear)
        .OnComplete([this] { --m_DropsRunning; });
}

// Counts overtaken drops too, so after SnapToCell it can stay true although the picture is already
// at rest.
bool RawBlock::IsDropping() const { return m_DropsRunning > 0; }

void RawBlock::SnapToCell() {
    ++m_DropGeneration; // running drops keep their landing checks but no longer move the picture
    GetNode().SetLocalPosition(CellCentre(Position));
    if (visual) visual->SetLocalPosition({});
}


// An eaten cell never hides a present one: the index holds present cells only.
bool RawBlock::CheckUp() const { return Board() && Board()->GetRawBlockAvailableByPosition({Position.x, Position.y + 1}); }
bool RawBlock::CheckDown() const { return Board() && Board()->GetRawBlockAvailableByPosition({Position.x, Position.y - 1}); }
bool RawBlock::CheckLeft() const { return Board() && Board()->GetRawBlockAvailableByPosition({Position.x - 1, Position.y}); }
bool RawBlock::CheckRight() const { return Board() && Board()->GetRawBlockAvailableByPosition({Position.x + 1, Position.y}); }

void RawBlock::CheckSpriteState() {
    RawBlockManager* board = Board();
    if (!board || !outLine) return;
    // Neighbours above and to the right give 8 + 1 = 9, so sprites[9] is shown. A list too short
    // for the mask leaves the old picture.
    const auto mask = static_cast<size_t>(GetBoolState(CheckUp(), CheckDown(), CheckLeft(), CheckRight()));
    if (mask < board->sprites.size()) outLine->sprite = board->sprites[mask];
}

// ---- blueprint ---------------------------------------------------------------------------

void BluePrint_Block::Start() {
    BaseBlock::Start();
    if (!ParentObject) ParentObject = GetNode().GetComponentInParent<BluePrintManager>();
    if (!fillRenderer) fillRenderer = GetNode().GetComponent<engine::SpriteRenderer>();
}

bool BluePrint_Block::CheckUp() const { return ParentObject && ParentObject->HasCell({Position.x, Position.y + 1}); }
bool BluePrint_Block::CheckDown() const { return ParentObject && ParentObject->HasCell({Position.x, Position.y - 1}); }
bool BluePrint_Block::CheckLeft() const { return ParentObject && ParentObject->HasCell({Position.x - 1, Position.y}); }
bool BluePrint_Block::CheckRight() const { return ParentObject && ParentObject->HasCell({Position.x + 1, Position.y}); }

// The neighbours asked about are blueprint cells, so eating wood does not change this picture.
void BluePrint_Block::CheckSpriteState() {
    if (!ParentObject || !outLine) return;
    const auto mask = static_cast<size_t>(GetBoolState(CheckUp(), CheckDown(), CheckLeft(), CheckRight()));
    if (mask < ParentObject->sprites.size()) outLine->sprite = ParentObject->sprites[mask];
}
