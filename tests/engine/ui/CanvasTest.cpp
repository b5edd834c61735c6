/*
 * Builds small canvases and checks two views of them that must agree: the draw list, ordered back
 * to front, and the raycast, which returns the frontmost target under a point. Tests change a
 * component and then query again, often without running a frame between, so both answers have to
 * reflect the current state. Positions are in canvas units and are mostly given from the parent's
 * bottom-left corner.
 */
#include "UiFixture.h"

namespace engine::test {
namespace {

class CanvasTest : public UiFixture {
protected:
    // The centre is measured from the parent's bottom-left corner: a child at {10, 10} in a
    // 200-unit box centred on {500, 500} has its centre at {410, 410}.
    Image* MakeImage(Node* parent, const std::string& name, Vec2 centre, Vec2 size, Color color = Color::White()) {
        Node* n = MakeBox(parent, name, centre, size);
        auto* img = n->AddComponent<Image>();
        img->color = color;
        return img;
    }
    // Builds the draw list anew on each call, so changes made since the last frame show. The
    // pointers lead into the world's list; use them before building it again.
    std::vector<const DrawItem*> Items(DrawSpace space) {
        std::vector<const DrawItem*> out;
        for (const DrawItem& it : world.BuildDrawList().items) {
            if (it.space == space) out.push_back(&it);
        }
        return out;
    }
};

TEST_F(CanvasTest, CanvasesInterleaveWithTheWorldBySortOrder) {
    Node* back = MakeCanvas("backdrop", -10);
    Node* front = MakeCanvas("hud", 5);
    MakeImage(front, "hud", {540, 960}, {100, 100}, Color::Rgb(0x00FF00));
    MakeImage(back, "paper", {540, 960}, {1080, 1920}, Color::Rgb(0x0000FF));
    Node* board = world.CreateNode("board");
    // The sprite's 100 does not compete with the canvases' orders: the canvas at 5 still draws
    // after it.
    board->AddComponent<SpriteRenderer>(SpriteLibrary::Get("wood"), 100);
    Frame();

    const DrawList& list = world.BuildDrawList();
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[0].color, Color::Rgb(0x0000FF)); // backdrop behind the board
    EXPECT_EQ(list.items[1].space, DrawSpace::World);
    EXPECT_EQ(list.items[2].color, Color::Rgb(0x00FF00));

    // Raycasts see the canvases front to back; the world is not a UI target.
    EXPECT_EQ(&Ui().Raycast({540, 960})->GetNode(), front->GetChild(0));
    // The hud box spans 490 to 590 across, so this point misses it and falls through to the paper.
    EXPECT_EQ(&Ui().Raycast({10, 10})->GetNode(), back->GetChild(0));
    front->GetComponent<Canvas>()->sortOrder = -20;
    EXPECT_EQ(&Ui().Raycast({540, 960})->GetNode(), back->GetChild(0));
}

TEST_F(CanvasTest, LaterSiblingsDrawOnTopAndCatchTheTapFirst) {
    Node* canvas = MakeCanvas("c");
    Image* under = MakeImage(canvas, "under", {500, 500}, {200, 200});
    Image* over = MakeImage(canvas, "over", {550, 550}, {200, 200});
    Image* child = MakeImage(&under->GetNode(), "child", {10, 10}, {20, 20}); // inside "under"
    Frame();
    // "under" spans 400 to 600 and "over" 450 to 650 on both axes, so 560 lies in both and 430
    // only in "under".
    EXPECT_EQ(Ui().Raycast({560, 560}), over);
    EXPECT_EQ(Ui().Raycast({430, 430}), under);
    over->GetNode().SetAsFirstSibling();
    EXPECT_EQ(Ui().Raycast({560, 560}), under);
    // A child of the lower panel still sits above its parent.
    EXPECT_EQ(Ui().Raycast({410, 410}), child);
    over->raycastTarget = false;
    under->GetNode().SetActive(false);
    // "over" no longer takes raycasts, and the inactive "under" takes its child out with it, so
    // nothing is left to hit.
    EXPECT_EQ(Ui().Raycast({560, 560}), nullptr);
}

TEST_F(CanvasTest, GroupsMultiplyAlphaAndGateInputAndInteraction) {
    Node* canvas = MakeCanvas("c");
    // Anchors from 0 to 1 with no extra size make the rect fill its parent.
    Node* screen = MakeRect(canvas, "screen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* outer = screen->AddComponent<CanvasGroup>();
    Node* panel = MakeRect(screen, "panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* inner = panel->AddComponent<CanvasGroup>();
    Image* img = MakeImage(panel, "img", {540, 960}, {300, 300}, Color{1, 1, 1, 0.8f});
    auto* button = img->GetNode().AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    outer->alpha = 0.5f;
    inner->alpha = 0.5f;
    Frame();

    auto items = Items(DrawSpace::Pixels);
    ASSERT_EQ(items.size(), 1u);
    // The image's own alpha times both groups: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(items[0]->color.a, 0.8f * 0.25f);
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(img->GetNode()), 0.25f);

    // Cuts the outer group off, which leaves 0.8 * 0.5 = 0.4.
    inner->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(Items(DrawSpace::Pixels)[0]->color.a, 0.8f * 0.5f);
    inner->ignoreParentGroups = false;

    // Not interactable: the tap lands but the button does nothing and looks disabled.
    outer->interactable = false;
    Tap({540, 960});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->IsInteractable());
    // Only red is compared, because the groups still multiply the alpha.
    EXPECT_EQ(Items(DrawSpace::Pixels)[0]->color.r, button->colors.disabledColor.r);
    outer->interactable = true;
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);

    // A hidden screen: no pixels and taps pass through to what lies below.
    Node* below = MakeCanvas("below", -1);
    Image* floor = MakeImage(below, "floor", {540, 960}, {1080, 1920});
    outer->alpha = 0.0f;
    outer->blocksRaycasts = false;
    // The one item left is the floor, recognised by its width of 1080; the image under the hidden
    // group is gone from the list.
    EXPECT_TRUE(Items(DrawSpace::Pixels).size() == 1u && Items(DrawSpace::Pixels)[0]->transform.a == 1080.0f);
    EXPECT_EQ(Ui().Raycast({540, 960}), floor);
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
}

// Hiding by alpha differs from deactivating: the node stays active, so its components keep getting
// Update.
TEST_F(CanvasTest, HiddenScreensKeepRunningTheirFrameWork) {
    struct Counter : Component {
        int frames = 0;
        void Update() override { ++frames; }
    };
    Node* canvas = MakeCanvas("c");
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    group->blocksRaycasts = false;
    auto* counter = canvas->AddComponent<Counter>();
    Frames(3);
    EXPECT_EQ(counter->frames, 3);
}

TEST_F(CanvasTest, ImagesDrawPlainSlicedAndAspectKeptInWindowPixels) {
    Ui().SetScreenSize(540, 960);
    Node* canvas = MakeCanvas("c", 0, 0.0f); // half a pixel per design unit
    const Sprite* panel = SpriteLibrary::Get("test_panel", {100, 100});
    Image* img = MakeImage(canvas, "img", {540, 960}, {400, 200});
    img->sprite = panel;
    img->type = Image::Type::Sliced;
    img->border[0] = img->border[2] = 20; // left, right
    img->border[1] = img->border[3] = 30; // bottom, top
    Frame();
    auto items = Items(DrawSpace::Pixels);
    ASSERT_EQ(items.size(), 1u);
    const DrawItem& s = *items[0];
    EXPECT_TRUE(s.sliced);
    EXPECT_FLOAT_EQ(s.transform.a, 200.0f); // 400 units at 0.5 px
    // The transform starts at the left edge: the centre at 540 units is pixel 270, less half the
    // 200-pixel width.
    EXPECT_FLOAT_EQ(s.transform.tx, 170.0f);
    // Slice borders are fractions, ordered left, bottom, right, top. The source is relative to the
    // 100-unit sprite (20 / 100), the target to the rect (20 / 400), so the border keeps its size
    // while the middle stretches.
    EXPECT_FLOAT_EQ(s.sliceSource[0], 0.2f);
    EXPECT_FLOAT_EQ(s.sliceSource[1], 0.3f);
    EXPECT_FLOAT_EQ(s.sliceTarget[0], 20.0f / 400.0f);
    EXPECT_FLOAT_EQ(s.sliceTarget[3], 30.0f / 200.0f);

    img->type = Image::Type::Simple;
    img->preserveAspect = true;
    const DrawItem& a = *Items(DrawSpace::Pixels)[0];
    EXPECT_FALSE(a.sliced);
    EXPECT_FLOAT_EQ(a.transform.a, 100.0f); // a square sprite in a 2:1 rect: 200 x 200 units
    EXPECT_FLOAT_EQ(a.transform.d, 100.0f);

    img->SetNativeSize();
    EXPECT_EQ(Rt(&img->GetNode())->Size(), (Vec2{100, 100}));
}

TEST_F(CanvasTest, MasksClipDrawingAndTapsAndDropWhatIsOutside) {
    Node* canvas = MakeCanvas("c");
    Node* view = MakeBox(canvas, "view", {540, 960}, {400, 400});
    view->AddComponent<RectMask2D>();
    Image* inside = MakeImage(view, "inside", {200, 200}, {100, 100});    // view centre
    // The view spans 760 to 1160 in height and this image 1130 to 1230. A tap at 1150 therefore
    // hits it, while one at 1190 is inside the image but cut off by the mask.
    Image* straddle = MakeImage(view, "straddle", {200, 420}, {100, 100}); // pokes out the top
    MakeImage(view, "outside", {200, 900}, {100, 100});
    Frame();
    auto items = Items(DrawSpace::Pixels);
    // "outside" starts at 1610, wholly above the view, so it is left out of the list and not just
    // clipped.
    ASSERT_EQ(items.size(), 2u);
    for (const DrawItem* it : items) {
        EXPECT_TRUE(it->clip);
        EXPECT_EQ(it->clipRect, (Rect{340, 760, 400, 400}));
    }
    EXPECT_EQ(Ui().Raycast({540, 960}), inside);
    EXPECT_EQ(Ui().Raycast({540, 1150}), straddle);
    EXPECT_EQ(Ui().Raycast({540, 1190}), nullptr); // the part of it outside the view
    EXPECT_EQ(Ui().Raycast({540, 1660}), nullptr);
}

} // namespace
} // namespace engine::test
