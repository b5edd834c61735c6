#include "ui/AppFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "flow/Facade.h"
#include "progress/PlayerData.h"
#include "ui/Home.h"
#include "ui/LevelList.h"
#include "ui/UIBehavior.h"

using namespace apptest;

namespace {

TEST_F(AppTest, StartUpMakesEachScreenOnceAndShowsHome) {
    Build();
    ASSERT_EQ(app.error, "");
    ASSERT_NE(app.ui, nullptr);
    EXPECT_EQ(app.ui->listPopup.size(), 8u);
    for (const char* name : {"Facade", "PlayerData", "UIManager"}) {
        int count = 0;
        for (engine::Node* root : world->Roots()) count += root->Name() == name ? 1 : 0;
        EXPECT_EQ(count, 1) << name;
    }
    for (UIBehavior* screen : app.ui->listPopup) {
        const bool home = screen == reinterpret_cast<UIBehavior*>(app.ui->pfb_Home);
        if (screen->GetNode().Name() == "pfb_TutorialPanel") continue;
        EXPECT_EQ(screen->IsVisible(), home) << screen->GetNode().Name();
    }
    Run(1.5);
    MenuZone* list = app.ui->pfb_Home->MenuZone;
    EXPECT_EQ(list->Num(), 15);
    EXPECT_GT(list->numItems(), 0);
    int shown = 0;
    for (Menu_HorItem* row : list->ListUIItems) shown += row->GetNode().ActiveInHierarchy() ? 1 : 0;
    EXPECT_EQ(shown, list->numItems());
}

} // namespace
