#pragma once

// What the wood asks of the rules that move it: whether a group's step is still due, and a
// grouping pass over the board as it stands (after a change made to it by hand).
class IBoardRules {
public:
    virtual ~IBoardRules() = default;
    virtual bool GroupsInFlight() const = 0;
    virtual void Regroup() = 0;
};
