// Home opens where the player is: the current level's cells stand whole in the list's view
// and that level's cell is framed, at start and on the way back from a level.
#include <string>

#include "engine/ui/ScrollRect.h"
#include "progress/PlayerData.h"
#include "ui/AppFixture.h"
#include "ui/Gameplay.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/PlayRoom.h"

using namespace apptest;

namespace {

class HomeOpens : public AppTest {
protected:
    const Menu_Item* Cell(int32_t level) {
        for (const Menu_HorItem* row : app.ui->pfb_Home->MenuZone->ListUIItems) {
            if (!row->GetNode().ActiveInHierarchy()) continue;
            for (const Menu_Item* cell : {row->Menu_Item01, row->Menu_Item02}) {
                if (cell->GetNode().ActiveInHierarchy() && cell->LevelData.Level == level) return cell;
            }
        }
        return nullptr;
    }
    // The level's cell is bound, wholly inside the list's view, and the only one framed.
    void ExpectAt(int32_t level) {
        const Menu_Item* cell = Cell(level);
        ASSERT_NE(cell, nullptr) << "level " << level << " is not on the list shown";
        const MenuZone& zone = *app.ui->pfb_Home->MenuZone;
        const engine::ScrollRect& scroll = *zone.scrollView;
        const auto* viewRect = scroll.viewport ? scroll.viewport : scroll.GetComponent<engine::RectTransform>();
        const float h = engine::UiSystem::Of(*world).ScreenSize().y;
        const engine::Rect view = WindowRectAtRest(*viewRect, h);
        const engine::Rect box = WindowRectAtRest(*cell->GetComponent<engine::RectTransform>(), h);
        EXPECT_GE(box.y, view.y - 0.5f) << "level " << level;
        EXPECT_LE(box.y + box.h, view.y + view.h + 0.5f) << "level " << level;
        for (const Menu_HorItem* row : zone.ListUIItems) {
            for (const Menu_Item* other : {row->Menu_Item01, row->Menu_Item02}) {
                if (!other->GetNode().ActiveInHierarchy()) continue;
                EXPECT_EQ(other->CurrentObj->ActiveInHierarchy(), other == cell) << "level " << other->LevelData.Level;
            }
        }
    }
};

TEST_F(HomeOpens, TheCurrentLevelsRowIsWholeInViewAndItsCellFramed) {
    struct Shape {
        int w, h;
    };
    for (const Shape shape : {Shape{390, 844}, Shape{1080, 1920}, Shape{844, 390}, Shape{1280, 720}, Shape{1000, 1000}}) {
        for (const int32_t level : {0, 1, 13, 28, 29}) {
            SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + " level " + std::to_string(level));
            prefs.DeleteAll();
            prefs.SetInt(PrefKey::FirstOpen, 1);
            prefs.SetInt(PrefKey::CurrentLevel, level);
            Relaunch();
            Build();
            engine::UiSystem::Of(*world).SetScreenSize(shape.w, shape.h);
            Run(2.0);
            ExpectAt(level);
        }
    }
}

// Played on with Next far down the list, the way home opens at the level reached, not where
// the list was left.
TEST_F(HomeOpens, TheWayHomeFromALevelFarDownTheListOpensThere) {
    prefs.SetInt(PrefKey::FirstOpen, 1);
    prefs.SetInt(PrefKey::CurrentLevel, 2);
    Build();
    Run(2.0);
    ExpectAt(2);
    StartLevel(app, false);
    Run(4.0);
    app.scene.playerData->SetCurrentLevel(25); // as a run of Next would leave it
    app.ui->pfb_Gameplay->OnHome();
    Run(3.0);
    ExpectAt(25);
}

} // namespace
