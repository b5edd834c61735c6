/*
 * Copies the hint masks out of the level lists, selects one from the game's current state and
 * tints the cells it marks false. LoadMasks has to run before a list level can be hinted, because
 * CurrentMask reads those copies by the stored level index, while an own level brings its mask
 * along. CanHint and SetUpHint both go through CurrentMask, so a mask of the wrong size never
 * reaches the board.
 */
#include "flow/HintManager.h"

#include <utility>

#include "board/Blocks.h"
#include "board/RawBlockManager.h"
#include "engine/Log.h"
#include "flow/Facade.h"
#include "flow/GameManager.h"
#include "progress/PlayerData.h"

namespace {

std::vector<HintData> MasksOf(const std::vector<LevelConfig>& levels) {
    std::vector<HintData> out;
    out.reserve(levels.size());
    for (const LevelConfig& level : levels) out.push_back(HintData{level.HintMask});
    return out;
}

} // namespace

void HintManager::LoadMasks(const std::vector<LevelConfig>& normal, const std::vector<LevelConfig>& hard) {
    hintDatas = MasksOf(normal);
    hintHardDatas = MasksOf(hard);
}

const std::vector<bool>* HintManager::CurrentMask(std::string* why) const {
    auto fail = [why](std::string message) -> const std::vector<bool>* {
        if (why) *why = std::move(message);
        return nullptr;
    };
    GameManager* game = GameManager::Instance();
    ::PlayerData* data = Facade::Data();
    if (!game || !data || !game->CurrentLevelConfig) return fail("Hint: no level is being played");

    // A level of the player's own carries its mask itself, from its proof.
    if (game->ownLevel) {
        const std::vector<bool>& own = game->ownLevel->HintMask;
        const LevelData& d = game->ownLevel->LevelData;
        if (own.size() != static_cast<size_t>(d.Width) * static_cast<size_t>(d.Height))
            return fail("Hint: this level of your own has no hint mask, so no hint is given");
        // Points into the game's ownLevel, so it must not be kept once that level is replaced or
        // reset.
        return &own;
    }
    const bool hard = game->hard;
    const int32_t index = hard ? data->CurrentHardLevel() : data->CurrentLevel();
    const std::vector<HintData>& masks = hard ? hintHardDatas : hintDatas;
    const LevelConfig& level = *game->CurrentLevelConfig;
    const std::string which = std::string(hard ? "hard" : "normal") + " level " + std::to_string(index) + " (" +
                              level.source + ")";
    // With 40 masks, index 39 passes and 40 is refused. An empty mask is caught here too, so it is
    // reported as missing and not as a wrong size.
    if (index < 0 || static_cast<size_t>(index) >= masks.size() || masks[static_cast<size_t>(index)].isAvailable.empty()) {
        return fail("Hint: " + which + " has no hint mask, so no hint is given");
    }
    const std::vector<bool>& mask = masks[static_cast<size_t>(index)].isAvailable;
    // A board 6 wide and 5 high needs exactly 30 entries.
    const size_t cells = static_cast<size_t>(level.LevelData.Width) * static_cast<size_t>(level.LevelData.Height);
    if (mask.size() != cells) {
        return fail("Hint: " + which + " has a hint mask of " + std::to_string(mask.size()) + " entries for " +
                    std::to_string(cells) + " cells, so no hint is given");
    }
    return &mask;
}

bool HintManager::CanHint() const {
    std::string why;
    if (CurrentMask(&why)) return true;
    engine::Log::Warning(why);
    return false;
}

bool HintManager::SetUpHint() {
    GameManager* game = GameManager::Instance();
    if (!game || !game->RawBlockManager || !CanHint()) return false;

    // The tint is only true of an untouched board: once something has been eaten, start over.
    for (const RawBlock* cell : game->RawBlockManager->ListRaw) {
        if (!cell->IsAvailable) {
            game->CreateLevel(game->hard);
            // CreateLevel may refill ListRaw, so the loop must not step on through it.
            break;
        }
    }
    // Fetched again because CreateLevel can wrap the level index back to 0, which selects another
    // mask.
    const std::vector<bool>* mask = CurrentMask();
    if (!mask) return false;
    const std::vector<RawBlock*>& cells = game->RawBlockManager->ListRaw;
    // A board cut short (the pool ran dry) is tinted as far as it goes.
    for (size_t i = 0; i < cells.size() && i < mask->size(); ++i) {
        if (!(*mask)[i]) cells[i]->IsHint();
    }
    return true;
}
