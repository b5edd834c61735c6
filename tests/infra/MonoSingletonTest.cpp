/*
 * Checks how two kinds of scene singleton find, keep and forget their instance. The first kind
 * registers when its component wakes, removes duplicates, and makes a temporary instance when
 * asked for one that does not exist; the second searches the scene and never creates. The
 * remembered instance is static, so each test begins with a registry reset and a fresh world.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "infra/MonoSingleton.h"

using engine::Log;

class GameManager : public MonoSingleton<GameManager> {
public:
    void Init() override { ++inits; }
    // Static, so it counts Init over all instances and shows that a successor is not initialised
    // again.
    static inline int inits = 0;
};

class Loner : public Singleton<Loner> {};

namespace {

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        SingletonRegistry::ResetAll();
        Log::Clear();
        GameManager::inits = 0;
    }
    engine::World world;
};

TEST_F(SingletonTest, FirstToWakeStaysAndDuplicateRemovesOnlyItself) {
    engine::Node* a = world.CreateNode("a");
    engine::Node* b = world.CreateNode("b");
    auto* first = a->AddComponent<GameManager>();
    // Wakes as soon as it is added and finds the place taken, so it destroys its own component and
    // leaves node b alive.
    auto* second = b->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::Instance(), first);
    EXPECT_FALSE(second->IsAlive());
    EXPECT_TRUE(b->IsAlive());
    EXPECT_EQ(b->GetComponent<GameManager>(), nullptr);
    EXPECT_TRUE(Log::Contains("Another instance of GameManager is already exist! Destroying self..."));
    EXPECT_EQ(GameManager::inits, 1);
}

TEST_F(SingletonTest, AccessorFindsSceneComponentBeforeItWakes) {
    engine::Node* holder = world.CreateNode("holder");
    holder->SetActive(false);
    auto* gm = holder->AddComponent<GameManager>(); // not awake while its node is inactive
    EXPECT_FALSE(GameManager::HasInstance());
    holder->SetActive(true);
    EXPECT_EQ(GameManager::Instance(), gm);
    // An empty log shows that no temporary instance was made and no duplicate reported.
    EXPECT_EQ(Log::Entries().size(), 0u);
    EXPECT_EQ(GameManager::inits, 1);
}

TEST_F(SingletonTest, MissingInstanceMakesATemporaryOneWithWarning) {
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(GameManager::isTemporaryInstance());
    EXPECT_EQ(gm->GetNode().Name(), "Temp Instance of GameManager");
    EXPECT_TRUE(Log::Contains("No instance of GameManager, a temporary one is created."));
    EXPECT_EQ(GameManager::inits, 1);
}

TEST_F(SingletonTest, DestroyedInstanceTestsAbsentAndInitNeverRepeats) {
    auto* gm = world.CreateNode("a")->AddComponent<GameManager>();
    world.Destroy(gm);
    EXPECT_FALSE(GameManager::HasInstance());
    // Takes the free place as the new instance, yet the count stays at 1: Init runs once until the
    // registry is reset.
    auto* next = world.CreateNode("b")->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::Instance(), next);
    EXPECT_EQ(GameManager::inits, 1);
    world.Quit();
    EXPECT_FALSE(GameManager::HasInstance());
}

TEST_F(SingletonTest, LightSingletonSearchesInactiveSubtreesAndNeverCreates) {
    EXPECT_EQ(Loner::Instance(), nullptr);
    engine::Node* root = world.CreateNode("root");
    engine::Node* child = world.CreateNode("child", root);
    child->SetActive(false);
    auto* loner = child->AddComponent<Loner>();
    // Found although its node is inactive and lies below the root.
    EXPECT_EQ(Loner::Instance(), loner);
    loner->Destroy();
    EXPECT_FALSE(Loner::HasInstance());
    EXPECT_TRUE(loner->IsAlive()); // Destroy() only forgets it
}

} // namespace
