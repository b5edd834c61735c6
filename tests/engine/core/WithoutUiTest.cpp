// Built into a test program of its own that links the engine's core alone (sawdust_engine,
// no engine/ui): a world runs its scene, its timeline and its draw list without the UI
// toolkit, and takes a UI only when one is installed in it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Render.h"
#include "engine/World.h"

namespace {

class CountingUi final : public engine::IWorldUi {
public:
    int layouts = 0;
    int inputs = 0;
    int emits = 0;
    void Layout() override { ++layouts; }
    void ProcessInput(double) override { ++inputs; }
    void Emit(engine::DrawList&) override { ++emits; }
};

TEST(EngineCore, AWorldRunsWithoutAUiAndAsksTheInstalledOneEachFrame) {
    engine::World world;
    engine::Node* node = world.CreateNode("box");
    auto* rect = node->AddComponent<engine::RectRenderer>();
    rect->space = engine::DrawSpace::World;
    rect->size = {1.0f, 1.0f};
    bool called = false;
    world.DelayedCall(0.05f, [&called] { called = true; });
    for (int i = 0; i < 6; ++i) world.Tick(1.0f / 60.0f);
    EXPECT_TRUE(called);
    EXPECT_EQ(world.InstalledUi(), nullptr) << "the world made a UI of its own";
    EXPECT_FALSE(world.BuildDrawList().items.empty());

    auto ui = std::make_unique<CountingUi>();
    CountingUi* seen = ui.get();
    world.InstallUi(std::move(ui));
    world.Tick(1.0f / 60.0f);
    world.BuildDrawList();
    EXPECT_EQ(seen->layouts, 1);
    EXPECT_EQ(seen->inputs, 1);
    EXPECT_EQ(seen->emits, 1);
}

} // namespace
