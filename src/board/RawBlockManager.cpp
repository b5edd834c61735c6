/*
 * Builds the wood board and the blueprint board from pooled cells, brings them in on a carrier,
 * and answers which cell stands where. Each Init sends its board home, empties its list, fills it
 * with new cells and starts the ride. The wood board keeps a slot index beside ListRaw: single
 * changes reach it through OnCellChanged, while bulk changes end in RebuildIndex. Falling and
 * winning are decided elsewhere, through m_Rules and m_WinCheck, and StepGroup and PlaceCells
 * carry the rules' bit masks back to the cells.
 */
#include "board/RawBlockManager.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "board/Blocks.h"
#include "board/CreateController.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "rules/Timing.h"

// ---- building ----------------------------------------------------------------------------

namespace {
// The next cell of a board from the pool, placed under the board's node (still inactive);
// none, logged, when the pool has none to give.
template <class Cell>
Cell* TakeCell(PoolEnum type, engine::Node& board, const char* what) {
    // A missing pool, an empty pool and an object without the wanted component all end as a null
    // cell, so the caller has one case to test.
    CreateController* pool = CreateController::Instance();
    engine::Node* object = pool ? pool->GetPoolObject(type, false) : nullptr;
    Cell* cell = object ? object->GetComponent<Cell>() : nullptr;
    if (!cell) {
        engine::Log::Error(std::string("the pool has no ") + what + " to give");
        return nullptr;
    }
    object->SetParent(&board, false);
    return cell;
}
} // namespace

// ---- arrival -----------------------------------------------------------------------------

void BoardArrival::GoHome(engine::Node& board, engine::Vec3 home) {
    // An arrival still running from the last level must stop before the board is placed, or its
    // delayed call or slide would move the board away from home again.
    m_Ride.Kill();
    m_Slide.Kill();
    board.GetWorld().GetTweens().Kill(&board);
    board.SetParent(nullptr, true);
    board.SetPosition(home);
}

void BoardArrival::Ride(engine::Node& board, engine::Node& carrier, engine::Vec3 offset, float carryTime, float slideTime,
                        std::function<engine::Vec3()> home) {
    // The board is placed relative to the carrier first and attached second, so it travels with
    // the carrier at that offset until the delayed call lets it go.
    board.SetPosition(carrier.Position() + offset);
    board.SetParent(&carrier, true);
    engine::Node* self = &board;
    m_Ride = board.GetWorld()
                 .DelayedCall(carryTime,
                              [this, self, slideTime, home = std::move(home)] {
                                  self->SetParent(nullptr, true);
                                  // home is called when the slide begins, not when the ride is set
                                  // up, so the slide aims at the home position as it is by then.
                                  m_Slide = self->GetWorld().GetTweens().Move(self, home(), slideTime).SetEase(engine::Ease::Linear);
                              })
                 .SetLink(self);
}

// ---- wood --------------------------------------------------------------------------------

void RawBlockManager::Start() {
    Capture();
    if (!animator) animator = GetComponent<engine::Animator>();
}

// Start and Init both call this, and whichever comes first records the home position. Later calls
// must not, as the board may then be riding the carrier.
void RawBlockManager::Capture() {
    if (m_Captured) return;
    m_Captured = true;
    defaultPosition = GetNode().Position();
}

void RawBlockManager::Init(const LevelData& data) {
    Capture();
    engine::Node& node = GetNode();
    m_Arrival.GoHome(node, defaultPosition);
    ListRaw.clear();
    m_Width = data.Width;
    m_Height = data.Height;
    // ListRaw is empty at this point, so this sizes the index for the new board and clears the old
    // claims; the loop below then claims slots cell by cell.
    RebuildIndex();
    m_Step.Reset();

    // The order fixes each cell's build index as row * Width + col: on a board 5 wide, cell (3, 2)
    // is number 7. PlaceCells finds cells by this number, so the order must stay.
    for (int32_t row = 0; row < data.Height; ++row) {
        for (int32_t col = 0; col < data.Width; ++col) {
            RawBlock* cell = TakeCell<RawBlock>(PoolEnum::RawBlock, node, "wood cell");
            if (!cell) return;
            cell->Position = {col + 1, row + 1};
            cell->ParentObject = this;
            cell->SnapToCell();
            cell->ClearHint();
            cell->GetNode().SetActive(true);
            if (!cell->collider) cell->collider = cell->GetComponent<engine::Collider2D>();
            ListRaw.push_back(cell);
            if (cell->IsAvailable) Claim(cell, cell->Position);
        }
    }

    if (!grabPosition) return;
    // Whole-number halves: a side of 5 gives -2 and a side of 8 gives -4.
    const engine::Vec3 offset{-static_cast<float>(data.Width / 2), -static_cast<float>(data.Height / 2), 0.0f};
    m_Arrival.Ride(node, *grabPosition, offset, kCarryTime, kSlideTime, [this] { return defaultPosition; });
}

// ---- the cell index ----------------------------------------------------------------------

void RawBlockManager::RebuildIndex() {
    const size_t slots = static_cast<size_t>(std::max(0, m_Width) * std::max(0, m_Height));
    m_Index.assign(slots, nullptr);
    m_Claims.assign(slots, 0);
    m_Strays = 0;
    for (RawBlock* cell : ListRaw) {
        if (cell->IsAvailable) Claim(cell, cell->Position);
    }
}

// Several cells may claim one slot for a moment while a group moves. The index keeps the latest
// claimant, the count says how many there are, and cells outside the board are counted as strays.
void RawBlockManager::Claim(RawBlock* cell, GridPos pos) {
    const int32_t slot = Slot(pos);
    if (slot < 0) {
        ++m_Strays;
        return;
    }
    const auto s = static_cast<size_t>(slot);
    if (m_Claims[s] < 255) ++m_Claims[s];
    m_Index[s] = cell;
}

void RawBlockManager::Release(RawBlock* cell, GridPos pos) {
    const int32_t slot = Slot(pos);
    if (slot < 0) {
        if (m_Strays > 0) --m_Strays;
        return;
    }
    const auto s = static_cast<size_t>(slot);
    if (m_Claims[s] > 0) --m_Claims[s];
    // Suppose an upper cell moves into a lower one's slot before that one leaves: the count is 2
    // and the index holds the upper cell. When the lower cell is released, the count drops to 1
    // and the entry stays right without a scan.
    if (m_Claims[s] == 0) {
        m_Index[s] = nullptr;
    } else if (m_Index[s] == cell) {
        m_Index[s] = Scan(pos); // another claimant remains; whichever the scan finds first
    }
}

// Call this after the cell has changed, passing its old position and state. Release may scan the
// list, and a cell still showing its old place would be found there again.
void RawBlockManager::OnCellChanged(RawBlock* cell, GridPos from, bool wasAvailable) {
    if (wasAvailable == cell->IsAvailable && from == cell->Position) return;
    if (wasAvailable) Release(cell, from);
    if (cell->IsAvailable) Claim(cell, cell->Position);
}

RawBlock* RawBlockManager::Scan(GridPos pos) const {
    for (RawBlock* cell : ListRaw) {
        if (cell->IsAvailable && cell->Position == pos) return cell;
    }
    return nullptr;
}

RawBlock* RawBlockManager::CellAtPoint(engine::Vec2 world, uint32_t layerMask) const {
    // Cell (x, y) spans [x - 1, x] x [y - 1, y] on the board; its collider is smaller and
    // centred in it, so no other cell's collider can cover a point of that span.
    const engine::Affine toBoard = GetNode().WorldMatrix().Inverse();
    // With a determinant of zero, the world point cannot be mapped back to one place on the board.
    if (toBoard.Determinant() == 0.0f) return nullptr;
    const engine::Vec2 local = toBoard.Apply(world);
    // A local x of 2.3 gives column 3, which spans 2 to 3. The bounds are tested as floats, so a
    // huge or NaN value is ruled out before the cast to an integer, where it would be undefined.
    const float fx = std::floor(local.x) + 1.0f;
    const float fy = std::floor(local.y) + 1.0f;
    const bool onBoard = fx >= 1.0f && fx <= static_cast<float>(m_Width) && fy >= 1.0f && fy <= static_cast<float>(m_Height);
    // With strays about, a point outside the board may still hit wood, so the scene query further
    // down has to answer.
    if (!onBoard && m_Strays == 0) return nullptr;
    const int32_t slot = onBoard ? Slot({static_cast<int32_t>(fx), static_cast<int32_t>(fy)}) : -1;
    if (slot < 0 || m_Claims[static_cast<size_t>(slot)] > 1) {
        // Not answerable from the index alone: the scene decides, as it always has.
        engine::Collider2D* hit = GetWorld().OverlapPoint(world, layerMask);
        return hit ? hit->GetComponent<RawBlock>() : nullptr;
    }
    RawBlock* cell = GetRawBlockAvailableByPosition({static_cast<int32_t>(fx), static_cast<int32_t>(fy)});
    // The index knows nothing of colliders or layers, so the conditions for a hit are checked by
    // hand. The layer's range comes before the shift, which is undefined outside 0..31 for a
    // 32-bit mask.
    if (!cell || !cell->collider || !cell->collider->IsActiveAndEnabled()) return nullptr;
    const int layer = cell->GetNode().Layer();
    if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) return nullptr;
    return cell->collider->OverlapPoint(world) ? cell : nullptr;
}

int32_t RawBlockManager::GetCountAvailable() const {
    int32_t n = 0;
    for (const RawBlock* cell : ListRaw) n += cell->IsAvailable ? 1 : 0;
    return n;
}

sawdust::rules::Wood RawBlockManager::WoodBits() const {
    sawdust::rules::Wood wood = 0;
    for (const RawBlock* cell : ListRaw) {
        if (cell->IsAvailable) wood |= sawdust::rules::CellBit(cell->Position.x, cell->Position.y);
    }
    return wood;
}

bool RawBlockManager::OnRulesGrid() const {
    // Two cells in one place share a bit: ten available cells with two of them overlapping give
    // nine bits, and the test fails. Strays and board size are tested first, so WoodBits does not
    // run for a board that fails those.
    return m_Strays == 0 && m_Width <= sawdust::rules::kMaxSide && m_Height <= sawdust::rules::kMaxSide &&
           std::popcount(WoodBits()) == GetCountAvailable();
}

void RawBlockManager::ProcessCheckAllListAndMove() {
    if (IBoardRules* rules = m_Rules.Get()) rules->Regroup();
}

void RawBlockManager::StepGroup(sawdust::rules::Wood cells) {
    namespace rules = sawdust::rules;
    // Every cell is found where it stood before any of them moves.
    m_Step.Reset();
    m_Step.Available = false;
    // Takes the set bits from the lowest up; m &= m - 1 clears the one just handled.
    for (rules::Wood m = cells; m; m &= m - 1) {
        const rules::Cell p = rules::CellOfBit(std::countr_zero(m));
        // The mask names places one row below where the wood still stands, so a bit for (3, 1)
        // picks the cell at (3, 2). Places without available wood above them are skipped.
        if (RawBlock* cell = GetRawBlockAvailableByPosition({p.x, p.y + 1})) m_Step.ListLinkedBlocks.push_back(cell);
    }
    m_Step.MoveAllBlock();
    ScheduleRefresh();
}

void RawBlockManager::ScheduleRefresh() {
    // Once a pass's step has run its length, before the chain's next; one a moment.
    const double at = GetWorld().UnscaledTime();
    // Groups that step at the same moment read the same time, so the first one schedules the
    // refresh and the others return here.
    if (at == m_RefreshAt) return;
    m_RefreshAt = at;
    GetWorld().DelayedCall(sawdust::rules::SceneSeconds(sawdust::rules::kBlockStep, sawdust::rules::kChainPause), [this] {
        ChangeSpriteState();
        if (bluePrintManager) bluePrintManager->ChangeSpriteState();
    }).SetLink(&GetNode());
}

void RawBlockManager::PlaceCells(sawdust::rules::Wood wood, const sawdust::rules::CellIds& ids) {
    namespace rules = sawdust::rules;
    // Turns ids around, from build index per grid bit to grid bit per build index. The added 1
    // lets the zero fill mean "no place": ids[9] = 4 stores 10 in where[4], which is read back as
    // bit 9.
    std::array<int8_t, 64> where{}; // build index -> grid bit + 1
    for (size_t bit = 0; bit < ids.size(); ++bit) {
        // An id counts only while its wood bit is set, so an id left on an eaten cell does not
        // bring the cell back.
        if (ids[bit] >= 0 && (wood >> bit & 1) && static_cast<size_t>(ids[bit]) < where.size())
            where[static_cast<size_t>(ids[bit])] = static_cast<int8_t>(bit + 1);
    }
    for (size_t i = 0; i < ListRaw.size(); ++i) {
        RawBlock* cell = ListRaw[i];
        const int bit = i < where.size() ? where[i] - 1 : -1;
        // A cell without a place becomes unavailable and is hidden, but stays in ListRaw, so build
        // indices hold and a later call can bring it back.
        cell->IsAvailable = bit >= 0;
        if (bit >= 0) {
            const rules::Cell p = rules::CellOfBit(bit);
            cell->Position = {p.x, p.y};
        }
        // Drawn at the centre of its cell, even if the state was taken mid-fall.
        cell->SnapToCell();
        cell->GetNode().SetActive(cell->IsAvailable);
    }
    // The cells were moved in bulk, so the claims are counted afresh from their final places.
    RebuildIndex();
}

void RawBlockManager::CheckWin() const {
    if (IWinCheck* check = m_WinCheck.Get()) check->CheckWin();
}

void RawBlockManager::ChangeSpriteState() {
    // One pass marks where wood stands; each cell's picture then reads its four neighbours
    // there. The marks come from the cells themselves, so they agree with a scan.
    m_Present.assign(m_Index.size(), 0);
    for (const RawBlock* cell : ListRaw) {
        if (!cell->IsAvailable) continue;
        const int32_t slot = Slot(cell->Position);
        if (slot < 0) { // wood off the board (never in play): ask cell by cell
            for (RawBlock* c : ListRaw) c->CheckSpriteState();
            return;
        }
        m_Present[static_cast<size_t>(slot)] = 1;
    }
    // A neighbour beyond the edge has no slot and counts as empty, so border cells are drawn with
    // an open side there.
    auto present = [this](GridPos p) {
        const int32_t slot = Slot(p);
        return slot >= 0 && m_Present[static_cast<size_t>(slot)] != 0;
    };
    for (RawBlock* cell : ListRaw) {
        // A cell with no outline, or one that belongs to a different board, cannot use this
        // board's marks or sprites and works out its own picture.
        if (!cell->outLine || cell->Board() != this) {
            cell->CheckSpriteState();
            continue;
        }
        const GridPos p = cell->Position;
        const auto mask = static_cast<size_t>(GetBoolState(present({p.x, p.y + 1}), present({p.x, p.y - 1}),
                                                           present({p.x - 1, p.y}), present({p.x + 1, p.y})));
        // A mask beyond the end of the sprite list leaves the present picture alone.
        if (mask < sprites.size()) cell->outLine->sprite = sprites[mask];
    }
}

void RawBlockManager::Glossy() {
    if (animator) animator->Play("RawGlossy");
}

void RawBlockManager::Done() {
    if (animator) animator->Play("RawNormal");
}

// The mean world position of the available cells, or (0, 0) when none is left, which also avoids a
// division by zero.
engine::Vec2 RawBlockManager::RawBLockPosition() const {
    engine::Vec2 sum{};
    int n = 0;
    for (const RawBlock* cell : ListRaw) {
        if (!cell->IsAvailable) continue;
        const engine::Vec3 p = cell->GetNode().Position();
        sum.x += p.x;
        sum.y += p.y;
        ++n;
    }
    if (n == 0) return {};
    return {sum.x / static_cast<float>(n), sum.y / static_cast<float>(n)};
}

// Checks two sources: groups that the rules still hold in flight, and cells that report a drop of
// their own.
bool RawBlockManager::IsFalling() const {
    if (const IBoardRules* rules = m_Rules.Get(); rules && rules->GroupsInFlight()) return true;
    for (const RawBlock* cell : ListRaw) {
        if (cell->IsDropping()) return true;
    }
    return false;
}

bool RawBlockManager::IsArriving() const { return m_Arrival.IsActive(); }

// ---- blueprint ---------------------------------------------------------------------------

void BluePrintManager::Start() { Capture(); }

void BluePrintManager::Capture() {
    if (m_Captured) return;
    m_Captured = true;
    defaultPosition = GetNode().Position();
}

void BluePrintManager::Init(const LevelData& data) {
    Capture();
    engine::Node& node = GetNode();
    m_Arrival.GoHome(node, defaultPosition);
    ListBlock.clear();
    // Drops the old occupancy before the list grows. Until the second call below, HasCell scans
    // the list, so its answers fit the cells placed so far.
    IndexCells();

    for (GridPos p : data.ListPosBluePrintBlock) {
        BluePrint_Block* cell = TakeCell<BluePrint_Block>(PoolEnum::Blueprint_Block, node, "blueprint cell");
        if (!cell) return;
        cell->Position = p;
        cell->ParentObject = this;
        cell->GetNode().SetLocalPosition(CellCentre(p));
        cell->GetNode().SetActive(true);
        ListBlock.push_back(cell);
    }
    IndexCells();

    if (!grabPosition) return;
    const engine::Vec3 mid = GetMidPoint();
    // GetMidPoint gives the largest x and y, and the halving happens here: a blueprint reaching
    // (4, 3) is offset by (-2, -1.5).
    m_Arrival.Ride(node, *grabPosition, {-mid.x * 0.5f, -mid.y * 0.5f, 0.0f}, kCarryTime, kSlideTime,
                   [this] { return defaultPosition; });
}

void BluePrintManager::IndexCells() {
    // The largest size_t value cannot match a real list size, so HasCell falls back to scanning
    // whenever this function returns early.
    m_Indexed = static_cast<size_t>(-1);
    m_Occupied.clear();
    if (ListBlock.empty()) return;
    GridPos lo = ListBlock.front()->Position, hi = lo;
    for (const BluePrint_Block* cell : ListBlock) {
        lo = {std::min(lo.x, cell->Position.x), std::min(lo.y, cell->Position.y)};
        hi = {std::max(hi.x, cell->Position.x), std::max(hi.y, cell->Position.y)};
    }
    // Widened first, because the difference of two int32 values may not fit in an int32.
    const int64_t spanX = static_cast<int64_t>(hi.x) - lo.x + 1, spanY = static_cast<int64_t>(hi.y) - lo.y + 1;
    if (spanX * spanY > 4096) return; // not a real board: the list is scanned
    m_Min = lo;
    m_SpanX = static_cast<int32_t>(spanX);
    m_SpanY = static_cast<int32_t>(spanY);
    m_Occupied.assign(static_cast<size_t>(spanX * spanY), 0);
    for (const BluePrint_Block* cell : ListBlock) {
        // Row by row from the lowest corner: with that corner at (2, 1) and a span of 3, cell (4,
        // 2) lands at 2 + 1 * 3 = 5.
        m_Occupied[static_cast<size_t>((cell->Position.x - lo.x) + (cell->Position.y - lo.y) * m_SpanX)] = 1;
    }
    m_Indexed = ListBlock.size();
}

bool BluePrintManager::HasCell(GridPos p) const {
    // A differing count shows that the list has changed since it was indexed, so it is scanned
    // instead. A cell moved without a change in count does not show here, so IndexCells must run
    // after such a move.
    if (m_Indexed != ListBlock.size()) {
        for (const BluePrint_Block* cell : ListBlock) {
            if (cell->Position == p) return true;
        }
        return false;
    }
    const int64_t x = static_cast<int64_t>(p.x) - m_Min.x, y = static_cast<int64_t>(p.y) - m_Min.y;
    if (x < 0 || y < 0 || x >= m_SpanX || y >= m_SpanY) return false;
    return m_Occupied[static_cast<size_t>(x + y * m_SpanX)] != 0;
}

void BluePrintManager::ChangeSpriteState() {
    for (BluePrint_Block* cell : ListBlock) cell->CheckSpriteState();
}

// Returns the largest x and the largest y found, each on its own, so the pair need not be a cell
// of the blueprint. An empty list gives (0, 0).
engine::Vec3 BluePrintManager::GetMidPoint() const {
    int32_t mx = 0;
    int32_t my = 0;
    for (const BluePrint_Block* cell : ListBlock) {
        mx = std::max(mx, cell->Position.x);
        my = std::max(my, cell->Position.y);
    }
    return {static_cast<float>(mx), static_cast<float>(my), 0.0f};
}

bool BluePrintManager::IsArriving() const { return m_Arrival.IsActive(); }
