#pragma once
// The puzzle rules as a search needs them: one command in, the resting state out. The rules
// themselves are the game's own model in src/rules/; this is the search's view of it (states
// without a facing, packed worms, a level record with its file's fields).
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/Board.h"
#include "rules/Play.h"

namespace sawdust::solver {

using rules::BitIndex;
using rules::BuildOrderIds;
using rules::Cell;
using rules::CellBit;
using rules::CellIds;
using rules::FullBoard;
using rules::kMaxSide;
using rules::kStartWorm;
using rules::OnGrid;
using rules::Wood;
using rules::Worm;

// The four moves, in MOVE_DIRECTION order: UP, DOWN, LEFT, RIGHT.
using Command = rules::Command;
inline constexpr std::array<Command, 4> kCommands = rules::kMoves;
char ToChar(Command c);
std::optional<Command> CommandFromChar(char c);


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

struct StepOptions {
    // Run events that fall due at the same moment in the reverse of their scheduling order: a
    // solution that still wins then does not hang on the order of coinciding events.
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
    // The same level searched from a resting position met in play (wood and worm), as the game
    // asks it for the next move. A worm carried back still goes to the level's own start.
    // Throws std::invalid_argument for wood off the board or a worm whose segments do not touch.
    Model(const Level& level, const State& start);

    State Start() const { return m_Start; }
    StepResult Apply(const State& s, Command c, const StepOptions& options = {}) const;
    // The same state, outcome and win as Apply; a step after which nothing falls skips the timeline.
    Successor Next(const State& s, Command c) const;

    // False once the wood can never be the blueprint again. Wood only falls straight down and is
    // only ever taken away, so each column must still hold, at or above every height, at least as
    // many cells as the blueprint has there. Exact for pruning: it never rejects a winnable board.
    bool CanStillWin(Wood wood) const;

    // The win rule: the wood present is exactly the blueprint.
    bool IsWin(Wood wood) const { return m_Rules.IsWin(wood); }
    Wood Blueprint() const { return m_Blueprint; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    const rules::Level& Rules() const { return m_Rules; }

private:
    int m_Width;
    int m_Height;
    State m_Start;
    Wood m_Blueprint = 0;
    rules::Level m_Rules;
    // Per row from the top, the blueprint's cells at or above it, one byte per column.
    std::array<uint64_t, kMaxSide> m_Need{};
    bool m_Reachable = true; // false when a blueprint cell lies outside the board
};

// Text pictures for tests and tools: top row first, '#' wood, 'H' 'B' 'T' worm, '.' empty.
std::string Draw(const State& s, int width, int height);

} // namespace sawdust::solver
