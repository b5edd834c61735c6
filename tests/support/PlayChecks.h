#pragma once
// What must hold after every command of any play, whatever the commands: the worm in one piece
// and above the floor, every group of wood standing on the floor or the worm, and an undo giving
// back the board as it was before the command it takes back. Used by the soak test and the
// replay fuzz target.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/Grid.h"
#include "board/LevelData.h"
#include "platform/headless/Replay.h"
#include "worm/UndoManager.h"

namespace playcheck {

// The longest any one command may take to come to rest, in simulated seconds: a walk off the
// board and the fetch-back, or a fall from the top of the tallest board, take far less.
constexpr double kCommandSeconds = 10.0;

struct Board {
    std::array<GridPos, 3> worm{}; // head, body, tail
    std::vector<GridPos> cells;    // sorted by x then y
    bool operator==(const Board&) const = default;
};

inline Board Snapshot(const sawdust::GameReplay& game) { return {game.Worm(), game.Cells()}; }

inline std::string Str(GridPos p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

inline std::string Str(const Board& b) {
    std::string s = "worm " + Str(b.worm[0]) + Str(b.worm[1]) + Str(b.worm[2]) + " wood ";
    for (GridPos p : b.cells) s += Str(p);
    return s;
}

// The problem with a board at rest, or "" when there is none.
inline std::string CheckResting(const Board& b, const LevelData& level) {
    auto less = [](GridPos a, GridPos c) { return a.x != c.x ? a.x < c.x : a.y < c.y; };
    auto wood = [&](GridPos p) { return std::binary_search(b.cells.begin(), b.cells.end(), p, less); };
    auto touching = [](GridPos a, GridPos c) { return std::abs(a.x - c.x) + std::abs(a.y - c.y) == 1; };

    const auto& w = b.worm;
    if (!touching(w[0], w[1]) || !touching(w[1], w[2]) || w[0] == w[2]) return "the worm came apart";
    for (GridPos s : w) {
        if (s.y < 1) return "a worm segment is below the floor at " + Str(s);
        if (wood(s)) return "a worm segment shares " + Str(s) + " with wood";
    }
    for (size_t i = 0; i < b.cells.size(); ++i) {
        const GridPos p = b.cells[i];
        if (p.x < 1 || p.x > level.Width || p.y < 1 || p.y > level.Height) return "wood left the board at " + Str(p);
        if (i > 0 && b.cells[i - 1] == p) return "two wood cells share " + Str(p);
    }

    // Groups of 4-connected wood: each must stand on the floor or on the worm.
    std::vector<int> group(b.cells.size(), -1);
    auto indexOf = [&](GridPos p) {
        auto it = std::lower_bound(b.cells.begin(), b.cells.end(), p, less);
        return it != b.cells.end() && *it == p ? static_cast<int>(it - b.cells.begin()) : -1;
    };
    auto onWorm = [&](GridPos p) {
        const GridPos below{p.x, p.y - 1};
        return std::find(w.begin(), w.end(), below) != w.end();
    };
    int groups = 0;
    for (size_t start = 0; start < b.cells.size(); ++start) {
        if (group[start] >= 0) continue;
        const int id = groups++;
        bool held = false;
        std::vector<size_t> todo{start};
        group[start] = id;
        while (!todo.empty()) {
            const GridPos p = b.cells[todo.back()];
            todo.pop_back();
            if (p.y == 1 || onWorm(p)) held = true;
            for (GridPos n : {GridPos{p.x - 1, p.y}, GridPos{p.x + 1, p.y}, GridPos{p.x, p.y + 1}, GridPos{p.x, p.y - 1}}) {
                const int j = indexOf(n);
                if (j >= 0 && group[j] < 0) {
                    group[j] = id;
                    todo.push_back(static_cast<size_t>(j));
                }
            }
        }
        if (!held) return "wood hangs in the air at " + Str(b.cells[start]);
    }

    // Whether the worm is held is not checked: its fall check runs once, 0.1 s after a step, and
    // wood that held it then may still fall away, leaving it where it is until its next step.
    return "";
}

// Plays commands into a replay and checks each outcome. The undo history is followed alongside:
// each entry the game keeps stands for the board before the command that made it.
class Player {
public:
    Player(sawdust::GameReplay& game, const LevelData& level) : m_Game(game), m_Level(level) {}

    // One of U, D, L, R, Z; "" when all is well, else what went wrong. Commands after a win are
    // not sent: the game drops them.
    std::string Play(char command) {
        if (m_Game.Won()) return "";
        const Board before = Snapshot(m_Game);
        const size_t historyBefore = History();
        const double start = m_Game.SimSeconds();
        const std::string what = std::string("after ") + command + " from " + Str(before) + ": ";
        if (!m_Game.Apply(command)) return what + "the game never came to rest";
        if (m_Game.SimSeconds() - start > kCommandSeconds)
            return what + "took " + std::to_string(m_Game.SimSeconds() - start) + " s to come to rest";
        if (m_Game.Won()) return m_Game.WaitForResult() ? "" : what + "the win never reached the result screen";

        const Board after = Snapshot(m_Game);
        if (std::string problem = CheckResting(after, m_Level); !problem.empty()) return what + problem + ": " + Str(after);
        const size_t history = History();
        if (command == 'Z') {
            if (historyBefore == 0) return after == before ? "" : what + "an undo with no history changed the board";
            if (history + 1 != historyBefore) return what + "the undo took " + std::to_string(historyBefore - history) + " entries";
            const Board expected = m_Undo.back();
            m_Undo.pop_back();
            if (after != expected) return what + "the undo gave " + Str(after) + " instead of " + Str(expected);
            return "";
        }
        // A command adds at most its own entry; a fall drops the newest ones.
        if (history == historyBefore + 1) m_Undo.push_back(before);
        else if (history > historyBefore) return what + "one command added " + std::to_string(history - historyBefore) + " entries";
        else m_Undo.resize(std::min(m_Undo.size(), history));
        if (m_Undo.size() != history) return what + "the history holds entries no command made";
        return "";
    }

private:
    static size_t History() {
        return UndoManager::HasInstance() ? UndoManager::Instance()->movementDatas.size() : 0;
    }

    sawdust::GameReplay& m_Game;
    LevelData m_Level;
    std::vector<Board> m_Undo;
};

} // namespace playcheck
