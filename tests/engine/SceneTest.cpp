/*
 * Exercises the engine's node tree, component lifecycle, point queries, draw list and after-frame
 * work by driving a World by hand and comparing the outcome with literal expectations. Lifecycle
 * tests attach probe components that append tagged callback names to the fixture's list through a
 * global pointer, so the order of calls is compared as a list of strings. Calls made by
 * AddComponent, SetActive or Destroy land in that list at once, while Start and Update need a
 * Tick. Several tests therefore run a warm-up tick and clear the list before the frame they
 * measure. The drawing tests build a draw list without ticking and check its order, transforms or
 * digest.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/World.h"

using namespace engine;

namespace {

// Borrowed pointer to the running fixture's list; null outside a SceneTest body, and callbacks
// arriving then are dropped.
std::vector<std::string>* g_Calls = nullptr;

// Overrides the lifecycle hooks only to record them as "tag.Hook", for example "a.Awake"; distinct
// tags keep several probes apart in one list.
class Probe : public Component {
public:
    explicit Probe(std::string tag = "p") : m_Tag(std::move(tag)) {}

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) {
        if (g_Calls) g_Calls->push_back(m_Tag + "." + what);
    }
    std::string m_Tag;
};

// SetUp runs after the world is built and TearDown before it is destroyed, so callbacks caused by
// the world's own destruction find a null pointer and are not written to the list.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { g_Calls = &calls; }
    void TearDown() override { g_Calls = nullptr; }
    std::vector<std::string> calls;
    World world;
};

// Awake and OnEnable must run inside AddComponent, before any frame. Start waits for the first
// Tick and comes just before that frame's Update, so two ticks give one Start and two Updates.
TEST_F(SceneTest, LifecycleOrderOnAnActiveNode) {
    Node* n = world.CreateNode("n");
    n->AddComponent<Probe>("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    world.Tick(0.016f);
    world.Tick(0.016f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}));
}

// Adding a component to an inactive node must call nothing, even across a tick. The first
// activation then runs the deferred Awake and OnEnable immediately, without waiting for a frame.
TEST_F(SceneTest, InactiveNodeDefersAwakeAndStartUntilFirstActive) {
    Node* n = world.CreateNode("n");
    n->SetActive(false);
    n->AddComponent<Probe>("a");
    world.Tick(0.016f);
    EXPECT_TRUE(calls.empty());
    n->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    world.Tick(0.016f);
    n->SetActive(false);
    n->SetActive(true);
    world.Tick(0.016f);
    // Start runs once; a second activation only toggles enable/disable.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.OnDisable",
                                               "a.OnEnable", "a.Update"}));
}

// The component is disabled before its first frame, so Start is still owed. Enabling it makes the
// next tick pay that debt first, then update in the same frame.
TEST_F(SceneTest, DisabledComponentGetsNoUpdateAndStartWaitsForEnable) {
    Node* n = world.CreateNode("n");
    auto* p = n->AddComponent<Probe>("a");
    p->SetEnabled(false);
    world.Tick(0.016f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    p->SetEnabled(true);
    world.Tick(0.016f);
    EXPECT_EQ(calls.back(), "a.Update");
    EXPECT_EQ(calls[calls.size() - 2], "a.Start");
}

// Destroying the parent takes the child and its component along. Both handles must test false
// before any tick, although the memory is only reclaimed by the next one.
TEST_F(SceneTest, DestroyedObjectsTestAbsentAtOnceAndAfterTheSweep) {
    Node* parent = world.CreateNode("parent");
    Node* child = world.CreateNode("child", parent);
    Ref<Probe> probe = child->AddComponent<Probe>("a");
    Ref<Node> childRef = child;
    world.Destroy(parent);
    EXPECT_FALSE(probe);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(calls.back(), "a.OnDestroy");
    world.Tick(0.016f); // memory is reclaimed here; the handles stay safe
    EXPECT_FALSE(probe);
    EXPECT_EQ(probe.Get(), nullptr);
    EXPECT_TRUE(world.Roots().empty());
}

TEST_F(SceneTest, ActiveStateFollowsEveryAncestorThroughChangesAndReparenting) {
    Node* a = world.CreateNode("a");
    Node* b = world.CreateNode("b", a);
    Node* c = world.CreateNode("c", b);
    Node* off = world.CreateNode("off");
    off->SetActive(false);
    c->AddComponent<Probe>("c");
    struct Step {
        std::function<void()> change;
        bool cActive;
    };
    // The steps run in order on the same tree, each starting from the state the last one left. By
    // the seventh, c already hangs directly under off, so moving b there changes nothing for c and
    // switching off deactivates it; the last step makes c a root, where only its own flag counts.
    const Step steps[] = {
        {[&] { a->SetActive(false); }, false},
        {[&] { c->SetActive(false); }, false},
        {[&] { a->SetActive(true); }, false}, // c's own flag still holds it
        {[&] { c->SetActive(true); }, true},
        {[&] { c->SetParent(off); }, false},
        {[&] { off->SetActive(true); }, true},
        {[&] { b->SetParent(off); off->SetActive(false); }, false},
        {[&] { c->SetParent(nullptr); }, true},
    };
    int i = 0;
    for (const Step& step : steps) {
        step.change();
        // Drops the enable and disable calls made by the change itself, leaving only what the tick
        // does. The fourth step still records c.Start before c.Update, since no earlier tick found
        // c active, which is why only the last entry is compared.
        calls.clear();
        world.Tick(0.016f);
        EXPECT_EQ(c->ActiveInHierarchy(), step.cActive) << "step " << i;
        EXPECT_EQ(!calls.empty() && calls.back() == "c.Update", step.cActive) << "step " << i;
        ++i;
    }
}

// A type without per-frame work leaves the update pass; one derived from it that has some
// stays, and the order of the rest is kept.
class Quiet : public Component {};
class Loud : public Quiet {
protected:
    void Update() override {
        if (g_Calls) g_Calls->push_back("loud");
    }
};

// The first tick runs with only q1 and a present, and the others join afterwards, so the order has
// to survive components being added after the pass has already run once. The second tick uses up
// b's Start, leaving pure updates in the third.
TEST_F(SceneTest, OnlyComponentsWithPerFrameWorkAreUpdatedInCreationOrder) {
    world.CreateNode("q1")->AddComponent<Quiet>();
    world.CreateNode("a")->AddComponent<Probe>("a");
    world.Tick(0.016f);
    world.CreateNode("q2")->AddComponent<Quiet>();
    world.CreateNode("l")->AddComponent<Loud>();
    world.CreateNode("b")->AddComponent<Probe>("b");
    world.Tick(0.016f);
    calls.clear();
    world.Tick(0.016f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Update", "loud", "b.Update"}));
}

// Keeping the world transform means solving for new local values: b's offset from a is (-1, -2),
// which turned back by 90 degrees and halved gives a local position of (-1, 0.5), with local scale
// 0.5. Detaching must undo this without drift beyond the tolerance.
TEST_F(SceneTest, ReparentingKeepsWorldTransform) {
    Node* a = world.CreateNode("a");
    a->SetPosition({2, 3, 0});
    a->SetLocalScale({2, 2, 1});
    a->SetLocalRotation(90);
    Node* b = world.CreateNode("b");
    b->SetPosition({1, 1, 0});
    b->SetParent(a, true);
    EXPECT_NEAR(b->Position().x, 1.0f, 1e-5);
    EXPECT_NEAR(b->Position().y, 1.0f, 1e-5);
    EXPECT_NEAR(b->LossyScale().x, 1.0f, 1e-5);
    b->SetParent(nullptr, true);
    EXPECT_NEAR(b->Position().x, 1.0f, 1e-5);
    EXPECT_NEAR(b->Rotation(), 0.0f, 1e-4);
    EXPECT_EQ(world.FindNode("a"), a);
}

// The two colliders cover the same point on different layers, so only the mask decides which one
// answers. The cell's box spans 0.05 to 0.95, which leaves the neighbouring centre at 1.5 outside.
TEST_F(SceneTest, OverlapPointHonoursLayersActivityAndTransform) {
    const int wood = Layers::NameToLayer("TestWood");
    const int ground = Layers::NameToLayer("TestGround");
    Node* cell = world.CreateNode("cell");
    cell->SetLayer(wood);
    cell->SetPosition({0.5f, 0.5f, 0});
    auto* cellCollider = cell->AddComponent<Collider2D>(Vec2{0.9f, 0.9f});
    Node* floor = world.CreateNode("floor");
    floor->SetLayer(ground);
    floor->SetPosition({0.5f, 0.5f, 0});
    auto* floorCollider = floor->AddComponent<Collider2D>(Vec2{1, 1});

    struct Case { Vec2 point; uint32_t mask; Collider2D* expected; };
    const uint32_t woodMask = 1u << wood, groundMask = 1u << ground;
    for (const Case& c : std::vector<Case>{
             {{0.5f, 0.5f}, woodMask, cellCollider},
             {{0.5f, 0.5f}, groundMask, floorCollider},
             {{0.5f, 0.5f}, woodMask | groundMask, cellCollider}, // first created wins
             {{1.5f, 0.5f}, woodMask, nullptr},                   // neighbouring cell centre
             {{0.5f, 0.5f}, 0u, nullptr},
         }) {
        EXPECT_EQ(world.OverlapPoint(c.point, c.mask), c.expected) << c.point.x << "," << c.point.y;
    }
    // No tick runs between these changes and the queries, so activity, movement and destruction
    // must take effect at once.
    cell->SetActive(false);
    EXPECT_EQ(world.OverlapPoint({0.5f, 0.5f}, woodMask), nullptr);
    cell->SetActive(true);
    cell->SetPosition({3.5f, 0.5f, 0}); // colliders follow their node
    EXPECT_EQ(world.OverlapPoint({3.5f, 0.5f}, woodMask), cellCollider);
    world.Destroy(cellCollider);
    EXPECT_EQ(world.OverlapPoint({3.5f, 0.5f}, woodMask), nullptr);
}

TEST(DrawListTest, SortingMovesEveryItemToItsPlaceAndKeepsTiesInSubmissionOrder) {
    // Layers, spaces and orders scrambled so that the permutation has long and short cycles;
    // each item's text names it, so a lost or doubled item shows.
    DrawList list;
    const int layers[] = {2, 0, 1, 0, 2, 1, 0, 0, 1, 2, 0, 1};
    for (int round = 0; round < 2; ++round) { // the second sort reuses the first's room
        list.Clear();
        for (uint32_t i = 0; i < 48; ++i) {
            DrawItem& item = list.items.emplace_back();
            // Layer, space and order all repeat with period 12, so items 0, 12, 24 and 36 tie on
            // all three. That makes twelve groups of four in which only the sequence fixes the
            // order.
            item.layer = layers[i % 12];
            item.space = static_cast<DrawSpace>((i * 7) % 3);
            item.sortingOrder = static_cast<int>((i * 5) % 4);
            item.sequence = i + 1;
            item.text = "item number " + std::to_string(i) + " of the list"; // beyond short strings
        }
        list.SortForDrawing();
        ASSERT_EQ(list.items.size(), 48u);
        std::vector<bool> seen(48, false);
        for (size_t i = 0; i < list.items.size(); ++i) {
            const DrawItem& item = list.items[i];
            // Sequences start at 1, so this recovers the index the item was submitted with.
            // Matching it with the text shows that an item's fields moved together, and the bound
            // check protects the lookup in seen.
            const uint32_t n = item.sequence - 1;
            ASSERT_LT(n, 48u);
            EXPECT_FALSE(seen[n]);
            seen[n] = true;
            EXPECT_EQ(item.text, "item number " + std::to_string(n) + " of the list");
            if (i == 0) continue;
            const DrawItem& prev = list.items[i - 1];
            const auto key = [](const DrawItem& d) {
                return std::make_tuple(d.layer, static_cast<int>(d.space), d.sortingOrder, d.sequence);
            };
            // Strictly less, because the sequence makes keys unique; an equal pair would mean a
            // duplicated item.
            EXPECT_LT(key(prev), key(item)) << "at " << i;
        }
    }
}

TEST_F(SceneTest, DrawListSortsByOrderAndSkipsHiddenThings) {
    const Sprite* s = SpriteLibrary::Get("test_sprite");
    // Asking for the same name twice must return the same pointer.
    EXPECT_EQ(SpriteLibrary::Get("test_sprite"), s);
    Node* back = world.CreateNode("back");
    back->AddComponent<SpriteRenderer>(s, 5);
    Node* front = world.CreateNode("front");
    front->SetPosition({2, 0, 0});
    front->SetLocalRotation(90);
    auto* fr = front->AddComponent<SpriteRenderer>(s, 10);
    Node* hidden = world.CreateNode("hidden");
    hidden->AddComponent<SpriteRenderer>(s, 0);
    hidden->SetActive(false);
    Node* clear = world.CreateNode("clear");
    clear->AddComponent<SpriteRenderer>(s, 0)->color = Color::Clear();
    Node* under = world.CreateNode("under");
    under->AddComponent<SpriteRenderer>(s, -1);

    const DrawList& list = world.BuildDrawList();
    // Five renderers exist, but the inactive node and the fully transparent sprite must leave no
    // item. The one created last has order -1 and must come first.
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[0].sortingOrder, -1);
    EXPECT_EQ(list.items[1].sortingOrder, 5);
    EXPECT_EQ(list.items[2].sortingOrder, 10);
    // The unit square's centre lands on the node; rotation turns its x axis to +y.
    const Vec2 centre = list.items[2].transform.Apply({0.5f, 0.5f});
    EXPECT_NEAR(centre.x, 2.0f, 1e-5);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5);
    // ApplyVector leaves the translation out: the unit x axis becomes (0, 1), whereas Apply would
    // carry the point (1, 0) to (2.5, 0.5).
    const Vec2 axis = list.items[2].transform.ApplyVector({1, 0});
    EXPECT_NEAR(axis.x, 0.0f, 1e-5);
    EXPECT_NEAR(axis.y, 1.0f, 1e-5);
    (void)fr;
}

TEST_F(SceneTest, DrawListDigestFollowsWhatIsDrawnOnly) {
    const Sprite* s = SpriteLibrary::Get("test_sprite");
    Node* a = world.CreateNode("a");
    auto* sprite = a->AddComponent<SpriteRenderer>(s, 1);
    Node* b = world.CreateNode("b");
    auto* text = b->AddComponent<TextRenderer>();
    text->text = "12";
    auto* line = world.CreateNode("line")->AddComponent<LineRenderer>();
    line->points = {{0, 0, 0}, {1, 1, 0}};
    const uint64_t first = world.BuildDrawList().Digest();
    EXPECT_EQ(world.BuildDrawList().Digest(), first); // the same scene, the same picture

    // Each undo must restore the exact starting value, because the digest is compared for equality
    // with the first one and the next case builds on the restored scene.
    const struct {
        const char* change;
        std::function<void()> apply, undo;
    } cases[] = {
        {"moved", [&] { a->SetPosition({0.25f, 0, 0}); }, [&] { a->SetPosition({0, 0, 0}); }},
        {"tinted", [&] { sprite->color.a = 0.5f; }, [&] { sprite->color.a = 1.0f; }},
        {"other picture", [&] { sprite->sprite = SpriteLibrary::Get("test_other"); }, [&] { sprite->sprite = s; }},
        {"reordered", [&] { sprite->sortingOrder = 7; }, [&] { sprite->sortingOrder = 1; }},
        {"text", [&] { text->text = "13"; }, [&] { text->text = "12"; }},
        {"line point", [&] { line->points[1].y = 2.0f; }, [&] { line->points[1].y = 1.0f; }},
        {"hidden", [&] { b->SetActive(false); }, [&] { b->SetActive(true); }},
        {"camera", [&] { world.GetCamera().center.x = 1.0f; }, [&] { world.GetCamera().center.x = 0.0f; }},
    };
    for (const auto& c : cases) {
        c.apply();
        EXPECT_NE(world.BuildDrawList().Digest(), first) << c.change;
        c.undo();
        // Returning to the first digest shows that it depends on the current picture alone, not on
        // how many lists were built or what changed in between.
        EXPECT_EQ(world.BuildDrawList().Digest(), first) << c.change;
    }
}

} // namespace

namespace {

// Work handed to AfterFrame runs once, after the frame's updates and its sweep, and may run
// frames of its own; a later hand-over replaces work not yet run.
TEST_F(SceneTest, AfterFrameWorkRunsOnceWhenTheFrameHasEndedAndMayTickFramesOfItsOwn) {
    // The warm-up tick below uses up the probe's Start, so later frames record only "p.Update".
    world.CreateNode("n")->AddComponent<Probe>();
    world.Tick(0.1f);
    calls.clear();
    world.AfterFrame([this] { calls.push_back("replaced"); });
    world.AfterFrame([this] {
        calls.push_back("after");
        // These nested frames must not run the work again: it has to be detached before it is
        // called, or it would re-enter itself here. The single "after" in the expected list proves
        // it.
        world.Tick(0.25f);
        world.Tick(0.25f);
        calls.push_back("ticked");
    });
    EXPECT_EQ(calls, std::vector<std::string>{}); // not before the frame
    world.Tick(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Update", "after", "p.Update", "p.Update", "ticked"}));
    // The nested frames count towards the clock: 0.1 + 0.1 + 0.25 + 0.25 = 0.7.
    EXPECT_NEAR(world.UnscaledTime(), 0.7, 1e-6);
    calls.clear();
    world.Tick(0.1f);
    EXPECT_EQ(calls, std::vector<std::string>{"p.Update"});
}

} // namespace
