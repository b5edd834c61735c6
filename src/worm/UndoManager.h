#pragma once
#include <cstddef>

#include "infra/MonoSingleton.h"

namespace sawdust::rules {
class Play;
}

// The undo history of the level being played, as the screens and tools read it. The history
// itself is the level's rules (rules::Play, kept by the worm): one compact state a command
// that can be undone, and what undos took back for redo.
class UndoManager : public MonoSingleton<UndoManager> {
public:
    // The entries as a list is asked: how many, and whether there are none.
    struct Entries {
        size_t size() const;
        bool empty() const { return size() == 0; }
    };
    Entries movementDatas;

    // Empties the history and what can be redone.
    void Clear();
    size_t RedoCount() const;
    void ClearRedo();

    // Bytes the entries take, and those of what can be redone.
    size_t HistoryBytes() const;
    size_t RedoBytes() const;
    // Every byte the history holds, room for growth included.
    size_t HeldBytes() const;

private:
    static sawdust::rules::Play* Model();
};
