#include "ui/AppFixture.h"

#include "engine/ui/RectTransform.h"
#include "progress/PlayerData.h"
#include "ui/Loading.h"

using namespace apptest;

namespace {

class LoadingTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        prefs.SetInt(PrefKey::FirstOpen, 1);
        Build(3, 1);
        Run(1.0);
        loading = app.ui->pfb_Loading;
        ASSERT_NE(loading, nullptr);
        ASSERT_EQ(static_cast<int>(loading->woods.size()), loading->planks->ChildCount());
    }
    static float Y(const Loading_Wood& wood) { return wood.rectTransform->anchoredPosition.y; }
    // A plank of its own stages, one second each, as an author sets them.
    Loading_Wood& Authored() {
        Loading_Wood& wood = *loading->woods[3];
        wood.thirdPosY = 100.0f;
        wood.firstPosY = 400.0f;
        wood.secondPosY = -200.0f;
        wood.duration_1 = wood.duration_2 = wood.duration_3 = 1.0f;
        return wood;
    }

    pfb_Loading* loading = nullptr;
};

TEST_F(LoadingTest, APlanksDropGoesThroughItsThreeStagesFromRestAndEndsWithTheScreenHidden) {
    Loading_Wood& wood = Authored();
    loading->ActiveNormalPopup(true);
    wood.Load();
    EXPECT_FLOAT_EQ(Y(wood), 100.0f);
    Run(1.0);
    EXPECT_NEAR(Y(wood), 400.0f, 15.0f);
    Run(1.0);
    EXPECT_NEAR(Y(wood), -200.0f, 15.0f);
    Run(0.9); // on the way back, the screen still up
    EXPECT_GT(Y(wood), -200.0f);
    EXPECT_LT(Y(wood), 100.0f);
    EXPECT_TRUE(loading->IsVisible());
    Run(0.15);
    EXPECT_FLOAT_EQ(Y(wood), 100.0f);
    EXPECT_FALSE(loading->IsVisible());
}

TEST_F(LoadingTest, APlanksDropCutShortStartsAgainFromRestAndHidesOnlyAtTheEndOfTheNewRun) {
    Loading_Wood& wood = Authored();
    loading->ActiveNormalPopup(true);
    wood.Load();
    Run(0.5); // half-way up to the first stage
    ASSERT_GT(Y(wood), 120.0f);
    wood.Load();
    EXPECT_FLOAT_EQ(Y(wood), 100.0f);
    Run(2.9); // the first run would have ended, and hidden the screen, 0.4 s ago
    EXPECT_TRUE(loading->IsVisible());
    Run(0.15);
    EXPECT_FALSE(loading->IsVisible());
    EXPECT_FLOAT_EQ(Y(wood), 100.0f);
}

TEST_F(LoadingTest, TheStagesRecordWhereThePlankIs) {
    Loading_Wood& wood = *loading->woods[0];
    float y = -123.0f;
    for (auto [record, field] : {std::pair{&Loading_Wood::A, &Loading_Wood::firstPosY},
                                 std::pair{&Loading_Wood::B, &Loading_Wood::secondPosY},
                                 std::pair{&Loading_Wood::C, &Loading_Wood::thirdPosY}}) {
        wood.rectTransform->anchoredPosition.y = y;
        (wood.*record)();
        y -= 1.0f;
    }
    EXPECT_FLOAT_EQ(wood.firstPosY, -123.0f);
    EXPECT_FLOAT_EQ(wood.secondPosY, -124.0f);
    EXPECT_FLOAT_EQ(wood.thirdPosY, -125.0f);
}

// The transition runs every plank's drop: the planks still overlap one another when the
// screens change behind them, and all rest in their places when the screen hides.
TEST_F(LoadingTest, TheTransitionDropsEveryPlankWithoutOpeningAGapAndEndsWithThemAtRest) {
    std::vector<float> rest;
    for (const Loading_Wood* wood : loading->woods) rest.push_back(wood->thirdPosY);
    for (int run = 0; run < 2; ++run) { // a second run restarts the first from its beginning
        loading->ActiveNormalPopup(true);
        loading->Load();
        Run(run == 0 ? 0.3 : 0.5);
    }
    EXPECT_TRUE(loading->IsVisible());
    bool anyAbove = false;
    for (size_t i = 0; i < loading->woods.size(); ++i) {
        const engine::RectTransform& rect = *loading->woods[i]->rectTransform;
        anyAbove = anyAbove || rect.anchoredPosition.y > rest[i] + 1.0f;
        EXPECT_NEAR(rect.anchoredPosition.x, 0.0f, 1.0f) << "plank " << i << " is not across";
        if (i + 1 < loading->woods.size()) {
            const engine::Rect here = rect.WorldRect();
            const engine::Rect below = loading->woods[i + 1]->rectTransform->WorldRect();
            EXPECT_GT(below.y + below.h, here.y) << "a gap under plank " << i;
        }
    }
    EXPECT_TRUE(anyAbove) << "the planks did not drop into place";
    Run(loading->Duration() - 0.5 + 0.1);
    EXPECT_FALSE(loading->IsVisible());
    for (size_t i = 0; i < loading->woods.size(); ++i) EXPECT_FLOAT_EQ(Y(*loading->woods[i]), rest[i]) << i;
}

} // namespace
