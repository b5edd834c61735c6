#pragma once
// Level codes: a level's board size, blueprint and name as a short text that fits in an address
// (index.html?level=CODE) or a chat message, so players can pass on levels they made.
//
// The code is written in the 64 URL-safe characters A-Z a-z 0-9 - _, each holding six bits:
//   1 character   the format version (kLevelCodeVersion)
//   8 bits        width and height, four bits each
//   W x H bits    the blueprint, bottom row first, left to right (1: the cell stays)
//   5 bits        the name's length, then six bits a character of the name
//   zero bits up to the next whole character, then 3 characters of checksum over all before.
// An 8 x 8 level with the longest name takes 41 characters.
//
// A code carries no solution: the level it holds is proven again by the search every time it is
// read, and its Solution, SolutionLength and HintMask come from that proof.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "board/LevelData.h"
#include "solver/Solver.h"

namespace sawdust {

inline constexpr int kLevelCodeVersion = 1;
// Names in codes: letters A-Z and a-z, digits, space and '-', at most this many.
inline constexpr size_t kLevelNameMax = 24;
// The longest code a level can have (8 x 8, a name of kLevelNameMax characters).
inline constexpr size_t kLevelCodeMax = 41;
// A code is read only this far: anything longer is refused before any decoding.
inline constexpr size_t kLevelCodeReadMax = 256;

// What the source of a code is called in messages ("level code: ...").
inline constexpr const char* kLevelCodeSource = "level code";

bool IsLevelNameChar(char c);
// Empty when the name can go into a code; else what is wrong with it.
std::string CheckLevelName(std::string_view name);

struct LevelCodeWrite {
    std::string code;  // empty when the level cannot be written
    std::string error; // why not
};

// The code of a level: its size, its blueprint and its name (the other fields stay behind).
LevelCodeWrite EncodeLevel(const LevelData& data, std::string_view name);

// Reads a code through the level files' own loader (ParseLevel), without proving it: the level
// has hard false, Level 0, the code's size, blueprint and name, and no solution or hint mask.
// A refusal names the fault: "level code: ...".
LevelLoad ReadLevelCode(std::string_view code);

// The hint mask for a solution, as the pack's files carry it: one entry per wood cell in build
// order, false for each cell the solution eats (played on the rules model).
std::vector<bool> HintMaskFor(const LevelData& data, std::string_view solution);

// The search's record of a level.
solver::Level SolverLevel(const LevelData& data);

// What a search says about a level, in words for the player and for messages.
enum class Verdict : uint8_t {
    Solvable,    // a shortest solution was found
    Unsolvable,  // every command string was tried: none wins
    CannotStand, // no command string wins, and part of the blueprint would hang in the air
    TooDeep,     // the search reached its limits first
};

// Every 4-connected group of the blueprint has a cell on the floor. A blueprint that fails this
// may still be won (the worm can hold a hanging cell up at the moment of the win: the pack has
// such a level), so it is no proof: it names the reason once a search has said no.
bool BlueprintCanStand(const LevelData& data);
// What a search that found no solution means for this level: Unsolvable, or CannotStand when
// the blueprint could not stand either.
Verdict UnsolvableVerdict(const LevelData& data);

// Proves the level: on Solvable, fills Solution, SolutionLength and HintMask from a shortest
// solution. Runs the whole search on the calling thread.
Verdict ProveLevel(LevelConfig& level, const solver::SolveLimits& limits);

// The limits a level read from a code is proven within: well past the hardest shipped level.
solver::SolveLimits LevelCodeLimits();

// ReadLevelCode, then the proof: a code whose level cannot be won (or not proven within the
// limits) is refused as well, with a message that says so.
LevelLoad DecodeLevelCode(std::string_view code, const solver::SolveLimits& limits = LevelCodeLimits());

} // namespace sawdust
