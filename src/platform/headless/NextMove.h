#pragma once
namespace sawdust {
class GameReplay;
// Prints the play's closing line with the --next fields for the position at rest; 0, or 3
// (after the line) when the search reached its limits, 1 when no level is at rest.
int PrintNextMove(GameReplay& replay);
} // namespace sawdust
