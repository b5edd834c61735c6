/*
 * Plays the puzzle in simulated time: a command changes m_State at once and queues timed
 * follow-ups, and FireNext takes the earliest of them, moves the clock to it and lets Fire act,
 * which may queue more. A step starts two chains that run side by side: Pass, SetMove and
 * AfterMove lower loose wood row by row, while CheckFall lowers the worm until something holds it.
 * Both read and change the same board, so the order of events decides the result. Snapshots of the
 * board and its cell identities move between m_History and m_Redo, and Restore can swap one in
 * while wood is still falling.
 */
#include "rules/Play.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace sawdust::rules {

Wood FullBoard(int width, int height) {
    Wood w = 0;
    for (int y = 1; y <= height; ++y)
        for (int x = 1; x <= width; ++x) w |= CellBit(x, y);
    return w;
}

// Numbers run by the board's width but are stored by grid bit: on a board 3 wide, cell (1, 2) has
// id 3 and sits at index 8. Both sides must be at most kMaxSide, since BitIndex does no range
// check.
CellIds BuildOrderIds(int width, int height) {
    CellIds ids;
    ids.fill(-1);
    for (int y = 1; y <= height; ++y)
        for (int x = 1; x <= width; ++x) ids[static_cast<size_t>(BitIndex(x, y))] = static_cast<int8_t>((y - 1) * width + (x - 1));
    return ids;
}

const char* Name(EventKind kind) {
    switch (kind) {
    case EventKind::Step: return "step";
    case EventKind::Bite: return "bite";
    case EventKind::Turn: return "turn";
    case EventKind::Blocked: return "blocked";
    case EventKind::GroupStep: return "group step";
    case EventKind::WormFall: return "worm fall";
    case EventKind::Held: return "held";
    case EventKind::OffBoard: return "off board";
    case EventKind::CarriedBack: return "carried back";
    case EventKind::Arrived: return "arrived";
    case EventKind::Undo: return "undo";
    case EventKind::Win: return "win";
    }
    return "?";
}

// The level opens in the waiting state, which ends when the queued Arrive event fires.
Play Play::NewLevel(const Level& level, const Options& options, Time now) {
    Play p(level, {level.StartWood(), kStartWorm, {}}, options, now);
    p.m_Waiting = true;
    p.Schedule(kRespawn, Kind::Arrive);
    return p;
}

Play::Play(const Level& level, const State& state, const Options& options, Time now)
    : m_Level(level), m_Options(options), m_State(state), m_Now(now) {
    if (m_Options.ids) {
        // The start board's cells in build order; on any other board, in grid order.
        if (state.wood == level.StartWood()) {
            m_Ids = BuildOrderIds(level.Width(), level.Height());
        } else {
            m_Ids.fill(-1);
            int8_t next = 0;
            // m &= m - 1 clears the lowest set bit, so the loop meets the wood in rising bit
            // order.
            for (Wood m = state.wood; m; m &= m - 1) m_Ids[static_cast<size_t>(std::countr_zero(m))] = next++;
        }
    }
}

void Play::QueueOverflow() { throw std::logic_error("rules: event queue overflow"); }

Time Play::NextEventTime() const {
    Time best = kNever;
    for (int i = 0; i < m_Queued; ++i) best = std::min(best, m_Queue[static_cast<size_t>(i)].time);
    return best;
}

// Fires at most one event. Returns false when the queue is empty or its earliest event lies after
// limit; that event then stays queued.
bool Play::FireNext(Time limit) {
    if (m_Queued == 0) return false;
    int best = 0;
    for (int i = 1; i < m_Queued; ++i) {
        const Due& a = m_Queue[static_cast<size_t>(i)];
        const Due& b = m_Queue[static_cast<size_t>(best)];
        // Equal times fall back to the queueing order; reverseTies turns that order round, which
        // shows whether a result depends on it.
        const bool earlier = a.time != b.time ? a.time < b.time : m_Options.reverseTies ? a.seq > b.seq : a.seq < b.seq;
        if (earlier) best = i;
    }
    const Due due = m_Queue[static_cast<size_t>(best)];
    if (due.time > limit) return false;
    // The last entry fills the gap, so array position says nothing about order; only time and seq
    // do. The event leaves the queue before Fire, which may add new ones.
    m_Queue[static_cast<size_t>(best)] = m_Queue[static_cast<size_t>(--m_Queued)];
    if (m_Options.ties) {
        for (int i = 0; i < m_Queued; ++i) {
            const Due& other = m_Queue[static_cast<size_t>(i)];
            if (other.time == due.time && other.kind != due.kind &&
                (due.kind == Kind::FallCheck || due.kind == Kind::Fetch || other.kind == Kind::FallCheck ||
                 other.kind == Kind::Fetch))
                m_Tie = true;
        }
    }
    m_Now = due.time;
    Fire(due);
    return true;
}

// Events due exactly at to still fire, including those queued on the way. The clock then moves on
// to to, but never back.
void Play::Advance(Time to) {
    while (FireNext(to)) {
    }
    if (to > m_Now) m_Now = to;
}

bool Play::AdvanceToRest() {
    // Every chain ends: groups only fall and the worm only falls to row 1. A hundred thousand
    // events would be far beyond any board.
    for (int i = 0; i < 100000; ++i)
        if (!FireNext(kNever)) return true;
    return m_Queued == 0;
}

void Play::Fire(const Due& due) {
    switch (due.kind) {
    case Kind::Chain: AfterMove(); break;
    case Kind::WinCheck: CheckWin(); break;
    case Kind::FallCheck: CheckFall(); break;
    case Kind::Fetch:
        m_State.worm = kStartWorm;
        m_State.facing = {};
        Emit(EventKind::CarriedBack, WormBits(m_State.worm));
        NoteOverlap();
        Schedule(kPutBack, Kind::Arrive);
        break;
    case Kind::Arrive:
        m_Waiting = false;
        Emit(EventKind::Arrived);
        break;
    // Looks for one group that could fall and starts Pass only then, so a board at rest gets no
    // needless chain of events.
    case Kind::Settle: {
        const Wood wood = m_State.wood;
        bool hangs = false;
        for (Wood rest = wood; rest && !hangs;) {
            const Wood cells = Fill(rest & (~rest + 1), wood);
            rest &= ~cells;
            hangs = CanFall(cells & ~(wood << 8), wood, WormBits(m_State.worm));
        }
        if (hangs) Pass();
        break;
    }
    }
}

Reply Play::Submit(Command c) {
    if (c == Command::Undo) {
        if (!TakesUndo()) return Reply::Closed;
        if (m_History.empty() && m_Options.history) return Reply::NothingToUndo;
        if (!m_Options.history) return Reply::NothingToUndo;
        Undo();
        return Reply::Undone;
    }
    // The snapshot has to be taken before anything below changes the state.
    if (!TakesMoves()) return Reply::Closed;
    // Every command that passes the gates is recorded first; those that do nothing take it back.
    if (m_Options.history) m_History.push_back({m_State, m_Ids});
    const Worm old = m_State.worm;
    switch (Classify(old, c)) {
    case Start::Turn:
        m_Redo.clear();
        m_State.worm = {old.tail, old.body, old.head};
        m_State.facing = Turned(m_State.facing, c);
        Emit(EventKind::Turn, WormBits(m_State.worm));
        // The worm still covers the same three cells, so its support is unchanged and no fall
        // check is queued.
        return Reply::Turned; // the entry stays: undo turns the worm back
    case Start::Refused: PopHistory(); return Reply::Refused;
    case Start::Step: break;
    }
    const Cell target = old.head + Offset(c);
    // Off the grid the bit is 0, so a step beside or above the board never counts as a bite.
    const Wood bit = CellBit(target);
    const bool eats = (bit & m_State.wood) != 0;
    if (!eats && IsGround(target)) {
        PopHistory();
        Emit(EventKind::Blocked);
        return Reply::Blocked;
    }
    m_Redo.clear(); // a new step: what was undone cannot come back after it
    m_State.facing = Turned(m_State.facing, c);
    // Stays false until CheckFall finds the worm held.
    m_CanMove = false;
    // Each segment takes the place of the one ahead: from the start, Right turns (0,1), (-1,1),
    // (-2,1) into (1,1), (0,1), (-1,1).
    m_State.worm = {target, old.head, old.body};
    Emit(EventKind::Step, WormBits(m_State.worm));
    if (!WormInPlay(m_State.worm)) {
        m_Waiting = true;
        m_Fetched = true;
        PopHistory(); // walking off cannot be undone
        Emit(EventKind::OffBoard);
        Schedule(kHandReach, Kind::Fetch);
    }
    if (eats) {
        m_State.wood &= ~bit;
        m_LastBite = std::countr_zero(bit);
        if (m_Options.ids) m_Ids[static_cast<size_t>(m_LastBite)] = -1;
        Emit(EventKind::Bite, bit);
        // Tested before Pass moves any wood, so a bite that leaves exactly the blueprint wins even
        // if groups would fall next.
        CheckWin();
    }
    NoteOverlap();
    Pass();
    Schedule(kStepFallCheck, Kind::FallCheck);
    return Reply::Stepped;
}

// The current state goes to m_Redo before Restore overwrites it; Redo does the same in the other
// direction.
void Play::Undo() {
    const Snapshot snap = m_History.back();
    m_History.pop_back();
    if (m_Options.history) m_Redo.push_back({m_State, m_Ids});
    Restore(snap);
    Emit(EventKind::Undo, WormBits(m_State.worm));
}

Reply Play::Redo() {
    if (!TakesUndo()) return Reply::Closed;
    if (m_Redo.empty()) return Reply::NothingToUndo;
    const Snapshot snap = m_Redo.back();
    m_Redo.pop_back();
    // The state as it stands is, to the bit, the entry the undo took off.
    m_History.push_back({m_State, m_Ids});
    Restore(snap);
    Emit(EventKind::Undo, WormBits(m_State.worm));
    // An undo taken while wood fell left this board mid-fall: what hangs falls, at once but
    // after the restore has been told.
    bool inFlight = false;
    // A queued Chain tests its groups again by itself, so Settle is needed only when there is
    // none.
    for (int i = 0; i < m_Queued; ++i) inFlight = inFlight || m_Queue[static_cast<size_t>(i)].kind == Kind::Chain;
    if (!inFlight) Schedule(0, Kind::Settle);
    return Reply::Undone;
}

// Puts the given board in place at rest: pending events and groups are dropped and moves are open.
// The history, the clock and m_Won keep their values.
void Play::Reseat(const State& state, const CellIds& ids) {
    m_State = state;
    m_Ids = ids;
    m_Queued = 0;
    m_GroupCount = 0;
    m_CanMove = true;
    m_Waiting = false;
}

void Play::Restore(const Snapshot& snap) {
    // Groups in flight keep their cells by identity, wherever the snapshot puts them.
    bool inFlight = false;
    for (int i = 0; i < m_Queued; ++i) inFlight = inFlight || m_Queue[static_cast<size_t>(i)].kind == Kind::Chain;
    if (inFlight && m_GroupCount > 0) {
        if (!m_Options.ids) throw std::logic_error("rules: undo of wood in flight needs cell identities");
        // The offset of 1 leaves 0 to mean that the snapshot has no such cell: id 5 at bit 12 is
        // stored as 13.
        std::array<int8_t, 64> where{}; // identity -> new grid bit + 1
        for (size_t bit = 0; bit < snap.ids.size(); ++bit)
            if (snap.ids[bit] >= 0 && (snap.state.wood >> bit & 1)) where[static_cast<size_t>(snap.ids[bit])] = static_cast<int8_t>(bit + 1);
        auto remap = [&](Wood cells) {
            Wood out = 0;
            for (Wood m = cells; m; m &= m - 1) {
                // Reads the identities of the board being left, so m_Ids may be replaced only
                // after all groups are remapped.
                const int8_t id = m_Ids[static_cast<size_t>(std::countr_zero(m))];
                if (id >= 0 && where[static_cast<size_t>(id)] > 0) out |= Wood{1} << (where[static_cast<size_t>(id)] - 1);
            }
            return out;
        };
        for (int i = 0; i < m_GroupCount; ++i) {
            Group& g = m_Groups[static_cast<size_t>(i)];
            g.cells = remap(g.cells);
            g.bottoms = remap(g.bottoms);
        }
    }
    m_State = snap.state;
    m_Ids = snap.ids;
}

// m_Won latches, so the win is told once however often the board matches.
void Play::CheckWin() {
    if (m_Won || !m_Level.IsWin(m_State.wood)) return;
    m_Won = true;
    Emit(EventKind::Win);
}

// The grouping pass: split the wood into groups, test each, step the free ones.
void Play::Pass() {
    m_GroupCount = 0;
    const Wood wood = m_State.wood;
    for (Wood rest = wood; rest;) {
        // rest & (~rest + 1) keeps only the lowest set bit (0110 gives 0010), which seeds the fill
        // of one whole group.
        const Wood cells = Fill(rest & (~rest + 1), wood);
        rest &= ~cells;
        // wood << 8 marks each cell with wood right below it, so what remains are the bottoms. Row
        // 1 cells always count, as the shift brings in zeros there.
        m_Groups[static_cast<size_t>(m_GroupCount++)] = {cells, cells & ~(wood << 8), false};
    }
    if (m_GroupCount > m_MaxGroups) m_MaxGroups = m_GroupCount;
    // All groups are tested on the same board before any of them moves.
    for (int i = 0; i < m_GroupCount; ++i) LoadCanMove(m_Groups[static_cast<size_t>(i)]);
    SetMove();
}

// A group may fall when every bottom cell is free: not in row 1, no wood and no worm below.
bool Play::LoadCanMove(Group& g) const {
    // The bottoms date from Pass, but the wood and the worm are the current ones, so a group stops
    // once something has come to stand below it.
    g.canMove = CanFall(g.bottoms, m_State.wood, WormBits(m_State.worm));
    return g.canMove;
}

void Play::SetMove() {
    bool moved = false;
    for (int i = 0; i < m_GroupCount; ++i) {
        Group& g = m_Groups[static_cast<size_t>(i)];
        if (!g.canMove) continue;
        // The group's own cells are taken out first; otherwise a stack two high would seem to
        // collide with itself.
        const Wood rest = m_State.wood & ~g.cells;
        if ((g.cells >> 8) & rest) m_WoodCollided = true;
        m_State.wood = rest | (g.cells >> 8);
        if (m_Options.ids) MoveIds(g.cells);
        // The group's sets move along with the wood, so the next AfterMove tests its new place
        // without grouping again.
        g.cells >>= 8;
        g.bottoms >>= 8;
        moved = true;
        Emit(EventKind::GroupStep, g.cells);
    }
    // Each dropped cell's tween ends after kBlockStep and checks for a win then.
    if (moved) Schedule(kBlockStep, Kind::WinCheck);
    // The next step is scheduled even when nothing moved; that call then ends the chain.
    Schedule(kChainStep, Kind::Chain);
}

// Needs two loops because one cell's target can be another's source: with bits 8 and 16 moving, 16
// lands on 8. No cell may be in row 1, or bit - 8 would leave the array.
void Play::MoveIds(Wood cells) {
    std::array<int8_t, 64> moving{};
    for (Wood m = cells; m; m &= m - 1) {
        const auto bit = static_cast<size_t>(std::countr_zero(m));
        moving[bit] = m_Ids[bit];
        m_Ids[bit] = -1;
    }
    for (Wood m = cells; m; m &= m - 1) {
        const auto bit = static_cast<size_t>(std::countr_zero(m));
        m_Ids[bit - 8] = moving[bit];
    }
}

void Play::AfterMove() {
    bool any = false;
    // LoadCanMove stands left of the || so that it runs for every group; the other way round,
    // later groups would keep old flags. When none can move, nothing is queued and the chain ends.
    for (int i = 0; i < m_GroupCount; ++i) any = LoadCanMove(m_Groups[static_cast<size_t>(i)]) || any;
    if (any) SetMove();
}

void Play::CheckFall() {
    // Only grounded wood counts, so the worm gets no hold from a group that is itself hanging.
    if (IsHeld(m_State.worm, Grounded(m_State.wood))) {
        m_CanMove = true;
        Emit(EventKind::Held);
        return;
    }
    PopHistory(); // a fall is not recorded: each cell of it drops the newest entry
    for (Cell* c : {&m_State.worm.head, &m_State.worm.body, &m_State.worm.tail}) --c->y;
    Emit(EventKind::WormFall, WormBits(m_State.worm));
    NoteOverlap();
    // The worm may have been holding wood up, so the groups are built and tested anew after each
    // cell it falls.
    Pass();
    Schedule(kFallFallCheck, Kind::FallCheck);
}

// Plays one command on a throwaway Play and runs it until the queue is empty. History and
// identities are off, so an Undo command changes nothing here. won tells of a win reached during
// this run, not of a board that already matched.
Settled SettleByTimeline(const Level& level, const State& from, Command c) {
    Settled r{from};
    Play play(level, from, {.history = false, .ids = false});
    r.reply = play.Submit(c);
    play.AdvanceToRest();
    r.state = play.Current();
    r.won = play.Won();
    return r;
}

} // namespace sawdust::rules
