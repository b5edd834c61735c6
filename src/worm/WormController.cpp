/*
 * Runs the level's rules for the worm and turns what they log into movement, sprites and sound.
 * Player commands and fall or regroup requests first bring the rules' clock up to the frame, then
 * go to the rules, and then Show plays the logged events and copies the move flags back. Wake arms
 * a delayed call for the rules' next due time; it advances the rules and calls Show again, so
 * falls and arrivals go on without input. StartLevel has to come first, as it creates m_Play and
 * attaches the log.
 */
#include "worm/WormController.h"

#include <algorithm>
#include <bit>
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

Vec3 Flat(Vec3 p) { return {p.x, p.y, 0.0f}; }
Vec2 XY(Vec3 p) { return {p.x, p.y}; }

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
    // Only the first call records: OnReset and PlaceOf rely on the start placement, which must not
    // be overwritten once the piece has moved.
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
    // A tween left running would pull the node away from the start position set next.
    GetWorld().GetTweens().Kill(&node);
    node.SetPosition(defaultPosition);
    PosInMap = defaultPosInMap;
    node.SetLocalScale(defaultScale);
    if (bodyWorm) bodyWorm->OnReset();
    if (tailWorm) tailWorm->OnReset();
}

void WormPiece::FallDown() {
    // The cell changes at once while the node slides down over Worm_TimeFall, so during a fall
    // PosInMap is ahead of the picture.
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
    // Needs all three pieces to be set, unlike Occupies, which passes over a null one.
    auto cell = [](const WormPiece* p) { return rules::Cell{p->PosInMap.x, p->PosInMap.y}; };
    return {cell(WP_Head), cell(WP_Body), cell(WP_Tail)};
}

bool WormController::Occupies(GridPos cell) const {
    for (const WormPiece* piece : {WP_Head, WP_Body, WP_Tail}) {
        if (piece && piece->PosInMap == cell) return true;
    }
    return false;
}

// ---- the level's rules ----------------------------------------------------------------

void WormController::StartLevel(const rules::Level& level) {
    Capture();
    // The earlier level's delayed call must not fire into the new rules, and with m_WakeAt reset,
    // Wake can arm a fresh one below.
    m_Wake.Kill();
    m_WakeAt = rules::kNever;
    m_Log.Clear();
    if (rawBlockManager) rawBlockManager->SetRules(this);
    rules::Play::Options options;
    // The rules get their due times from DueAt, which reads the scene's clock through the context
    // pointer, here this controller.
    options.dueAt = &WormController::DueAt;
    options.dueContext = this;
    m_Play = std::make_unique<rules::Play>(rules::Play::NewLevel(level, options, Clock()));
    // Room for a long play: a command then allocates nothing.
    m_Play->ReserveHistory(256);
    m_Play->SetLog(&m_Log);
    // Both flags are read from the rules, since a level may begin with the worm still waiting to
    // arrive.
    waitingToMove = m_Play->Waiting();
    CanMove = m_Play->CanMove();
    if (IRulesWatcher* watcher = m_Watcher.Get()) watcher->OnLevelStarted();
    Wake();
}

// Scene time in whole microseconds, rounded to the nearest: 1.25 s gives 1250000.
rules::Time WormController::Clock() const { return std::llround(GetWorld().UnscaledTime() * 1e6); }

rules::Time WormController::DueAt(const void* context, rules::Time now, rules::Time delay) {
    // Scheduled at the scene's own moment, work falls due where the scene's delayed call of
    // that length would: the frame's time plus the delay in float, on the microsecond grid.
    const auto* self = static_cast<const WormController*>(context);
    // A moment other than the current frame's has no scene call to line up with, so the delay is
    // simply added.
    if (now != self->Clock()) return now + delay;
    return std::llround((self->GetWorld().UnscaledTime() + static_cast<double>(rules::SceneDelay(delay))) * 1e6);
}

void WormController::CatchUp() {
    const double micros = GetWorld().UnscaledTime() * 1e6;
    const rules::Time at = std::llround(micros);
    // Rounding up can put the tick after the frame's real time. The rules then advance to one tick
    // less, so that work due on the rounded tick does not run early, and MoveClock still sets the
    // tick for the command that follows. At 2000000.6 microseconds, Advance gets 2000000 and
    // MoveClock 2000001; at 2000000.3 both get 2000000.
    m_Play->Advance(static_cast<double>(at) > micros + 1e-3 ? at - 1 : at);
    m_Play->MoveClock(at);
}

bool WormController::TakeSceneState() {
    // The result says whether there are rules to ask, not whether anything was taken over. Without
    // a board, or with cells off the rules' grid, the comparison is left out.
    if (!m_Play || !rawBlockManager || !rawBlockManager->OnRulesGrid()) return m_Play != nullptr;
    const rules::State scene{rawBlockManager->WoodBits(), Cells(),
                             {static_cast<int>(direction.x), static_cast<int>(direction.y)}};
    // A scene that differs is taken over only while the rules are at rest, so work in progress is
    // not replaced.
    if (scene == m_Play->Current() || !m_Play->AtRest()) return true;
    rules::CellIds ids;
    ids.fill(-1);
    const auto& cells = rawBlockManager->ListRaw;
    for (size_t i = 0; i < cells.size(); ++i) {
        const RawBlock* cell = cells[i];
        // A block's index in ListRaw becomes the id stored under its board bit, and -1 marks a
        // square without one. ShowRestored hands the rules' ids back to the board, so the order of
        // ListRaw has to stay the same during a level.
        if (cell->IsAvailable) ids[static_cast<size_t>(rules::BitIndex(cell->Position.x, cell->Position.y))] = static_cast<int8_t>(i);
    }
    m_Play->Reseat(scene, ids);
    return true;
}

void WormController::Wake() {
    if (!m_Play) return;
    const rules::Time next = m_Play->NextEventTime();
    if (next == rules::kNever) return;
    // A call armed for the same or an earlier time is kept, because the Show it runs calls Wake
    // again for whatever is left. Armed for 5 s with work now due at 3 s, it is replaced; armed
    // for 3 s with work due at 5 s, it stays.
    if (m_Wake.IsActive() && m_WakeAt <= next) return;
    m_Wake.Kill();
    m_WakeAt = next;
    // Work already overdue gives a delay of 0, never a negative one.
    const double delay = std::max(0.0, static_cast<double>(next) / 1e6 - GetWorld().UnscaledTime());
    m_Wake = GetWorld()
                 .DelayedCall(static_cast<float>(delay),
                              [this] {
                                  // Nothing is armed from here on, so the Wake at the end of Show
                                  // can set up the next call.
                                  m_WakeAt = rules::kNever;
                                  if (!m_Play) return;
                                  m_Play->Advance(Clock());
                                  Show();
                              })
                 .SetLink(&GetNode());
}

void WormController::Show() {
    if (m_Log.Dropped() > 0) engine::Log::Error("the rules logged more events at once than the scene keeps");
    // Passes from a Bite to the Win right behind it the fact that this win has already been
    // announced.
    bool skipWin = false;
    // Handlers never call the rules, so the log holds still while it is read.
    IRulesWatcher* watcher = m_Watcher.Get();
    for (const rules::Event& e : m_Log) {
        ShowEvent(e, skipWin);
        if (watcher) watcher->OnRulesEvent(e);
    }
    // Emptied once shown, or the next Show would play the same events again.
    m_Log.Clear();
    if (watcher) watcher->OnShown(*m_Play);
    // The rules have the last word: what the handlers set in these two flags along the way is
    // overwritten here.
    CanMove = m_Play->CanMove();
    waitingToMove = m_Play->Waiting();
    Wake();
}

void WormController::ShowEvent(const rules::Event& e, bool& skipWin) {
    switch (e.kind) {
    case rules::EventKind::Step:
        ShowStep();
        if (rawBlockManager) rawBlockManager->ScheduleRefresh(); // the step's grouping pass
        break;
    case rules::EventKind::Bite: {
        // The win a bite makes is announced before the bite's own sound and puff, as the
        // eaten cell has always checked for it first.
        const rules::Event* next = &e + 1;
        // The event behind the bite is read only after the check against the log's end. For a log
        // of Bite, Win, CheckWin runs once, inside ShowBite, and the Win case just clears skipWin;
        // a Win that does not follow a bite is announced by its own case.
        const bool winToo = next < m_Log.end() && next->kind == rules::EventKind::Win;
        ShowBite(e.cells, winToo);
        skipWin = winToo;
        break;
    }
    case rules::EventKind::Turn:
        direction = {static_cast<float>(m_Play->Current().facing.x), static_cast<float>(m_Play->Current().facing.y)};
        Flip();
        break;
    case rules::EventKind::Blocked: engine::Log::Error("Collide"); break;
    case rules::EventKind::GroupStep:
        if (rawBlockManager) rawBlockManager->StepGroup(e.cells);
        break;
    case rules::EventKind::WormFall:
        ShowFall();
        if (rawBlockManager) rawBlockManager->ScheduleRefresh();
        break;
    case rules::EventKind::Held:
        // Lowers the flag that ShowFall raised, as the worm now rests on something.
        if (tailDelay) tailDelay->fall = false;
        CanMove = true;
        break;
    case rules::EventKind::OffBoard: ShowOffBoard(); break;
    case rules::EventKind::CarriedBack: ShowCarriedBack(); break;
    case rules::EventKind::Arrived: ShowArrived(); break;
    case rules::EventKind::Undo: ShowRestored(); break;
    case rules::EventKind::Win:
        if (skipWin) {
            skipWin = false;
            break;
        }
        if (rawBlockManager) rawBlockManager->CheckWin();
        break;
    }
}

void WormController::Move(MOVE_DIRECTION _Direction) {
    Capture();
    ILevelGate* level = m_Level.Get();
    // The refusals from here down to Submit are silent: no command reaches the rules and the
    // watcher hears nothing.
    if (level && level->IsWon()) return;
    if (!CanMove) return;
    if (waitingToMove) return;
    if (level && !level->CanMove()) return;
    if (!WP_Head || !WP_Body || !WP_Tail || !Head || !Body || !Tail) return;

    // This starting value is never sent: the four directions replace it and the default case
    // returns.
    rules::Command command = rules::Command::Undo;
    switch (_Direction) {
    case MOVE_DIRECTION::UP: command = rules::Command::Up; break;
    case MOVE_DIRECTION::DOWN: command = rules::Command::Down; break;
    case MOVE_DIRECTION::LEFT: command = rules::Command::Left; break;
    case MOVE_DIRECTION::RIGHT: command = rules::Command::Right; break;
    default: return; // not a direction: nothing happens
    }
    if (!TakeSceneState()) return;
    CatchUp();
    // Taken after CatchUp, so a fall that has just come due is included, and before Submit, which
    // changes the state. ShowStep subtracts it from the new head: from (3, 2) to (4, 2) the step
    // is (1, 0).
    m_StepFrom = m_Play->Current().worm;
    const rules::Reply reply = m_Play->Submit(command);
    // The watcher hears of the command before Show passes on the events it caused.
    if (IRulesWatcher* watcher = m_Watcher.Get()) watcher->OnCommand(IRulesWatcher::Sent::Move, reply);
    Show();
}

void WormController::ShowStep() {
    const rules::State& now = m_Play->Current();
    direction = {static_cast<float>(now.facing.x), static_cast<float>(now.facing.y)};
    const rules::Cell step = now.worm.head - m_StepFrom.head;
    const Vec3 headAt = Head->Position();
    const Vec3 target = headAt + Vec3(static_cast<float>(step.x), static_cast<float>(step.y), 0.0f);
    // AnimChange kills the tweens on Head, so it has to run before the new head tween is started
    // below.
    AnimChange(direction);
    // The worm follows itself: the body goes to where the head stands and the tail to where the
    // body stands. The targets are worked out from the nodes before any of the three tweens
    // starts.
    const Vec3 headTarget = Flat(target);
    const Vec3 bodyTarget = Flat(headAt);
    const Vec3 tailTarget = Flat(Body->Position());

    // Both gates close for the step. The worm's own flag is set again from the rules at the end of
    // Show; the level's gate is left for the level to open.
    if (ILevelGate* level = m_Level.Get()) level->SetCanMove(false);
    CanMove = false;

    if (bodyWorm) bodyWorm->Change(direction.x, direction.y, XY(headTarget), XY(bodyTarget), XY(tailTarget));
    engine::Tweens& tweens = GetWorld().GetTweens();
    tweens.Move(Head, headTarget, Constant::Worm_TimeMove);
    tweens.Move(Body, bodyTarget, Constant::Worm_TimeMove);
    tweens.Move(Tail, tailTarget, Constant::Worm_TimeMove);
    TurnTail(bodyTarget, tailTarget);
    if (tailWorm) tailWorm->Change(direction.x);

    // The cells take the rules' new state at once, while the nodes glide there over Worm_TimeMove.
    WP_Head->PosInMap = {now.worm.head.x, now.worm.head.y};
    WP_Body->PosInMap = {now.worm.body.x, now.worm.body.y};
    WP_Tail->PosInMap = {now.worm.tail.x, now.worm.tail.y};
}

void WormController::ShowBite(rules::Wood cell, bool winToo) {
    // The position of the lowest set bit names the eaten cell: a mask of 8 gives bit 3.
    const rules::Cell at = rules::CellOfBit(std::countr_zero(cell));
    RawBlock* food = rawBlockManager ? rawBlockManager->GetRawBlockAvailableByPosition({at.x, at.y}) : nullptr;
    // With no available block on that cell this is null, which Eat ignores, and the rest of the
    // bite is still shown.
    Eat(food);
    if (winToo && rawBlockManager) rawBlockManager->CheckWin();
    if (headWorm) headWorm->Eat();
    if (rawBlockManager) rawBlockManager->ChangeSpriteState();
    if (bluePrintManager) bluePrintManager->ChangeSpriteState();
    Services::Sound().PlayEatSound();
}

void WormController::TurnTail(Vec3 body, Vec3 tail) {
    // The angle runs from tail to body: a body one unit to the right gives 0 degrees, one unit
    // above gives 90.
    const float degrees = std::atan2(body.y - tail.y, body.x - tail.x) * 180.0f / 3.14159265358979323846f;
    Tail->SetRotation(degrees);
}

// Turns the worm round on the spot: head and tail trade cells and places while the body stays. The
// new facing must already be in direction, as the Turn event sets it before calling this.
void WormController::Flip() {
    std::swap(WP_Head->PosInMap, WP_Tail->PosInMap);
    const Vec3 head = Head->Position();
    const Vec3 tail = Tail->Position();
    // Snapping keeps a fraction left by an unfinished move out of the swapped places.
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

// The head's start cell and start position fix the mapping for all three pieces, so Capture must
// have run. If cell (2, 0) was placed at x = -1.5, cell (5, 0) lies at x = 1.5.
engine::Vec3 WormController::PlaceOf(GridPos cell) const {
    // Every piece is drawn on its cell, one unit a cell, as it was placed at the start.
    const Vec3 at = WP_Head->defaultPosition;
    const GridPos from = WP_Head->defaultPosInMap;
    return {at.x + static_cast<float>(cell.x - from.x), at.y + static_cast<float>(cell.y - from.y), 0.0f};
}

void WormController::AnimChange(Vec2 direct) {
    if (!Head) return;
    GetWorld().GetTweens().Kill(Head);
    // The angle depends on x as well as y because x also mirrors the head through its scale below:
    // (1, 1) gives 90 and (-1, 1) gives -90, and in both cases a head drawn facing right ends up
    // pointing up.
    const float z = direct.y == 0.0f ? 0.0f : direct.y * (direct.x > 0.0f ? 90.0f : -90.0f);
    Head->SetRotation(z);
    for (LineBody* line : lineBody) {
        if (line) line->Reverse(direct.x);
    }
    Head->SetLocalScale({direct.x * defaultHeadScale.x, defaultHeadScale.y, defaultHeadScale.z});
}

// ---- falling -----------------------------------------------------------------------------

bool WormController::IsTouchGround() const {
    // Tests the cells and wood as the scene has them, not the state in m_Play; without a board no
    // wood counts as grounded.
    return rules::IsHeld(Cells(), rawBlockManager ? rules::Grounded(rawBlockManager->WoodBits()) : 0);
}

void WormController::CheckFall() {
    if (!TakeSceneState()) return;
    CatchUp();
    m_Play->FallCheck();
    Show();
}

void WormController::ShowFall() {
    // The flag stays raised between the one-cell falls of a longer drop, until the Held event
    // lowers it.
    if (tailDelay) tailDelay->fall = true;
    WP_Head->FallDown();
    WP_Body->FallDown();
    WP_Tail->FallDown();
}

void WormController::Regroup() {
    if (!TakeSceneState()) return;
    CatchUp();
    m_Play->Regroup();
    // Scheduled here as well as from events, so the board refreshes even if regrouping logs
    // nothing.
    if (rawBlockManager) rawBlockManager->ScheduleRefresh();
    Show();
}

// ---- arriving and leaving ----------------------------------------------------------------

void WormController::ResetPieces() {
    engine::Node& node = GetNode();
    node.SetParent(nullptr, true);
    node.SetPosition(defaultPosition);
    direction = {1.0f, 0.0f};
    WP_Head->OnReset();
    // Undoes the mirroring and turning that AnimChange applies to the head.
    Head->SetLocalScale(defaultHeadScale);
    Head->SetLocalRotation(0.0f);
    WP_Body->OnReset();
    WP_Tail->OnReset();
    for (LineBody* line : lineBody) {
        if (line) line->Reverse(1.0f);
    }
    // Scaled to zero, the worm stands on its start cells unseen until ShowArrived gives it back
    // its scale.
    node.SetLocalScale({0.0f, 0.0f, 0.0f});
}

void WormController::ShowArrived() {
    // Ends what ShowOffBoard began, so the level may create again once the worm is back.
    SetCreating(false);
    waitingToMove = false;
    GetNode().SetLocalScale(defaultScale);
    if (tailDelay) tailDelay->OnReset();
}

void WormController::Respawn() {
    Capture();
    // This flag is what sets Respawn apart from PreCheckOut: while it is up, Move, undo and redo
    // are refused.
    waitingToMove = true;
    ResetPieces();
}

void WormController::PreCheckOut() {
    Capture();
    ResetPieces();
}

void WormController::ShowOffBoard() {
    // A tail left of the play area gives side 1, and any other exit gives -1, the mirrored hand.
    const int side = WP_Tail->PosInMap.x < kPlayAreaLeft ? 1 : -1;
    waitingToMove = true;
    SetCreating(true);
    if (handGrabWormIn) {
        // The side comes first, since LeftRight puts the hand at its rest place and the reach
        // starts from there.
        handGrabWormIn->LeftRight(side);
        handGrabWormIn->GrabWormIn();
    }
}

void WormController::ShowCarriedBack() {
    // Both calls happen in the same moment, so the hand's picture of the worm appears as the real
    // one shrinks to nothing.
    if (handGrabWormIn) handGrabWormIn->CarryBack();
    PreCheckOut();
}

// ---- undo ---------------------------------------------------------------------------------

void WormController::UndoMovement() {
    // Not while the worm is away (carried back, or not yet shown): hidden, its segments cannot
    // be put where the history has them, and it would show on cells it does not stand on.
    if (waitingToMove || !m_Play) return;
    CatchUp();
    // Nothing is moved here directly: if the rules log an Undo event, Show answers it with
    // ShowRestored.
    const rules::Reply reply = m_Play->Submit(rules::Command::Undo);
    if (IRulesWatcher* watcher = m_Watcher.Get()) watcher->OnCommand(IRulesWatcher::Sent::Undo, reply);
    Show();
}

void WormController::RedoMovement() {
    if (waitingToMove || !CanRedo()) return;
    CatchUp();
    const rules::Reply reply = m_Play->Redo();
    if (IRulesWatcher* watcher = m_Watcher.Get()) watcher->OnCommand(IRulesWatcher::Sent::Redo, reply);
    Show();
    // What the redone board left hanging falls now.
    m_Play->Advance(m_Play->Now());
    // Advancing to the rules' own Now adds no time and runs just what is already due. Its events
    // get a second Show, after the redone board has been put up.
    Show();
}

void WormController::ShowRestored() {
    const rules::State& now = m_Play->Current();
    if (rawBlockManager) rawBlockManager->PlaceCells(now.wood, m_Play->Ids());
    WP_Head->PosInMap = {now.worm.head.x, now.worm.head.y};
    WP_Body->PosInMap = {now.worm.body.x, now.worm.body.y};
    WP_Tail->PosInMap = {now.worm.tail.x, now.worm.tail.y};
    engine::Tweens& tweens = GetWorld().GetTweens();
    for (WormPiece* piece : {WP_Head, WP_Body, WP_Tail}) {
        // A step or fall still under way would otherwise drag the piece off its restored cell.
        tweens.Kill(&piece->GetNode());
        piece->GetNode().SetPosition(PlaceOf(piece->PosInMap));
    }
    // The tail's angle and the body's shape are worked out from node positions, so they wait until
    // all three pieces are placed.
    TurnTail(Body->Position(), Tail->Position());
    direction = {static_cast<float>(now.facing.x), static_cast<float>(now.facing.y)};
    if (tailWorm) tailWorm->Change(direction.x);
    AnimChange(direction);
    if (bodyWorm) {
        // The worm is put down at once: a shake or pulse of the state before must not run on
        // (a shake ends on the scale it started from, which may be a pulse's).
        tweens.Kill(&bodyWorm->GetNode());
        bodyWorm->Change(direction.x, direction.y, XY(Head->Position()), XY(Body->Position()), XY(Tail->Position()));
    }
    Refresh();
}

void WormController::Refresh() {
    if (rawBlockManager) rawBlockManager->ChangeSpriteState();
    if (bluePrintManager) bluePrintManager->ChangeSpriteState();
}

void WormController::SetCreating(bool value) const {
    // Without a level gate the worm still plays, and the flag simply goes nowhere.
    if (ILevelGate* level = m_Level.Get()) level->SetCreating(value);
}
