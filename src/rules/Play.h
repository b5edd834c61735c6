#pragma once
// The puzzle's rules as a pure, deterministic, timed model: a state, commands submitted to it
// (refused where the game's gates are closed), time advanced to any moment, and the ordered,
// timed events it goes through. It reproduces the game's scene event for event and
// microsecond for microsecond: groups in flight, chains of fall checks that interleave, a step
// taken while wood still falls, the fetch-back, undo. The scene is tested against it.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rules/Board.h"
#include "rules/Timing.h"

namespace sawdust::rules {

struct State {
    Wood wood = 0;
    Worm worm;
    Facing facing;
    auto operator<=>(const State&) const = default;
};

// What a command did, as soon as it was submitted.
enum class Reply : uint8_t {
    Closed,        // a gate is closed: the level is won, the worm is moving, falling or away
    Stepped,       // the head stepped one cell (maybe eating, leaving the board)
    Turned,        // toward the tail of a straight worm: head and tail swapped
    Blocked,       // ground ahead ("Collide"): nothing happens
    Refused,       // the body is ahead of the head: nothing happens
    Undone,        // the newest snapshot is back
    NothingToUndo, // the history is empty
};

enum class EventKind : uint8_t {
    Step,        // the worm stepped; cells: the worm's cells on the board
    Bite,        // cells: the wood cell eaten
    Turn,        // head and tail swapped
    Blocked,     // a step into ground
    GroupStep,   // cells: a group of wood, after it dropped one cell
    WormFall,    // the worm dropped one cell
    Held,        // a fall check found the worm held: it takes commands again
    OffBoard,    // the worm is wholly outside the play area: the hand sets off
    CarriedBack, // the hand put the worm on its start cells
    Arrived,     // the worm shows and takes commands again (after a new level or a fetch)
    Undo,        // the newest snapshot restored
    Win,         // the wood is the blueprint
};
const char* Name(EventKind kind);

struct Event {
    Time time = 0;
    EventKind kind = EventKind::Step;
    Wood cells = 0;
    auto operator<=>(const Event&) const = default;
};

// Where events go, if anyone listens: a fixed room, so logging allocates nothing. Events past
// the room are counted, not kept.
class EventLog {
public:
    static constexpr int kRoom = 256;
    void Add(const Event& e) {
        if (m_Count < kRoom) m_Items[static_cast<size_t>(m_Count++)] = e;
        else ++m_Dropped;
    }
    void Clear() { m_Count = m_Dropped = 0; }
    int Count() const { return m_Count; }
    int Dropped() const { return m_Dropped; }
    const Event& operator[](int i) const { return m_Items[static_cast<size_t>(i)]; }
    const Event* begin() const { return m_Items.data(); }
    const Event* end() const { return m_Items.data() + m_Count; }

private:
    std::array<Event, kRoom> m_Items{};
    int m_Count = 0;
    int m_Dropped = 0;
};

// A stack kept in blocks of fixed room: growing never moves what it holds, so a long play's
// history costs the same a command as a short one's.
template <class T>
class BlockStack {
public:
    static constexpr size_t kBlock = 256;
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Blocks.size() * kBlock; }
    void reserve(size_t n) {
        while (capacity() < n) m_Blocks.emplace_back(kBlock);
    }
    void push_back(const T& v) {
        if (m_Size == capacity()) m_Blocks.emplace_back(kBlock);
        m_Blocks[m_Size / kBlock][m_Size % kBlock] = v;
        ++m_Size;
    }
    void pop_back() { --m_Size; }
    const T& back() const { return m_Blocks[(m_Size - 1) / kBlock][(m_Size - 1) % kBlock]; }
    const T& operator[](size_t i) const { return m_Blocks[i / kBlock][i % kBlock]; }
    void clear() { m_Size = 0; }

private:
    std::vector<std::vector<T>> m_Blocks;
    size_t m_Size = 0;
};

class Play {
public:
    struct Options {
        bool history = true;      // keep undo snapshots (a search needs none)
        bool ids = true;          // follow each wood cell's identity (undo of a group in flight, hint masks)
        bool reverseTies = false; // run events due together in the reverse of their scheduling order (a robustness probe)
        bool ties = false;        // note ties of a fall check or fetch-back with other work, and the worm in wood
        // When work scheduled now falls due, if not now + delay: a clock that stands between
        // two microseconds rounds each due time as its own delayed calls do.
        Time (*dueAt)(const void* context, Time now, Time delay) = nullptr;
        const void* dueContext = nullptr;
    };

    // The level as created: full wood, the worm on its start cells, shown after kRespawn.
    static Play NewLevel(const Level& level, const Options& options, Time now = 0);
    static Play NewLevel(const Level& level) { return NewLevel(level, Options{}); }
    // At rest in `state` at time `now`, taking commands.
    Play(const Level& level, const State& state, const Options& options, Time now = 0);
    Play(const Level& level, const State& state) : Play(level, state, Options{}) {}

    // Acts at the current time; events that are due now must have been advanced to first.
    Reply Submit(Command c);
    // Runs every event due at or before `to`, in time order (ties in scheduling order), and
    // moves the clock there.
    void Advance(Time to);
    // Runs until nothing is pending. Returns false (and stops) if that takes absurdly long,
    // which would be a fault of the model.
    bool AdvanceToRest();
    // Moves the clock to `to` (never back) without running what falls due by then: a caller
    // whose clock stands between two microseconds acts at the later one, with the work due
    // there still to run after it.
    void MoveClock(Time to) {
        if (to > m_Now) m_Now = to;
    }
    Time NextEventTime() const;
    Time Now() const { return m_Now; }

    const State& Current() const { return m_State; }
    bool Won() const { return m_Won; }
    // The worm's own flag: false from a step until a fall check finds it held.
    bool CanMove() const { return m_CanMove; }
    // The worm is away: fetched back or not yet shown on a new level.
    bool Waiting() const { return m_Waiting; }
    bool TakesMoves() const { return !m_Won && m_CanMove && !m_Waiting; }
    // Undo waits for the worm to show, as moves do, but not for wood still falling.
    bool TakesUndo() const { return !m_Won && m_CanMove && !m_Waiting; }
    // Nothing pending and the worm takes commands.
    bool AtRest() const { return m_Queued == 0 && m_CanMove && !m_Waiting; }
    size_t HistorySize() const { return m_History.size(); }
    // The state an undo would put back, oldest first.
    const State& HistoryAt(size_t i) const { return m_History[i].state; }
    // Bytes the history's entries take, and those of what can be redone.
    size_t HistoryBytes() const { return m_History.size() * sizeof(Snapshot); }
    size_t RedoBytes() const { return m_Redo.size() * sizeof(Snapshot); }
    // Every byte both hold, the room kept for growth included.
    size_t HeldBytes() const { return (m_History.capacity() + m_Redo.capacity()) * sizeof(Snapshot); }
    static constexpr size_t kSnapshotBytes = sizeof(State) + sizeof(CellIds);
    void ReserveHistory(size_t entries) {
        m_History.reserve(entries);
        m_Redo.reserve(entries);
    }
    void ClearHistory() {
        m_History.clear();
        m_Redo.clear();
    }

    // Takes the newest undone command again: the state and history before that undo, groups
    // in flight keeping their cells by identity; a board left hanging then falls. Refused
    // where an undo would be, and by any new turn or step. Needs the history.
    Reply Redo();
    size_t RedoSize() const { return m_Redo.size(); }
    void ClearRedo() { m_Redo.clear(); }

    // The board was set from outside (a test's hand-made position, or a level editor): take
    // it at rest, cells named by `ids`, keeping the history.
    void Reseat(const State& state, const CellIds& ids);
    // A grouping pass on the board as it stands, as after a step: the free groups fall.
    void Regroup() { Pass(); }
    // A fall check now, as after a step: the worm is held or falls one cell.
    void FallCheck() {
        m_CanMove = false;
        CheckFall();
    }

    // Work still due: a group's next step, a fall check, the worm's arrival.
    bool ChainDue() const { return IsDue(Kind::Chain) || IsDue(Kind::WinCheck); }
    bool FallCheckDue() const { return IsDue(Kind::FallCheck); }
    bool ArriveDue() const { return IsDue(Kind::Arrive); }
    const CellIds& Ids() const { return m_Ids; }
    // Names the wood cells (by grid bit) when the caller follows them across several plays.
    void SetIds(const CellIds& ids) { m_Ids = ids; }

    void SetLog(EventLog* log) { m_Log = log; }

    // Diagnostics for the level tools.
    int MaxGroups() const { return m_MaxGroups; }
    bool WormEverInWood() const { return m_WormInWood; } // with Options::ties
    // A group moved onto wood outside it. The scene would then hold two cells in one place,
    // which this model cannot represent; its state is no longer the scene's.
    bool WoodCollided() const { return m_WoodCollided; }
    // A fall check or a fetch-back fell due together with other work (with Options::ties).
    bool Tie() const { return m_Tie; }
    // The worm was carried back at some point.
    bool Fetched() const { return m_Fetched; }
    // The grid bit of the last cell eaten, or -1.
    int LastBite() const { return m_LastBite; }

private:
    enum class Kind : uint8_t { Chain, WinCheck, FallCheck, Fetch, Arrive, Settle };
    struct Due {
        Time time;
        uint32_t seq;
        Kind kind;
    };
    struct Group {
        Wood cells;
        Wood bottoms; // cells with no wood below them when the group was formed
        bool canMove;
    };
    struct Snapshot {
        State state;
        CellIds ids;
    };

    bool IsDue(Kind kind) const {
        for (int i = 0; i < m_Queued; ++i)
            if (m_Queue[static_cast<size_t>(i)].kind == kind) return true;
        return false;
    }
    void Restore(const Snapshot& snap);
    void Emit(EventKind kind, Wood cells = 0) {
        if (m_Log) m_Log->Add({m_Now, kind, cells});
    }
    void Schedule(Time delay, Kind kind) {
        if (m_Queued == static_cast<int>(m_Queue.size())) QueueOverflow();
        const Time at = m_Options.dueAt ? m_Options.dueAt(m_Options.dueContext, m_Now, delay) : m_Now + delay;
        m_Queue[static_cast<size_t>(m_Queued++)] = {at, m_Seq++, kind};
    }
    [[noreturn]] static void QueueOverflow();
    // Runs the earliest due work if it is due by `limit`.
    bool FireNext(Time limit);
    void Fire(const Due& due);
    void CheckWin();
    void NoteOverlap() {
        if (m_Options.ties && (WormBits(m_State.worm) & m_State.wood)) m_WormInWood = true;
    }
    void Pass();
    bool LoadCanMove(Group& g) const;
    void SetMove();
    void MoveIds(Wood cells);
    void AfterMove();
    void CheckFall();
    void Undo();
    void PopHistory() {
        if (!m_History.empty()) m_History.pop_back();
    }

    Level m_Level;
    Options m_Options;
    State m_State;
    CellIds m_Ids; // filled by the constructor when identities are followed
    Time m_Now = 0;
    bool m_Won = false;
    bool m_CanMove = true;
    bool m_Waiting = false;

    // Only the first m_GroupCount groups and m_Queued dues are ever read; left uninitialized
    // because a search makes one of these for every step that moves wood.
    std::array<Group, 32> m_Groups;
    int m_GroupCount = 0;
    std::array<Due, 64> m_Queue;
    int m_Queued = 0;
    uint32_t m_Seq = 0;
    BlockStack<Snapshot> m_History;
    BlockStack<Snapshot> m_Redo; // what undos took back, the next redo last
    EventLog* m_Log = nullptr;

    int m_MaxGroups = 0;
    bool m_WormInWood = false;
    bool m_WoodCollided = false;
    bool m_Tie = false;
    bool m_Fetched = false;
    int m_LastBite = -1;
};

// One command from a resting state to rest again, as a search needs it: the state it rests in,
// the reply and whether the level was won on the way. A step after which nothing falls is
// settled without running the timeline (it would only find that nothing moves).
struct Settled {
    State state;
    Reply reply = Reply::Refused;
    bool won = false;
};
// The full timeline, for a step that moves more than the worm.
Settled SettleByTimeline(const Level& level, const State& from, Command c);

// Inlined into the search's loop, where it runs for every state and command.
[[gnu::always_inline]] inline Settled SettleMove(const Level& level, const State& from, Command c) {
    Settled r{from};
    const Worm old = from.worm;
    switch (Classify(old, c)) {
    case Start::Turn:
        r.state.worm = {old.tail, old.body, old.head};
        r.state.facing = Turned(from.facing, c);
        r.reply = Reply::Turned;
        return r;
    case Start::Refused: r.reply = Reply::Refused; return r;
    case Start::Step: break;
    }
    const Cell target = old.head + Offset(c);
    const Wood bit = CellBit(target);
    const bool eats = (bit & from.wood) != 0;
    if (!eats && IsGround(target)) {
        r.reply = Reply::Blocked;
        return r;
    }
    // Most steps move nothing but the worm: every group of wood still has the floor or the worm
    // beneath it, and the worm is held where it stands.
    const Worm worm{target, old.head, old.body};
    const Wood wood = from.wood & ~bit;
    if (WormInPlay(worm)) {
        const Wood grounded = Grounded(wood);
        const Wood onWorm = wood & ((WormBits(worm) & ~wood) << 8);
        if (Fill(grounded | onWorm, wood) == wood && IsHeld(worm, grounded)) {
            r.state = {wood, worm, Turned(from.facing, c)};
            r.reply = Reply::Stepped;
            r.won = eats && level.IsWin(wood);
            return r;
        }
    }
    return SettleByTimeline(level, from, c);
}


} // namespace sawdust::rules
