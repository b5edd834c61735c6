#pragma once

// What the wood asks of the level it belongs to: a cell was eaten or finished a fall, so the
// board may now match its blueprint.
class IWinCheck {
public:
    virtual ~IWinCheck() = default;
    virtual void CheckWin() = 0;
};
