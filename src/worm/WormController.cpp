#include "worm/WormController.h"

#include <cmath>
#include <utility>

#include "board/Blocks.h"
#include "board/RawBlockManager.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "rules/Board.h"
#include "services/Services.h"
#include "worm/HandGrabWormIn.h"
#include "worm/UndoManager.h"
#include "worm/WormPresentation.h"

using engine::Vec2;
using engine::Vec3;
namespace rules = sawdust::rules;

namespace {

constexpr int32_t kPlayAreaLeft = sawdust::rules::kPlayLeft;

bool InPlayArea(GridPos p) { return sawdust::rules::InPlayArea({p.x, p.y}); }

Vec3 Flat(Vec3 p) { return {p.x, p.y, 0.0f}; }
Vec2 XY(Vec3 p) { return {p.x, p.y}; }

UndoManager& History() { return *UndoManager::Instance(); }

} // namespace

GridPos StepOf(MOVE_DIRECTION direction) {
    switch (direction) {
    case MOVE_DIRECTION::UP: return {0, 1};
    case MOVE_DIRECTION::DOWN: return {0, -1};
    case MOVE_DIRECTION::LEFT: return {-1, 0};
    case MOVE_DIRECTION::RIGHT: return {1, 0};
    }
    return {0, 0};
}

// ---- one segment -------------------------------------------------------------------------

void WormPiece::Capture() {
    if (m_Captured) return;
    m_Captured = true;
    bodyWorm = GetComponent<BodyWorm>();
    tailWorm = GetComponent<TailWorm>();
    defaultPosInMap = PosInMap;
    defaultPosition = GetNode().Position();
    defaultScale = GetNode().LocalScale();
}

void WormPiece::OnReset() {
    Capture();
    engine::Node& node = GetNode();
    GetWorld().GetTweens().Kill(&node);
    node.SetPosition(defaultPosition);
    PosInMap = defaultPosInMap;
    node.SetLocalScale(defaultScale);
    if (bodyWorm) bodyWorm->OnReset();
    if (tailWorm) tailWorm->OnReset();
}

bool WormPiece::HasGround() {
    if (PosInMap.y == 1) return true;
    WormController* worm = WormController::Instance();
    RawBlockManager* board = worm ? worm->rawBlockManager : nullptr;
    if (!board) return false;
    const rules::Cell c{PosInMap.x, PosInMap.y};
    return rules::IsHeld({c, c, c}, rules::Grounded(board->WoodBits()));
}

void WormPiece::FallDown() {
    PosInMap.y -= 1;
    engine::Node& node = GetNode();
    const Vec3 at = node.Position();
    GetWorld().GetTweens().Move(&node, {at.x, at.y - 1.0f, at.z}, Constant::Worm_TimeFall).SetEase(engine::Ease::Linear);
}

// ---- the worm ----------------------------------------------------------------------------

void WormController::Capture() {
    if (m_Captured) return;
    m_Captured = true;
    engine::Node& node = GetNode();
    defaultPosition = node.Position();
    defaultScale = node.LocalScale();
    if (Head) defaultHeadScale = Head->LocalScale();
    for (WormPiece* piece : {WP_Head, WP_Body, WP_Tail}) {
        if (piece) piece->Capture();
    }
}

sawdust::rules::Worm WormController::Cells() const {
    auto cell = [](const WormPiece* p) { return rules::Cell{p->PosInMap.x, p->PosInMap.y}; };
    return {cell(WP_Head), cell(WP_Body), cell(WP_Tail)};
}

bool WormController::Occupies(GridPos cell) const {
    for (const WormPiece* piece : {WP_Head, WP_Body, WP_Tail}) {
        if (piece && piece->PosInMap == cell) return true;
    }
    return false;
}

CacheWormPieceUndo WormController::Snapshot() const {
    std::vector<CacheBlockUndo>& cells = History().NextCells();
    if (rawBlockManager) {
        for (const RawBlock* cell : rawBlockManager->ListRaw) {
            cells.push_back({cell->CanEat, cell->Position, cell->IsAvailable, cell->Checked});
        }
    }
    return {WP_Head->PosInMap, WP_Body->PosInMap, WP_Tail->PosInMap, direction, XY(Head->Position()),
            XY(Body->Position()), XY(Tail->Position())};
}

void WormController::Record() const { History().Push(Snapshot()); }

void WormController::Move(MOVE_DIRECTION _Direction) {
    Capture();
    ILevelGate* level = m_Level.Get();
    if (level && level->IsWon()) return;
    if (!CanMove) return;
    if (waitingToMove) return;
    if (level && !level->CanMove()) return;
    if (!WP_Head || !WP_Body || !WP_Tail || !Head || !Body || !Tail) return;

    const Vec2 previous = direction;
    Record();

    // How the command starts, its facing and whether ground blocks it are the rules' own.
    const GridPos H = WP_Head->PosInMap, B = WP_Body->PosInMap;
    rules::Command command = rules::Command::Undo;
    switch (_Direction) {
    case MOVE_DIRECTION::UP: command = rules::Command::Up; break;
    case MOVE_DIRECTION::DOWN: command = rules::Command::Down; break;
    case MOVE_DIRECTION::LEFT: command = rules::Command::Left; break;
    case MOVE_DIRECTION::RIGHT: command = rules::Command::Right; break;
    default:
        History().RemoveNewest(); // not a direction: nothing happened
        return;
    }
    const rules::Facing turned = rules::Turned({static_cast<int>(direction.x), static_cast<int>(direction.y)}, command);
    const Vec2 facing{static_cast<float>(turned.x), static_cast<float>(turned.y)};
    switch (rules::Classify(Cells(), command)) {
    case rules::Start::Turn:
        History().ClearRedo();
        direction = facing;
        Flip();
        return; // the entry stays: undo turns the worm back
    case rules::Start::Refused: History().RemoveNewest(); return;
    case rules::Start::Step: break;
    }
    direction = facing;

    const GridPos step = StepOf(_Direction);
    const Vec3 headAt = Head->Position();
    const Vec3 target = headAt + Vec3(static_cast<float>(step.x), static_cast<float>(step.y), 0.0f);
    engine::World& world = GetWorld();
    bool eats = false;
    RawBlock* food = nullptr;
    // The wood's own grid answers for its cells; without a board, the scene is asked.
    if (rawBlockManager) {
        food = rawBlockManager->GetRawBlockAvailableByPosition(H + step);
        eats = food != nullptr;
    } else if (engine::Collider2D* wood = world.OverlapPoint(XY(target), LayerRawBlock)) {
        eats = true;
        food = wood->GetComponent<RawBlock>();
    }
    if (!eats && rules::IsGround({H.x + step.x, H.y + step.y})) {
        History().RemoveNewest();
        direction = previous;
        engine::Log::Error("Collide");
        return;
    }

    History().ClearRedo(); // a new step: what was undone cannot come back after it
    AnimChange(direction);
    const Vec3 headTarget = Flat(target);
    const Vec3 bodyTarget = Flat(headAt);
    const Vec3 tailTarget = Flat(Body->Position());

    if (level) level->SetCanMove(false);
    CanMove = false;

    if (bodyWorm) bodyWorm->Change(direction.x, direction.y, XY(headTarget), XY(bodyTarget), XY(tailTarget));
    engine::Tweens& tweens = world.GetTweens();
    tweens.Move(Head, headTarget, Constant::Worm_TimeMove);
    tweens.Move(Body, bodyTarget, Constant::Worm_TimeMove);
    tweens.Move(Tail, tailTarget, Constant::Worm_TimeMove);
    TurnTail(bodyTarget, tailTarget);
    if (tailWorm) tailWorm->Change(direction.x);

    WP_Head->PosInMap = H + step;
    WP_Body->PosInMap = H;
    WP_Tail->PosInMap = B;

    CheckOut();

    if (eats) {
        Eat(food);
        if (headWorm) headWorm->Eat();
        if (rawBlockManager) rawBlockManager->ChangeSpriteState();
        if (bluePrintManager) bluePrintManager->ChangeSpriteState();
        Services::Sound().PlayEatSound();
    }
    if (rawBlockManager) rawBlockManager->ProcessCheckAllListAndMove();
    ScheduleFallCheck(sawdust::rules::SceneSeconds(sawdust::rules::kWormStep, sawdust::rules::kFallPause));
}

void WormController::TurnTail(Vec3 body, Vec3 tail) {
    const float degrees = std::atan2(body.y - tail.y, body.x - tail.x) * 180.0f / 3.14159265358979323846f;
    Tail->SetRotation(degrees);
}

void WormController::Flip() {
    std::swap(WP_Head->PosInMap, WP_Tail->PosInMap);
    const Vec3 head = Head->Position();
    const Vec3 tail = Tail->Position();
    auto snap = [](Vec3 p) { return Vec3(Utils::RoundToNearestHalf(p.x), Utils::RoundToNearestHalf(p.y), 0.0f); };
    Head->SetPosition(snap(tail));
    Tail->SetPosition(snap(head));
    TurnTail(Body->Position(), Tail->Position());
    AnimChange(direction);
    if (bodyWorm) bodyWorm->Change(direction.x, direction.y, XY(Head->Position()), XY(Body->Position()), XY(Tail->Position()));
    if (tailWorm) tailWorm->Change(direction.x);
}

void WormController::Eat(RawBlock* rawBlock) {
    if (rawBlock) rawBlock->BeEat();
}

void WormController::AnimChange(Vec2 direct) {
    if (!Head) return;
    GetWorld().GetTweens().Kill(Head);
    const float z = direct.y == 0.0f ? 0.0f : direct.y * (direct.x > 0.0f ? 90.0f : -90.0f);
    Head->SetRotation(z);
    for (LineBody* line : lineBody) {
        if (line) line->Reverse(direct.x);
    }
    Head->SetLocalScale({direct.x * defaultHeadScale.x, defaultHeadScale.y, defaultHeadScale.z});
}

// ---- falling -----------------------------------------------------------------------------

void WormController::ScheduleFallCheck(float seconds) {
    ++m_PendingChecks;
    GetWorld()
        .DelayedCall(seconds,
                     [this] {
                         --m_PendingChecks;
                         CheckFall();
                     })
        .SetLink(&GetNode());
}

bool WormController::IsTouchGround() {
    // The rules' hold: a segment in row 1, or touching wood whose group stands on the floor.
    if (!rawBlockManager) return rules::IsHeld(Cells(), 0);
    const rules::Wood wood = rawBlockManager->WoodBits();
    // The cells' Checked marks are kept in the undo history and replayed by the recordings.
    // They are left as the hold test has always left them: marking the group of each
    // neighbour it looks at in turn (head, tail, body; up, down, right, left), until one
    // stands on the floor.
    bool looked = false;
    rules::Wood marked = 0;
    for (const WormPiece* piece : {WP_Head, WP_Tail, WP_Body}) {
        const GridPos p = piece->PosInMap;
        if (p.y == 1) break;
        for (GridPos n : {GridPos{p.x, p.y + 1}, GridPos{p.x, p.y - 1}, GridPos{p.x + 1, p.y}, GridPos{p.x - 1, p.y}}) {
            looked = true;
            marked = rules::Fill(rules::CellBit(n.x, n.y), wood);
            if (marked & rules::kRow1) break;
        }
        if (marked & rules::kRow1) break;
    }
    if (looked) rawBlockManager->MarkChecked(marked);
    return rules::IsHeld(Cells(), rules::Grounded(wood));
}

void WormController::CheckFall() {
    if (IsTouchGround()) {
        if (tailDelay) tailDelay->fall = false;
        CanMove = true;
        return;
    }
    History().RemoveNewest();
    if (tailDelay) tailDelay->fall = true;
    Fall();
}

void WormController::Fall() {
    WP_Head->FallDown();
    WP_Body->FallDown();
    WP_Tail->FallDown();
    if (rawBlockManager) rawBlockManager->ProcessCheckAllListAndMove();
    ScheduleFallCheck(sawdust::rules::SceneSeconds(sawdust::rules::kWormFall, sawdust::rules::kFallPause));
}

// ---- arriving and leaving ----------------------------------------------------------------

void WormController::ResetPieces() {
    engine::Node& node = GetNode();
    node.SetParent(nullptr, true);
    node.SetPosition(defaultPosition);
    direction = {1.0f, 0.0f};
    WP_Head->OnReset();
    Head->SetLocalScale(defaultHeadScale);
    Head->SetLocalRotation(0.0f);
    WP_Body->OnReset();
    WP_Tail->OnReset();
    for (LineBody* line : lineBody) {
        if (line) line->Reverse(1.0f);
    }
    node.SetLocalScale({0.0f, 0.0f, 0.0f});
}

void WormController::ShowAfter(float seconds) {
    m_Arrival.Kill();
    engine::Node* node = &GetNode();
    m_Arrival = GetWorld()
                    .DelayedCall(seconds,
                                 [this, node] {
                                     SetCreating(false);
                                     waitingToMove = false;
                                     node->SetLocalScale(defaultScale);
                                     if (tailDelay) tailDelay->OnReset();
                                 })
                    .SetLink(node);
}

void WormController::Respawn() {
    Capture();
    waitingToMove = true;
    ResetPieces();
    ShowAfter(kRespawnTime);
}

void WormController::PreCheckOut() {
    Capture();
    ResetPieces();
    ShowAfter(kPutBackTime);
}

void WormController::CheckOut() {
    const GridPos head = WP_Head->PosInMap, body = WP_Body->PosInMap, tail = WP_Tail->PosInMap;
    if (InPlayArea(head) || InPlayArea(body)) return;
    if (InPlayArea(tail)) return;
    const int side = tail.x < kPlayAreaLeft ? 1 : -1;
    waitingToMove = true;
    SetCreating(true);
    History().RemoveNewest();
    if (handGrabWormIn) {
        handGrabWormIn->LeftRight(side);
        handGrabWormIn->GrabWormIn();
    } else {
        PreCheckOut(); // no hand in this scene: put the worm back straight away
    }
}

// ---- undo --------------------------------------------------------------------------------

const MovementData* WormController::GetLastMove() const { return History().Newest(); }

void WormController::UndoMovement() {
    // Not while the worm is away (carried back, or not yet shown): hidden, its segments cannot
    // be put where the snapshot has them, and it would show on cells it does not stand on.
    if (waitingToMove) return;
    const MovementData* last = GetLastMove();
    if (!last) return;
    // The state the undo leaves is what its redo comes back to.
    History().KeepForRedo(Snapshot());
    const MovementData& entry = *last; // removed from the history only once it has been applied
    Restore(History().NewestCells(), entry.wormCache);
    History().RemoveNewest();
    Refresh();
}

bool WormController::CanRedo() const { return History().RedoCount() > 0; }

void WormController::RedoMovement() {
    if (waitingToMove || !CanRedo()) return;
    // The board as it stands is the entry the undo took off, to the bit: it goes back first.
    Record();
    CacheWormPieceUndo worm;
    const std::vector<CacheBlockUndo>* cells = History().TakeRedo(worm);
    if (!cells) return;
    Restore(*cells, worm);
    Refresh();
}

void WormController::Restore(const std::vector<CacheBlockUndo>& records, const CacheWormPieceUndo& worm) {
    if (rawBlockManager) {
        const auto& cells = rawBlockManager->ListRaw;
        for (size_t i = 0; i < records.size() && i < cells.size(); ++i) {
            RawBlock* cell = cells[i];
            const CacheBlockUndo& record = records[i];
            cell->CanEat = record.canEat;
            cell->Position = record.PosInMap;
            cell->IsAvailable = record.isAvailable;
            cell->Checked = record.isChecked;
            // Drawn at the centre of the restored cell, even if the snapshot caught it mid-fall.
            cell->SnapToCell();
            cell->GetNode().SetActive(cell->IsAvailable);
        }
        rawBlockManager->RebuildIndex();
    }

    WP_Head->PosInMap = worm.headPosInMap;
    WP_Body->PosInMap = worm.bodyPosInMap;
    WP_Tail->PosInMap = worm.tailPosInMap;
    Head->SetPosition(Vec3(worm.headPosition, 0.0f));
    Body->SetPosition(Vec3(worm.bodyPosition, 0.0f));
    Tail->SetPosition(Vec3(worm.tailPosition, 0.0f));
    TurnTail(Body->Position(), Tail->Position());
    if (tailWorm) tailWorm->Change(worm.direction.x);
    direction = worm.direction;
    AnimChange(direction);
    if (bodyWorm) {
        // The worm is put down at once: a shake or pulse of the state before must not run on
        // (a shake ends on the scale it started from, which may be a pulse's).
        GetWorld().GetTweens().Kill(&bodyWorm->GetNode());
        bodyWorm->Change(direction.x, direction.y, XY(Head->Position()), XY(Body->Position()), XY(Tail->Position()));
    }
}

void WormController::Refresh() {
    if (rawBlockManager) rawBlockManager->ChangeSpriteState();
    if (bluePrintManager) bluePrintManager->ChangeSpriteState();
}

void WormController::SetCreating(bool value) const {
    if (ILevelGate* level = m_Level.Get()) level->SetCreating(value);
}
