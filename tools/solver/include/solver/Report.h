#pragma once
// How hard a level is, measured on the whole graph of its resting states.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "solver/Model.h"

namespace sawdust::solver {

// A board that leaves more than this many resting states to explore is too open to measure
// (and far too open to ship).
inline constexpr size_t kDefaultExploreStates = 8'000'000;

struct Difficulty {
    bool measured = false; // false when the level cannot be won or the state limit was reached
    int length = 0;        // commands of a shortest solution
    size_t visited = 0;    // resting states a breadth-first search holds before its answer
    size_t deadEnds = 0;   // of those, the ones from which no command string wins any more
    int firstMoves = 0;    // commands that do something at the start
    int winningFirstMoves = 0; // of those, the ones after which the level can still be won
    size_t reachable = 0;  // resting states explored in all (the search's pruning applied)
    double measure = 0.0;  // the ordering measure, see Measure()
};

// Explores every resting state reachable from the start that the search would keep (a board
// that can still hold the blueprint; a win ends its line) and works out, for each, whether some
// command string still wins from it. deadEnds, when given, receives the dead ends counted.
Difficulty MeasureLevel(const Level& level, size_t maxStates = kDefaultExploreStates,
                        std::vector<State>* deadEnds = nullptr);

// The one number the lists are ordered by: the solution's length, stretched by the share of
// the searched states that are dead ends and by having a single way to begin, plus the size of
// the search on a log scale.
double Measure(const Difficulty& d);

// The order a list should be in, as positions into measures: rising by the measure, and in every
// run of five the fifth before the fourth, so that a peak is followed by a small step back. With
// keepFirst the first level stays first whatever its measure (normal level 0, the tutorial's).
std::vector<size_t> MeasureOrder(const std::vector<double>& measures, bool keepFirst);

} // namespace sawdust::solver
