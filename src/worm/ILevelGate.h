#pragma once

// What the worm asks of the level it plays in: the gates the level keeps on input, and the
// flag that holds off re-creation while the worm is away from its start.
class ILevelGate {
public:
    virtual ~ILevelGate() = default;
    // The level is won: the worm refuses every move.
    virtual bool IsWon() const = 0;
    // The level's own move gate. The worm closes it at the start of each move; the level
    // opens it again once the worm's own flag is back.
    virtual bool CanMove() const = 0;
    virtual void SetCanMove(bool value) = 0;
    // True while the worm is being fetched back or respawned: no re-creation, no hint.
    virtual void SetCreating(bool value) = 0;
};
