#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/Template.h"
#include "ui/AdOverlay.h"
#include "ui/DailyCalendar.h"
#include "ui/Registry.h"
#include "ui/ScreenTable.h"
#include "ui/UIManager.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> NamesOf(ScreenOwner owner) {
    std::vector<std::string> names;
    for (const ScreenRow& row : ScreenTable())
        if (row.owner == owner) names.emplace_back(row.name);
    return names;
}

// A template added to assets/screens without a row (or a row without its template) is a screen
// the game never makes, or one that fails at start-up.
TEST(ScreenTable, NamesEveryScreenTemplateOnceAndNoOther) {
    std::multiset<std::string> table;
    for (const ScreenRow& row : ScreenTable()) table.emplace(row.name);
    std::multiset<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(SAWDUST_ASSET_DIR) / "screens")) {
        if (entry.path().extension() != ".json") continue;
        const std::string stem = entry.path().stem().string();
        if (stem != UIManager::kRowTemplate && stem != pfb_Daily::kDayTemplate) files.insert(stem);
    }
    EXPECT_EQ(table, files);
    for (const std::string& name : table) EXPECT_EQ(table.count(name), 1u) << name;
}

// Each owner makes exactly its own rows, in the table's order, and every screen's type can be
// read from a template.
TEST(ScreenTable, OwnersAndRegistryFollowTheTable) {
    EXPECT_EQ(UIManager::ScreenNames(), NamesOf(ScreenOwner::UIManager));
    EXPECT_EQ(AdOverlays::ScreenNames(), NamesOf(ScreenOwner::AdOverlays));
    EXPECT_FALSE(UIManager::ScreenNames().empty());
    EXPECT_FALSE(AdOverlays::ScreenNames().empty());
    RegisterGameComponents();
    for (const ScreenRow& row : ScreenTable())
        EXPECT_TRUE(engine::ComponentRegistry::Global().Has(std::string(row.name))) << row.name;
}

} // namespace
