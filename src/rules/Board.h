#pragma once
// The puzzle's board as plain values: wood as a 64-bit set over the 8 x 8 grid, the worm as
// three cells, and the geometric rules every other part of the model is built from (groups of
// wood, what stands on the floor, what holds the worm). No engine, no scene, no I/O.
#include <array>
#include <compare>
#include <cstdint>

namespace sawdust::rules {

inline constexpr int kMaxSide = 8;

struct Cell {
    int x = 0;
    int y = 0;
    auto operator<=>(const Cell&) const = default;
};
constexpr Cell operator+(Cell a, Cell b) { return {a.x + b.x, a.y + b.y}; }
constexpr Cell operator-(Cell a, Cell b) { return {a.x - b.x, a.y - b.y}; }

// MOVE_DIRECTION order: UP, DOWN, LEFT, RIGHT; then the undo button.
enum class Command : uint8_t { Up, Down, Left, Right, Undo };
inline constexpr std::array<Command, 4> kMoves{Command::Up, Command::Down, Command::Left, Command::Right};
constexpr Cell Offset(Command c) {
    switch (c) {
    case Command::Up: return {0, 1};
    case Command::Down: return {0, -1};
    case Command::Left: return {-1, 0};
    case Command::Right: return {1, 0};
    case Command::Undo: break;
    }
    return {};
}

// Wood as a bitset over the grid: cell (x, y) is bit (x - 1) + 8 (y - 1).
using Wood = uint64_t;
constexpr int BitIndex(int x, int y) { return (x - 1) + kMaxSide * (y - 1); }
constexpr bool OnGrid(int x, int y) { return x >= 1 && x <= kMaxSide && y >= 1 && y <= kMaxSide; }
constexpr Wood CellBit(int x, int y) { return OnGrid(x, y) ? Wood{1} << BitIndex(x, y) : 0; }
constexpr Wood CellBit(Cell c) { return CellBit(c.x, c.y); }
constexpr Cell CellOfBit(int bit) { return {bit % kMaxSide + 1, bit / kMaxSide + 1}; }
Wood FullBoard(int width, int height);

inline constexpr Wood kRow1 = 0xFF;
inline constexpr Wood kColumn1 = 0x0101010101010101ULL;
inline constexpr Wood kColumn8 = kColumn1 << 7;

// The worm's start: on the floor left of the wood, facing right.
struct Worm {
    Cell head{0, 1};
    Cell body{-1, 1};
    Cell tail{-2, 1};
    auto operator<=>(const Worm&) const = default;
};
inline constexpr Worm kStartWorm{};

// The way the head looks: x is -1 or +1, y is -1, 0 or +1 (looking up or down keeps x).
struct Facing {
    int x = 1;
    int y = 0;
    auto operator<=>(const Facing&) const = default;
};

// The columns the worm may stand in; once all three segments are outside them the hand
// carries it back.
inline constexpr int kPlayLeft = -3;
inline constexpr int kPlayRight = 8;
constexpr bool InPlayArea(Cell c) { return c.x >= kPlayLeft && c.x <= kPlayRight; }
constexpr bool WormInPlay(const Worm& w) { return InPlayArea(w.head) || InPlayArea(w.body) || InPlayArea(w.tail); }

constexpr Wood WormBits(const Worm& w) { return CellBit(w.head) | CellBit(w.body) | CellBit(w.tail); }

constexpr Wood Spread(Wood m) {
    return m | ((m << 1) & ~kColumn1) | ((m >> 1) & ~kColumn8) | (m << 8) | (m >> 8);
}

// The 4-connected wood reachable from seed.
constexpr Wood Fill(Wood seed, Wood wood) {
    Wood m = seed & wood;
    for (;;) {
        const Wood next = Spread(m) & wood;
        if (next == m) return m;
        m = next;
    }
}

// The wood whose group stands on the floor (reaches row 1).
constexpr Wood Grounded(Wood wood) { return Fill(wood & kRow1, wood); }

// The worm is held when a segment stands in row 1 or touches wood that stands on the floor.
constexpr bool IsHeld(const Worm& w, Wood grounded) {
    for (const Cell& c : {w.head, w.tail, w.body}) {
        if (c.y == 1) return true;
        if ((CellBit(c.x, c.y + 1) | CellBit(c.x, c.y - 1) | CellBit(c.x + 1, c.y) | CellBit(c.x - 1, c.y)) & grounded)
            return true;
    }
    return false;
}

// A group of wood falls one cell when it has bottom cells (those with no wood right below)
// and each is free: not in row 1, with neither wood nor the worm below it.
constexpr bool CanFall(Wood bottoms, Wood wood, Wood worm) {
    const Wood below = bottoms >> 8;
    return bottoms != 0 && !(bottoms & kRow1) && !(below & wood) && !(below & worm);
}

// Ground ahead blocks a step that does not eat: the floor is everything below row 1.
constexpr bool IsGround(Cell c) { return c.y <= 0; }

// How a move command starts, from the worm's cells alone.
enum class Start : uint8_t {
    Step,    // the head steps into the neighbouring cell
    Turn,    // toward the tail of a straight worm: head and tail swap
    Refused, // the body is ahead of the head: nothing happens
};
constexpr Start Classify(const Worm& w, Command c) {
    const Cell h = w.head, b = w.body, t = w.tail;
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
    case Command::Undo: return Start::Refused;
    }
    return reverse ? Start::Turn : refuse ? Start::Refused : Start::Step;
}

// The facing after a move command: looking up or down keeps the side the head looked to.
constexpr Facing Turned(Facing f, Command c) {
    switch (c) {
    case Command::Up: return {f.x, 1};
    case Command::Down: return {f.x, -1};
    case Command::Left: return {-1, 0};
    case Command::Right: return {1, 0};
    case Command::Undo: break;
    }
    return f;
}

// The level's fixed part: the board's size and the blueprint the wood must become.
class Level {
public:
    Level() = default;
    // blueprint: the cells of the blueprint; reachable is false when one lies off the board
    // (such a level can never be won).
    Level(int width, int height, Wood blueprint, bool reachable)
        : m_Width(width), m_Height(height), m_Blueprint(blueprint), m_Reachable(reachable) {}

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    Wood Blueprint() const { return m_Blueprint; }
    bool Reachable() const { return m_Reachable; }
    Wood StartWood() const { return FullBoard(m_Width, m_Height); }
    // The win rule: the wood present is exactly the blueprint.
    bool IsWin(Wood wood) const { return m_Reachable && wood == m_Blueprint; }

private:
    int m_Width = 1;
    int m_Height = 1;
    Wood m_Blueprint = 0;
    bool m_Reachable = true;
};

// Wood cell identities, by grid bit: the cell's index in build order (bottom row first, left to
// right), or -1 where no wood stands.
using CellIds = std::array<int8_t, kMaxSide * kMaxSide>;
CellIds BuildOrderIds(int width, int height);

} // namespace sawdust::rules
