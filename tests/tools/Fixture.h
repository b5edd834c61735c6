#pragma once
// Small boards drawn as text for the solver's tests.
#include <ostream>
#include <string>
#include <vector>

#include "solver/Model.h"

namespace sawdust::solver {

// Failed comparisons print the board.
inline void PrintTo(const State& s, std::ostream* os) { *os << '\n' << Draw(s, kMaxSide, kMaxSide); }
inline void PrintTo(const Worm& w, std::ostream* os) { *os << '\n' << Draw({0, w}, 1, 1); }

} // namespace sawdust::solver

namespace sawdust::solver::test {

inline Level Board(int width, int height, std::vector<Cell> blueprint = {}) {
    Level l;
    l.width = width;
    l.height = height;
    l.blueprint = std::move(blueprint);
    return l;
}

// rows: top row first, the bottom row is row 1; the first column is x = left.
// '#' wood, 'H' 'B' 'T' the worm's head, body and tail, anything else empty.
inline State Picture(int left, const std::vector<std::string>& rows) {
    State s;
    const int height = static_cast<int>(rows.size());
    for (int r = 0; r < height; ++r) {
        for (int i = 0; i < static_cast<int>(rows[r].size()); ++i) {
            const Cell c{left + i, height - r};
            switch (rows[r][i]) {
            case '#': s.wood |= CellBit(c.x, c.y); break;
            case 'H': s.worm.head = c; break;
            case 'B': s.worm.body = c; break;
            case 'T': s.worm.tail = c; break;
            default: break;
            }
        }
    }
    return s;
}

} // namespace sawdust::solver::test
