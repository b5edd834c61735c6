// Each game keeps its managers' records, its event bus and its other parts in a context of its
// own; whatever reaches them resolves through the context current on this thread.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/World.h"
#include "infra/EventHandler.h"
#include "infra/GameContext.h"
#include "infra/MonoSingleton.h"

namespace {

struct Counter {
    int value = 0;
};

class Manager : public MonoSingleton<Manager> {
public:
    void Init() override { ++inits; }
    int inits = 0;
};

int g_Heard = 0;
void Hear() { ++g_Heard; }

TEST(GameContext, EachContextHasItsOwnPartsAndTheLatestEnteredIsCurrent) {
    GameContext a;
    GameContext b;
    GameContext& own = GameContext::Current();
    own.Get<Counter>().value = 7;
    {
        const GameContext::Scope inA(a);
        EXPECT_EQ(&GameContext::Current(), &a);
        EXPECT_EQ(GameContext::Local<Counter>().value, 0) << "a new context starts with its parts new";
        GameContext::Local<Counter>().value = 1;
        {
            const GameContext::Scope inB(b);
            GameContext::Local<Counter>().value = 2;
        }
        EXPECT_EQ(GameContext::Local<Counter>().value, 1);
    }
    EXPECT_EQ(&GameContext::Current(), &own);
    EXPECT_EQ(own.Get<Counter>().value, 7);
    EXPECT_EQ(b.Get<Counter>().value, 2);

    // Entered for a lifetime and left in any order: the latest still entered is current, and
    // a context that goes away is never current again.
    auto c = std::make_unique<GameContext>();
    a.Enter();
    c->Enter();
    b.Enter();
    a.Leave();
    EXPECT_EQ(&GameContext::Current(), &b);
    b.Leave();
    EXPECT_EQ(&GameContext::Current(), c.get());
    c.reset();
    EXPECT_EQ(&GameContext::Current(), &own);
}

TEST(GameContext, ThreadsStartInContextsOfTheirOwn) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the wasm suites are built without threads";
#endif
    GameContext::Local<Counter>().value = 3;
    int seen = -1;
    GameContext* theirs = nullptr;
    std::thread([&] {
        seen = GameContext::Local<Counter>().value;
        theirs = &GameContext::Current();
    }).join();
    EXPECT_EQ(seen, 0);
    EXPECT_NE(theirs, &GameContext::Current());
}

// Two games, each with its world and context, in turn on one thread: each has its own manager,
// made and initialized once in each, and its own event bus.
TEST(GameContext, ManagersAndTheEventBusBelongToTheGame) {
    GameContext contextA;
    GameContext contextB;
    std::unique_ptr<engine::World> worldA;
    std::unique_ptr<engine::World> worldB;
    Manager* inA = nullptr;
    Manager* inB = nullptr;
    {
        const GameContext::Scope scope(contextA);
        worldA = std::make_unique<engine::World>();
        inA = worldA->CreateNode("a")->AddComponent<Manager>();
        EventHandler::RegisterEvent("ping", Action<>::Bind(&Hear));
    }
    {
        const GameContext::Scope scope(contextB);
        worldB = std::make_unique<engine::World>();
        inB = worldB->CreateNode("b")->AddComponent<Manager>();
    }
    ASSERT_TRUE(inA->IsAlive());
    ASSERT_TRUE(inB->IsAlive()) << "the second game's manager is not a duplicate of the first's";
    {
        const GameContext::Scope scope(contextA, worldA.get());
        EXPECT_EQ(Manager::Instance(), inA);
        g_Heard = 0;
        EventHandler::ExecuteEvent("ping");
        EXPECT_EQ(g_Heard, 1);
    }
    {
        const GameContext::Scope scope(contextB, worldB.get());
        EXPECT_EQ(Manager::Instance(), inB);
        EXPECT_EQ(engine::World::Current(), worldB.get());
        g_Heard = 0;
        EventHandler::ExecuteEvent("ping");
        EXPECT_EQ(g_Heard, 0) << "the first game's handler heard the second game's event";
    }
    EXPECT_EQ(inA->inits, 1);
    EXPECT_EQ(inB->inits, 1);
    {
        const GameContext::Scope scope(contextA, worldA.get());
        worldA.reset();
    }
    const GameContext::Scope scope(contextB, worldB.get());
    worldB.reset();
}

} // namespace
