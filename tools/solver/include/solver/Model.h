#pragma once
// An untimed model of the puzzle rules: one command in, the resting state out.
//
// The game runs its rules as tweens and delayed calls; this model replays the same timeline as
// discrete events (integer milliseconds, ties in scheduling order), so it reaches the state that
// the timed game rests in and sees every win check that the game makes on the way.
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sawdust::solver {

inline constexpr int kMaxSide = 8;

struct Cell {
    int x = 0;
    int y = 0;
    auto operator<=>(const Cell&) const = default;
};

// MOVE_DIRECTION order: UP, DOWN, LEFT, RIGHT.
enum class Command : uint8_t { Up, Down, Left, Right };
inline constexpr std::array<Command, 4> kCommands{Command::Up, Command::Down, Command::Left, Command::Right};
char ToChar(Command c);
std::optional<Command> CommandFromChar(char c);

// Wood as a bitset over the 8 x 8 grid: cell (x, y) is bit (x - 1) + 8 (y - 1).
using Wood = uint64_t;
constexpr int BitIndex(int x, int y) { return (x - 1) + kMaxSide * (y - 1); }
constexpr bool OnGrid(int x, int y) { return x >= 1 && x <= kMaxSide && y >= 1 && y <= kMaxSide; }
constexpr Wood CellBit(int x, int y) { return OnGrid(x, y) ? Wood{1} << BitIndex(x, y) : 0; }
Wood FullBoard(int width, int height);

struct Worm {
    Cell head{0, 1};
    Cell body{-1, 1};
    Cell tail{-2, 1};
    auto operator<=>(const Worm&) const = default;
};
inline constexpr Worm kStartWorm{};

// Resting worms fit in 14 bits: the head's cell and two unit steps.
uint16_t PackWorm(const Worm& w);
// A well-mixed hash of a resting state (wood and packed worm) for the search's hash tables.
inline uint64_t StateHash(Wood wood, uint16_t worm) {
    uint64_t h = (wood ^ (uint64_t{worm} << 48 | worm)) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ULL;
    return h ^ (h >> 29);
}
Worm UnpackWorm(uint16_t packed);

struct State {
    Wood wood = 0;
    Worm worm;
    auto operator<=>(const State&) const = default;
};

struct Level {
    bool hard = false;
    int index = 0;
    int width = 5;
    int height = 5;
    std::vector<Cell> blueprint;
    std::vector<bool> hintMask;
    std::string solution;
    int solutionLength = 0;
    std::string name;
};

enum class Outcome : uint8_t {
    Stepped,  // the worm moved one cell (and maybe ate, fell, left the board)
    Reversed, // head and tail swapped; counts as a command
    Refused,  // body ahead of the head: nothing happens
    Blocked,  // ground ahead ("Collide"): nothing happens
};

// Wood cell identities, by grid bit: the cell's index in build order, or -1.
using CellIds = std::array<int8_t, kMaxSide * kMaxSide>;
CellIds BuildOrderIds(int width, int height);

struct StepOptions {
    // Run events that fall due at the same moment in the reverse of their scheduling order.
    // The game's clock decides such coincidences by rounding, so replays try both.
    bool reverseTies = false;
    // When set, follows each wood cell as it falls (for the hint mask).
    CellIds* ids = nullptr;
};

struct StepResult {
    State state;
    Outcome outcome = Outcome::Refused;
    bool won = false;
    bool fetched = false; // the worm left the play area and was carried back to its start
    int eatenBit = -1;    // grid bit of the cell eaten by this step
    int maxGroups = 0;    // most wood groups formed by one grouping pass
    bool tie = false;     // a worm fall check or fetch fell due together with other work
    bool overlap = false; // the worm ended up inside wood at some point
};

// Where one command leads, without the replay's details: what the search needs.
struct Successor {
    State state;
    Outcome outcome = Outcome::Refused;
    bool won = false;
};

class Model {
public:
    explicit Model(const Level& level);

    State Start() const { return {FullBoard(m_Width, m_Height), kStartWorm}; }
    StepResult Apply(const State& s, Command c, const StepOptions& options = {}) const;
    // The same state, outcome and win as Apply; a step after which nothing falls skips the timeline.
    Successor Next(const State& s, Command c) const;

    // False once the wood can never be the blueprint again. Wood only falls straight down and is
    // only ever taken away, so each column must still hold, at or above every height, at least as
    // many cells as the blueprint has there. Exact for pruning: it never rejects a winnable board.
    bool CanStillWin(Wood wood) const;

    // The win rule: the wood present is exactly the blueprint.
    bool IsWin(Wood wood) const { return m_Reachable && wood == m_Blueprint; }
    Wood Blueprint() const { return m_Blueprint; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

private:
    // How a command starts: a reversal, a refusal or a block end it at once (result set), else
    // the head steps to target.
    bool Begin(const State& s, Command c, Successor& result, Cell& target, bool& eats) const;

    int m_Width;
    int m_Height;
    Wood m_Blueprint = 0;
    // Per row from the top, the blueprint's cells at or above it, one byte per column.
    std::array<uint64_t, kMaxSide> m_Need{};
    bool m_Reachable = true; // false when a blueprint cell lies outside the board
};

// Text pictures for tests and tools: top row first, '#' wood, 'H' 'B' 'T' worm, '.' empty.
std::string Draw(const State& s, int width, int height);

} // namespace sawdust::solver
