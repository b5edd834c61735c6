/*
 * Adapts the shared rules to the solver: it checks a level, plays single commands on resting
 * states and packs worms for compact storage. The constructor prepares the blueprint, the rules
 * and the per-column counts that CanStillWin compares against. Apply replays a command in full
 * detail and Next returns only what a search needs; both are const and leave the model unchanged.
 */
#include "solver/Model.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <stdexcept>

namespace sawdust::solver {
namespace {

// One byte per column: bit x of a row's byte becomes the count 1 in column x's byte.
constexpr std::array<uint64_t, 256> kColumnCounts = [] {
    // Row byte 00000101 becomes 0x10001, a 1 in the bytes of columns 1 and 3. Adding up to eight
    // rows gives at most 8 per byte, so nothing carries into a neighbour.
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int x = 0; x < kMaxSide; ++x)
            if (b >> x & 1) t[static_cast<size_t>(b)] |= uint64_t{1} << (8 * x);
    return t;
}();
constexpr uint64_t kCountHigh = 0x8080808080808080ULL;

// The codes are indexes into kDirs, which UnpackWorm reads back, so both must keep one order.
int DirCode(Cell d) {
    if (d == Cell{1, 0}) return 0;
    if (d == Cell{-1, 0}) return 1;
    if (d == Cell{0, 1}) return 2;
    if (d == Cell{0, -1}) return 3;
    throw std::logic_error("worm segments are not neighbours");
}

constexpr std::array<Cell, 4> kDirs{Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}};

} // namespace

// Indexes the letters by the enum's numeric value, so they must follow the order of Command.
char ToChar(Command c) { return "UDLRZ"[static_cast<int>(c)]; }

std::optional<Command> CommandFromChar(char c) {
    switch (c) {
    case 'U': return Command::Up;
    case 'D': return Command::Down;
    case 'L': return Command::Left;
    case 'R': return Command::Right;
    // 'Z' ends here too, although ToChar can write it: only the four moves are read back.
    default: return std::nullopt;
    }
}

uint16_t PackWorm(const Worm& w) {
    // The offset of 16 lets x run from -16 to 15 in five unsigned bits, which leaves room for a
    // worm left of the board.
    const int x = w.head.x + 16;
    if (x < 0 || x > 31 || w.head.y < 0 || w.head.y > 31) throw std::out_of_range("worm outside the packed range");
    // Head (2,1), body (1,1), tail (0,1) packs as 18 + 32 + 1024 + 4096 = 5170.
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
    m_Start = {FullBoard(m_Width, m_Height), kStartWorm};
    for (const Cell& c : level.blueprint) {
        // A cell off the board is left out of the mask but remembered in m_Reachable, which makes
        // CanStillWin refuse any wood.
        if (c.x < 1 || c.x > m_Width || c.y < 1 || c.y > m_Height) m_Reachable = false;
        else m_Blueprint |= CellBit(c.x, c.y);
    }
    m_Rules = rules::Level(m_Width, m_Height, m_Blueprint, m_Reachable);
    uint64_t need = 0;
    for (int y = kMaxSide; y >= 1; --y) {
        // Runs from the top row down, so m_Need[y - 1] holds the cells in rows y and above.
        need += kColumnCounts[(m_Blueprint >> (8 * (y - 1))) & 0xFF];
        m_Need[static_cast<size_t>(y - 1)] = need;
    }
}

Model::Model(const Level& level, const State& start) : Model(level) {
    if (start.wood & ~FullBoard(m_Width, m_Height)) throw std::invalid_argument("wood outside the board");
    const Worm& w = start.worm;
    auto touching = [](Cell a, Cell b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) == 1; };
    // The last test catches a worm folded back on itself, whose neighbouring segments do touch.
    if (!touching(w.head, w.body) || !touching(w.body, w.tail) || w.head == w.tail)
        throw std::invalid_argument("worm segments that do not touch");
    // Packing serves only as the range test; its exception is turned into the type the constructor
    // promises.
    try {
        (void)PackWorm(w);
    } catch (const std::out_of_range&) {
        throw std::invalid_argument("worm outside the play area");
    }
    // Replaces only the model's own start; m_Rules stays as the delegated constructor built it.
    m_Start = start;
}

namespace {

Outcome OutcomeOf(rules::Reply r) {
    switch (r) {
    case rules::Reply::Stepped: return Outcome::Stepped;
    case rules::Reply::Turned: return Outcome::Reversed;
    case rules::Reply::Blocked: return Outcome::Blocked;
    default: return Outcome::Refused;
    }
}

} // namespace

StepResult Model::Apply(const State& s, Command c, const StepOptions& options) const {
    rules::Play play(m_Rules, {s.wood, s.worm, {}},
                     {.history = false, .ids = options.ids != nullptr, .reverseTies = options.reverseTies, .ties = true});
    if (options.ids) play.SetIds(*options.ids);
    StepResult r;
    r.outcome = OutcomeOf(play.Submit(c));
    // Must run before the results are read, since the command's falls and win are settled only at
    // rest.
    if (!play.AdvanceToRest()) throw std::logic_error("the rules never came to rest");
    r.state = {play.Current().wood, play.Current().worm};
    r.won = play.Won();
    r.fetched = play.Fetched();
    r.eatenBit = play.LastBite();
    r.maxGroups = play.MaxGroups();
    r.tie = play.Tie();
    r.overlap = play.WormEverInWood();
    // Hands the moved ids back, so a caller can pass the same table through a whole solution.
    if (options.ids) *options.ids = play.Ids();
    return r;
}

Successor Model::Next(const State& s, Command c) const {
    const rules::Settled r = rules::SettleMove(m_Rules, {s.wood, s.worm, {}}, c);
    return {{r.state.wood, r.state.worm}, OutcomeOf(r.reply), r.won};
}

bool Model::CanStillWin(Wood wood) const {
    if (!m_Reachable) return false;
    // Counts per column from the top row down. A column's byte of have below its byte of need
    // borrows that byte's high bit away; counts are at most 8, so no borrow crosses columns.
    uint64_t have = 0;
    for (int y = kMaxSide; y >= 1; --y) {
        // With 2 cells held and 3 needed, 0x82 - 3 = 0x7F loses the high bit and the board is
        // rejected; 3 against 3 leaves 0x80 and passes.
        have += kColumnCounts[(wood >> (8 * (y - 1))) & 0xFF];
        if ((((have | kCountHigh) - m_Need[static_cast<size_t>(y - 1)]) & kCountHigh) != kCountHigh) return false;
    }
    return true;
}

std::string Draw(const State& s, int width, int height) {
    const Worm& w = s.worm;
    // The picture starts as the board and widens left, right and up to take in a worm outside it;
    // the lowest row drawn stays 1.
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
            // A segment inside wood shows as '*', whichever segment it is, so an overlap stands
            // out.
            if (seg) ch = wood ? '*' : seg;
            out += ch;
        }
        out += '\n';
    }
    return out;
}

} // namespace sawdust::solver
