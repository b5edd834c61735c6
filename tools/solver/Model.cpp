/*
 * Works out what one command does to a board of wood and a three-segment worm, with the wood held
 * as a 64-bit mask. Begin settles the commands that take no time, such as a reversal or a blocked
 * move; a real step goes on to a Timeline, which plays the falls from an event queue until the
 * queue is empty. Apply runs that simulation for each step and reports its details, while Next
 * skips it when nothing would fall, which suits a search. Both leave the caller's State untouched
 * and return a new one. CanStillWin compares a board with column counts prepared by the
 * constructor to discard hopeless states.
 */
#include "solver/Model.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace sawdust::solver {
namespace {

// A byte of the mask is a row and row 1 is the lowest byte, so a shift by 8 moves wood one row and
// a shift by 1 moves it one column.
constexpr Wood kRow1 = 0xFF;
constexpr Wood kColumn1 = 0x0101010101010101ULL;
constexpr Wood kColumn8 = kColumn1 << 7;

// Timings of the game, in milliseconds.
constexpr int kBlockStepCheck = 50; // a falling cell's tween ends and checks for a win
constexpr int kBlockChain = 60;     // Block_TimeMove + 0.01: the next step of the falling wood
constexpr int kWormFall = 100;      // Worm_TimeMove + 0.05 and Worm_TimeFall + 0.05
constexpr int kHandReach = 300;     // the hand reaches the worm and puts it back at its start

// The play area's columns; the worm is carried back once it is wholly outside them.
constexpr int kPlayLeft = -3;
constexpr int kPlayRight = 8;

// A sideways shift can carry a bit into the neighbouring row: bit 7 (column 8, row 1) becomes bit
// 8 (column 1, row 2). The column masks drop those wrapped bits, without which wood at opposite
// edges would count as connected.
Wood Spread(Wood m) { return m | ((m << 1) & ~kColumn1) | ((m >> 1) & ~kColumn8) | (m << 8) | (m >> 8); }

// The 4-connected wood reachable from seed.
Wood Fill(Wood seed, Wood wood) {
    // Seed bits outside the wood are dropped, so an empty or missed seed gives an empty result.
    // The mask only grows and is bounded by wood, so the loop ends.
    Wood m = seed & wood;
    for (;;) {
        const Wood next = Spread(m) & wood;
        if (next == m) return m;
        m = next;
    }
}

Cell Offset(Command c) {
    switch (c) {
    case Command::Up: return {0, 1};
    case Command::Down: return {0, -1};
    case Command::Left: return {-1, 0};
    case Command::Right: return {1, 0};
    }
    return {};
}

Cell operator+(Cell a, Cell b) { return {a.x + b.x, a.y + b.y}; }
Cell operator-(Cell a, Cell b) { return {a.x - b.x, a.y - b.y}; }

bool InPlayArea(const Cell& c) { return c.x >= kPlayLeft && c.x <= kPlayRight; }

Wood WormBits(const Worm& w) {
    return CellBit(w.head.x, w.head.y) | CellBit(w.body.x, w.body.y) | CellBit(w.tail.x, w.tail.y);
}

// The wood whose connected group reaches row 1.
Wood Grounded(Wood wood) { return Fill(wood & kRow1, wood); }

// The worm's fall check: a segment is held in row 1 or beside grounded wood.
bool IsHeld(const Worm& w, Wood grounded) {
    // Touching wood that is itself floating does not hold the worm, which is why the caller passes
    // only the grounded part. One held segment is enough for the whole worm.
    for (const Cell& c : {w.head, w.tail, w.body}) {
        if (c.y == 1) return true;
        if ((CellBit(c.x, c.y + 1) | CellBit(c.x, c.y - 1) | CellBit(c.x + 1, c.y) | CellBit(c.x - 1, c.y)) & grounded)
            return true;
    }
    return false;
}

// One byte per column: bit x of a row's byte becomes the count 1 in column x's byte.
constexpr std::array<uint64_t, 256> kColumnCounts = [] {
    // For example, the byte 0b101 has columns 1 and 3 set and maps to 0x10001. Adding the entries
    // of eight rows gives at most 8 in a byte, so the columns never carry into each other.
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int x = 0; x < kMaxSide; ++x)
            if (b >> x & 1) t[static_cast<size_t>(b)] |= uint64_t{1} << (8 * x);
    return t;
}();
constexpr uint64_t kCountHigh = 0x8080808080808080ULL;

enum class Event : uint8_t { Chain, FallCheck, WinCheck, Fetch };

// One command's timeline from the moment the worm steps until nothing is pending.
class Timeline {
public:
    Timeline(const Model& model, const State& s, const StepOptions& options, StepResult& result)
        : m_Model(model), m_Options(options), m_Result(result), m_Wood(s.wood), m_Worm(s.worm) {}

    // The worm moves and the bite is taken out before Pass, because the grouping pass asks both
    // the wood and the worm what holds a group. Loose wood therefore makes its first drop at once,
    // while the worm is first tested for a fall 100 ms later.
    void Step(const Cell& target, bool eats) {
        const Worm old = m_Worm;
        m_Worm = {target, old.head, old.body};
        if (!InPlayArea(m_Worm.head) && !InPlayArea(m_Worm.body) && !InPlayArea(m_Worm.tail)) {
            m_Result.fetched = true;
            Schedule(kHandReach, Event::Fetch);
        }
        if (eats) {
            const int bit = BitIndex(target.x, target.y);
            m_Wood &= ~(Wood{1} << bit);
            m_Result.eatenBit = bit;
            if (m_Options.ids) (*m_Options.ids)[bit] = -1;
            // The shape right after the bite is tested here, before Pass can drop any wood and
            // change it.
            CheckWin();
        }
        NoteOverlap();
        Pass();
        Schedule(kWormFall, Event::FallCheck);
        Run();
        m_Result.state = {m_Wood, m_Worm};
    }

private:
    struct Group {
        Wood cells;
        Wood bottoms; // cells with no wood below them when the group was formed
        bool canMove;
    };
    struct Due {
        int time;
        int seq;
        Event kind;
    };

    // The delay counts from the event being handled, and m_Seq records the order of scheduling so
    // that Run can settle events due at the same time.
    void Schedule(int delay, Event kind) {
        if (m_Queued == static_cast<int>(m_Queue.size())) throw std::logic_error("event queue overflow");
        m_Queue[m_Queued++] = {m_Now + delay, m_Seq++, kind};
    }

    void Run() {
        while (m_Queued > 0) {
            int best = 0;
            for (int i = 1; i < m_Queued; ++i) {
                const Due& a = m_Queue[i];
                const Due& b = m_Queue[best];
                const bool earlier = a.time != b.time ? a.time < b.time
                                     : m_Options.reverseTies ? a.seq > b.seq
                                                             : a.seq < b.seq;
                if (earlier) best = i;
            }
            const Due due = m_Queue[best];
            // The last entry fills the hole, so positions in the queue carry no order; only time
            // and seq do.
            m_Queue[best] = m_Queue[--m_Queued];
            for (int i = 0; i < m_Queued; ++i) {
                const Due& other = m_Queue[i];
                // After falls at 100 and 200 ms the next fall check is due at 300 ms, together
                // with a fetch and the fifth 60 ms step of a chain. Such meetings are flagged
                // because the result may depend on which goes first; a chain step meeting a win
                // check is not flagged.
                if (other.time == due.time && other.kind != due.kind &&
                    (due.kind == Event::FallCheck || due.kind == Event::Fetch ||
                     other.kind == Event::FallCheck || other.kind == Event::Fetch))
                    m_Result.tie = true;
            }
            m_Now = due.time;
            switch (due.kind) {
            case Event::Chain: AfterMove(); break;
            case Event::FallCheck: CheckFall(); break;
            case Event::WinCheck: CheckWin(); break;
            case Event::Fetch:
                // No new fall check is scheduled here. If the worm was already held before the
                // fetch, it stays at its start for the rest of the command.
                m_Worm = kStartWorm;
                NoteOverlap();
                break;
            }
        }
    }

    // The flag is never cleared and the timeline runs on after a win, so the final state can
    // differ from the winning shape.
    void CheckWin() {
        if (m_Model.IsWin(m_Wood)) m_Result.won = true;
    }

    void NoteOverlap() {
        if (WormBits(m_Worm) & m_Wood) m_Result.overlap = true;
    }

    // The grouping pass: split the wood into groups, test each, step the free ones.
    void Pass() {
        // Chains begun by an earlier pass keep running and from now on move the groups formed
        // here.
        m_GroupCount = 0;
        for (Wood rest = m_Wood; rest;) {
            // rest & -rest picks the lowest remaining cell, and its group is then removed from
            // rest so that it is found once. The shift in bottoms brings zeros into row 1, so a
            // cell there counts as a bottom.
            const Wood cells = Fill(rest & -rest, m_Wood);
            rest &= ~cells;
            m_Groups[m_GroupCount++] = {cells, cells & ~(m_Wood << 8), false};
        }
        if (m_GroupCount > m_Result.maxGroups) m_Result.maxGroups = m_GroupCount;
        // All groups are tested before one moves, so a group's freedom depends on the board as it
        // was at the start of the step.
        for (int i = 0; i < m_GroupCount; ++i) LoadCanMove(m_Groups[i]);
        SetMove();
    }

    bool LoadCanMove(Group& g) const {
        const Wood below = g.bottoms >> 8;
        // Row 1 needs its own test because its bits vanish in the shift by 8. The worm holds up
        // wood just as other wood does.
        g.canMove = g.bottoms != 0 && !(g.bottoms & kRow1) && !(below & m_Wood) && !(below & WormBits(m_Worm));
        return g.canMove;
    }

    void SetMove() {
        bool moved = false;
        for (int i = 0; i < m_GroupCount; ++i) {
            Group& g = m_Groups[i];
            if (!g.canMove) continue;
            // A free group moves into its own cells or into empty ones, so moving the groups in
            // turn cannot erase one already moved.
            m_Wood = (m_Wood & ~g.cells) | (g.cells >> 8);
            if (m_Options.ids) MoveIds(g.cells);
            g.cells >>= 8;
            g.bottoms >>= 8;
            moved = true;
        }
        // At 50 ms the check comes before this chain's next step at 60 ms, so a shape that exists
        // only in passing can still win.
        if (moved) Schedule(kBlockStepCheck, Event::WinCheck);
        // The next step is scheduled even when nothing moved; that call then ends the chain.
        Schedule(kBlockChain, Event::Chain);
    }

    void MoveIds(Wood cells) {
        CellIds& ids = *m_Options.ids;
        // Source and target cells overlap: a column at bits 8 and 16 moves to bits 0 and 8.
        // Reading from a copy and clearing the sources first leaves bit 16 at -1 and loses no id.
        // No moved cell is in row 1, so bit - 8 stays in range.
        const CellIds old = ids;
        for (Wood m = cells; m; m &= m - 1) ids[std::countr_zero(m)] = -1;
        for (Wood m = cells; m; m &= m - 1) {
            const int bit = std::countr_zero(m);
            ids[bit - 8] = old[bit];
        }
    }

    void AfterMove() {
        bool any = false;
        // The call stands before || any so that it is not skipped: SetMove relies on the canMove
        // flag of each group being fresh. The groups are not rebuilt, so one that lands on another
        // stays separate until the next Pass.
        for (int i = 0; i < m_GroupCount; ++i) any = LoadCanMove(m_Groups[i]) || any;
        if (any) SetMove();
    }

    void CheckFall() {
        // Once the worm is held, no later fall check follows in this command, even if the wood
        // beside it moves.
        if (TouchesGround()) return;
        for (Cell* c : {&m_Worm.head, &m_Worm.body, &m_Worm.tail}) --c->y;
        NoteOverlap();
        // The worm may have been holding wood up, so the groups are formed and tested again after
        // it drops.
        Pass();
        Schedule(kWormFall, Event::FallCheck);
    }

    bool TouchesGround() const { return IsHeld(m_Worm, Grounded(m_Wood)); }

    const Model& m_Model;
    const StepOptions& m_Options;
    StepResult& m_Result;
    Wood m_Wood;
    Worm m_Worm;
    // A checkerboard on 8 by 8 cells has 32 separate pieces, the most that 4-connected groups can
    // reach.
    std::array<Group, 32> m_Groups{};
    int m_GroupCount = 0;
    std::array<Due, 64> m_Queue{};
    int m_Queued = 0;
    int m_Seq = 0;
    int m_Now = 0;
};

// The codes are positions in kDirs, which UnpackWorm uses to turn them back into offsets; the two
// orders must stay the same.
int DirCode(Cell d) {
    if (d == Cell{1, 0}) return 0;
    if (d == Cell{-1, 0}) return 1;
    if (d == Cell{0, 1}) return 2;
    if (d == Cell{0, -1}) return 3;
    throw std::logic_error("worm segments are not neighbours");
}

constexpr std::array<Cell, 4> kDirs{Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}};

} // namespace

char ToChar(Command c) { return "UDLR"[static_cast<int>(c)]; }

std::optional<Command> CommandFromChar(char c) {
    switch (c) {
    case 'U': return Command::Up;
    case 'D': return Command::Down;
    case 'L': return Command::Left;
    case 'R': return Command::Right;
    default: return std::nullopt;
    }
}

Wood FullBoard(int width, int height) {
    Wood w = 0;
    for (int y = 1; y <= height; ++y)
        for (int x = 1; x <= width; ++x) w |= CellBit(x, y);
    return w;
}

CellIds BuildOrderIds(int width, int height) {
    CellIds ids;
    ids.fill(-1);
    for (int y = 1; y <= height; ++y)
        for (int x = 1; x <= width; ++x) ids[BitIndex(x, y)] = static_cast<int8_t>((y - 1) * width + (x - 1));
    return ids;
}

uint16_t PackWorm(const Worm& w) {
    // Five bits hold x + 16, five hold y and two each hold the directions to body and tail. Head
    // (3, 1), body (2, 1) and tail (1, 1) give 19 + 32 + 1024 + 4096 = 5171. The head's x may run
    // from -16 to 15, which leaves room beside the board.
    const int x = w.head.x + 16;
    if (x < 0 || x > 31 || w.head.y < 0 || w.head.y > 31) throw std::out_of_range("worm outside the packed range");
    return static_cast<uint16_t>(x | w.head.y << 5 | DirCode(w.body - w.head) << 10 | DirCode(w.tail - w.body) << 12);
}

Worm UnpackWorm(uint16_t p) {
    Worm w;
    w.head = {(p & 31) - 16, (p >> 5) & 31};
    w.body = w.head + kDirs[(p >> 10) & 3];
    w.tail = w.body + kDirs[(p >> 12) & 3];
    return w;
}

Model::Model(const Level& level) : m_Width(level.width), m_Height(level.height) {
    if (m_Width < 1 || m_Width > kMaxSide || m_Height < 1 || m_Height > kMaxSide)
        throw std::invalid_argument("board size outside 1..8");
    // A blueprint cell off the board does not throw; it marks the level as unwinnable, and
    // CanStillWin then refuses any wood.
    for (const Cell& c : level.blueprint) {
        if (c.x < 1 || c.x > m_Width || c.y < 1 || c.y > m_Height) m_Reachable = false;
        else m_Blueprint |= CellBit(c.x, c.y);
    }
    uint64_t need = 0;
    for (int y = kMaxSide; y >= 1; --y) {
        // The sum runs from the top row down, so m_Need[y - 1] holds for each column how many
        // blueprint cells lie in row y or above.
        need += kColumnCounts[(m_Blueprint >> (8 * (y - 1))) & 0xFF];
        m_Need[static_cast<size_t>(y - 1)] = need;
    }
}

bool Model::Begin(const State& s, Command c, Successor& r, Cell& target, bool& eats) const {
    // A straight worm told to go back over itself meets both conditions, and reversal is tested
    // first, so it swaps ends. A bent worm with head (2, 2), body (2, 1) and tail (1, 1) told to
    // go down is only refused. target and eats are set only past these two exits.
    const Cell h = s.worm.head, b = s.worm.body, t = s.worm.tail;
    bool reverse = false, refuse = false;
    switch (c) {
    case Command::Up:
        reverse = h.x == t.x && h.y < t.y;
        refuse = h.x == b.x && h.y < b.y;
        break;
    case Command::Down:
        reverse = h.x == t.x && t.y < h.y;
        refuse = h.x == b.x && b.y < h.y;
        break;
    case Command::Left:
        reverse = t.x < h.x && h.y == t.y;
        refuse = b.x < h.x && h.y == b.y;
        break;
    case Command::Right:
        reverse = h.x < t.x && h.y == t.y;
        refuse = h.x < b.x && h.y == b.y;
        break;
    }
    if (reverse) {
        r.state.worm = {t, b, h};
        r.outcome = Outcome::Reversed;
        return false;
    }
    if (refuse) {
        r.outcome = Outcome::Refused;
        return false;
    }
    target = h + Offset(c);
    eats = (CellBit(target.x, target.y) & s.wood) != 0;
    if (!eats && target.y <= 0) {
        r.outcome = Outcome::Blocked;
        return false;
    }
    r.outcome = Outcome::Stepped;
    return true;
}

StepResult Model::Apply(const State& s, Command c, const StepOptions& options) const {
    Successor begun{s};
    Cell target;
    bool eats = false;
    StepResult r;
    const bool steps = Begin(s, c, begun, target, eats);
    r.state = begun.state;
    r.outcome = begun.outcome;
    if (steps) Timeline(*this, s, options, r).Step(target, eats);
    return r;
}

Successor Model::Next(const State& s, Command c) const {
    Successor r{s};
    Cell target;
    bool eats = false;
    if (!Begin(s, c, r, target, eats)) return r;
    // Most steps move nothing but the worm: every group of wood still has the floor or the worm
    // beneath it, and the worm is held where it stands. The timeline would only find that
    // nothing moves, so the step's result is known at once.
    const Worm worm{target, s.worm.head, s.worm.body};
    const Wood wood = eats ? s.wood & ~CellBit(target.x, target.y) : s.wood;
    // A worm wholly outside the play area must be fetched, so it takes the full timeline.
    if (InPlayArea(worm.head) || InPlayArea(worm.body) || InPlayArea(worm.tail)) {
        const Wood grounded = Grounded(wood);
        // A segment at (2, 1) is bit 1, and shifted up it marks wood at (2, 2). Segments inside
        // wood are left out, since a cell above them has wood below it and is not a bottom.
        const Wood onWorm = wood & ((WormBits(worm) & ~wood) << 8);
        if (Fill(grounded | onWorm, wood) == wood && IsHeld(worm, grounded)) {
            r.state = {wood, worm};
            r.won = eats && IsWin(wood);
            return r;
        }
    }
    StepResult full;
    full.outcome = Outcome::Stepped;
    // The temporary options last until Step returns, which matters because Timeline keeps only a
    // reference to them.
    Timeline(*this, s, {}, full).Step(target, eats);
    return {full.state, full.outcome, full.won};
}

bool Model::CanStillWin(Wood wood) const {
    // Wood is eaten or falls but never changes column or rises, so the count at or above a row can
    // only shrink. False is therefore final, while true promises nothing.
    if (!m_Reachable) return false;
    // Counts per column from the top row down. A column's byte of have below its byte of need
    // borrows that byte's high bit away; counts are at most 8, so no borrow crosses columns.
    uint64_t have = 0;
    for (int y = kMaxSide; y >= 1; --y) {
        have += kColumnCounts[(wood >> (8 * (y - 1))) & 0xFF];
        // With a need of 3, a count of 2 gives 0x82 - 3 = 0x7F and loses the high bit, while a
        // count of 3 gives 0x80 and keeps it.
        if ((((have | kCountHigh) - m_Need[static_cast<size_t>(y - 1)]) & kCountHigh) != kCountHigh) return false;
    }
    return true;
}

std::string Draw(const State& s, int width, int height) {
    const Worm& w = s.worm;
    // The window widens and rises to take in a worm outside the board, but rows below 1 are not
    // drawn.
    int x0 = 1, x1 = width, y1 = height;
    for (const Cell& c : {w.head, w.body, w.tail}) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y1 = std::max(y1, c.y);
    }
    std::string out;
    for (int y = y1; y >= 1; --y) {
        for (int x = x0; x <= x1; ++x) {
            const bool wood = (CellBit(x, y) & s.wood) != 0;
            char ch = wood ? '#' : '.';
            const Cell c{x, y};
            const char seg = c == w.head ? 'H' : c == w.body ? 'B' : c == w.tail ? 'T' : 0;
            if (seg) ch = wood ? '*' : seg;
            out += ch;
        }
        out += '\n';
    }
    return out;
}

} // namespace sawdust::solver
