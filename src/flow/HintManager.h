#pragma once
#include <string>
#include <vector>

#include "board/LevelData.h"
#include "infra/MonoSingleton.h"

// One level's hint mask: entry i belongs to wood cell i in build order (bottom row first, left
// to right); true = the cell stays in the finished shape, false = it must be eaten.
struct HintData {
    std::vector<bool> isAvailable;
};

// The hint masks of both level lists and the tint that shows one on the board.
class HintManager : public MonoSingleton<HintManager> {
public:
    std::vector<HintData> hintDatas;     // one per level of GameManager::ListLevel, in order
    std::vector<HintData> hintHardDatas; // one per level of GameManager::ListLevelHard

    // Takes each level's mask from its level record (empty where the file has none).
    void LoadMasks(const std::vector<LevelConfig>& normal, const std::vector<LevelConfig>& hard);

    // The mask of the level being played, if it has one that fits its board; otherwise null,
    // and `why` (when given) says what is wrong with it.
    const std::vector<bool>* CurrentMask(std::string* why = nullptr) const;

    // Whether the level being played can be hinted. When it cannot, says why in one log line.
    bool CanHint() const;

    // Rebuilds the level first if a cell has been eaten, then tints every cell the mask says
    // must go. A level without a fitting mask is left as it is (logged); returns false then.
    bool SetUpHint();
};
