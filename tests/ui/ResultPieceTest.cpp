// The result screen fills its picture area with the finished piece and gives the camera back.
#include <string>

#include "board/RawBlockManager.h"
#include "engine/ui/RectTransform.h"
#include "ui/AppFixture.h"
#include "ui/Gameplay.h"
#include "ui/PlayRoom.h"
#include "ui/Result.h"
#include "ui/ResultPiece.h"

using namespace apptest;

namespace {

TEST_F(AppTest, TheResultFillsItsPictureWithTheFinishedPieceAndGivesTheViewBack) {
    struct Shape {
        int w, h;
    };
    for (const Shape shape : {Shape{390, 844}, Shape{1080, 1920}, Shape{844, 390}, Shape{1000, 1000}}) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        prefs.DeleteAll();
        prefs.SetInt(PrefKey::FirstOpen, 1);
        Relaunch();
        Build();
        engine::UiSystem::Of(*world).SetScreenSize(shape.w, shape.h);
        Run(2.0);
        StartLevel(app, false);
        Run(4.0);
        const engine::Camera playing = world->GetCamera();
        app.ui->pfb_Gameplay->OnRight(); // one step wins the small levels
        Run(5.0);
        const pfb_Result& result = *app.ui->pfb_Result;
        ASSERT_TRUE(result.IsVisible());
        ASSERT_NE(result.piece, nullptr);
        ASSERT_TRUE(result.piece->Active());
        const engine::Camera& camera = world->GetCamera();
        const float w = static_cast<float>(shape.w), h = static_cast<float>(shape.h);
        const engine::Rect picture = WindowRectAtRest(*result.pictureArea, h);
        const engine::Rect free{camera.freeArea.x * w, camera.freeArea.y * h, camera.freeArea.w * w, camera.freeArea.h * h};
        EXPECT_NEAR(free.x, picture.x, 1.0f);
        EXPECT_NEAR(free.y, picture.y, 1.0f);
        EXPECT_NEAR(free.w, picture.w, 1.0f);
        EXPECT_NEAR(free.h, picture.h, 1.0f);
        // The piece, cell (2, 1), with the worm that ate its way to it on cells 1, 0 and -1 of
        // row 1: four cells across with their margin fill the picture's width or height.
        const float scale = std::fmin(picture.w / camera.visibleSize.x, picture.h / camera.visibleSize.y);
        EXPECT_NEAR(scale * 4.0f * (1.0f + 2.0f * ResultPiece::kMargin), std::fmin(picture.w, picture.h * 4.0f), 1.0f);
        const engine::Vec3 wood = app.scene.game->RawBlockManager->GetNode().Position();
        const engine::Vec3 paper = app.scene.game->BluePrintManager->GetNode().Position();
        EXPECT_NEAR(camera.center.x, 0.5f * (wood.x + paper.x), 1e-3f);
        EXPECT_NEAR(camera.center.y, 0.5f * (wood.y + paper.y) + 0.5f, 1e-3f);

        app.ui->pfb_Result->OnNext();
        Run(1.0);
        EXPECT_FALSE(result.piece->Active());
        EXPECT_EQ(world->GetCamera().visibleSize, playing.visibleSize);
        EXPECT_TRUE(world->GetCamera().freeArea == playing.freeArea);
    }
}

} // namespace
