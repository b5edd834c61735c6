/*
 * Drives the event bus through its static calls and checks which handlers run, in what order, and
 * what stays in its tables. Handlers are Action values, bound to a method or a free function, and
 * most of them append a name to one shared list that the tests compare after a firing. Handlers
 * are kept apart by event name, by owner and by argument types, and removed ones leave an idle
 * wrapper in a pool for their argument types. The bus is shared by the whole process, so the
 * fixture resets it before and after each of its tests. The last tests use handlers that add and
 * remove entries while a firing is under way.
 */
#include "infra/EventHandler.h"
#include "infra/EventID.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One list for the whole process, because free functions and argument-free handlers have no other
// place to report to. It keeps growing until someone clears it.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Object name and method name together identify a call, so "r1.A" and "r2.A" stay distinct. Peek
// is const so that binding a const method is covered too.
struct Recorder {
    std::string name;
    void A() { Calls().push_back(name + ".A"); }
    void B() { Calls().push_back(name + ".B"); }
    void C() { Calls().push_back(name + ".C"); }
    void Peek() const { Calls().push_back(name + ".Peek"); }
};

void Free() { Calls().push_back("Free"); }
void OtherFree() { Calls().push_back("OtherFree"); }

// Two polymorphic bases, so the object's address differs from one of its base pointers and
// both bases' first virtual methods sit in the same vtable slot.
struct Left {
    virtual ~Left() = default;
    virtual void OnLeft() {}
};
struct Right {
    virtual ~Right() = default;
    virtual void OnRight() {}
};
// Overrides neither hook, so the two base methods remain the ones bound in the equality table.
struct Both : Left, Right {};

class EventHandlerTest : public ::testing::Test {
protected:
    // Resetting first guards against handlers left by other tests. The reset in TearDown matters
    // as well: handlers are bound to the fixture's own recorder, which is about to be destroyed.
    void SetUp() override {
        EventHandler::ResetForTests();
        Calls().clear();
    }
    void TearDown() override { EventHandler::ResetForTests(); }

    // What one firing of a global argument-free event called.
    static std::vector<std::string> Fire(const std::string& name) {
        // Clearing first limits the result to this firing. The list is returned by value, so a
        // later firing does not alter what a caller kept.
        Calls().clear();
        EventHandler::ExecuteEvent(name);
        return Calls();
    }

    Recorder r{"r"};
};

// Unregistering finds its entry by comparing actions, so this equality decides which handler gets
// removed.
TEST(ActionTest, EqualWhenSameMethodOnSameObject) {
    Recorder r1{"r1"}, r2{"r2"};
    Both both;
    // The same object seen as const. Binding through it must still equal a binding through the
    // plain pointer, since constness does not make it another target.
    const Recorder& constR1 = r1;
    struct Case {
        const char* label;
        Action<> a, b;
        bool equal;
    };
    // Two rows need more than a comparison of raw pointers. A Right pointer into the object must
    // count as the same object as the whole Both, and OnLeft and OnRight must differ although they
    // share a slot number. Binding a method to a null object yields an empty action, equal to a
    // default one.
    const std::vector<Case> cases = {
        {"same method, same object", Action<>::Bind(&r1, &Recorder::A), Action<>::Bind(&r1, &Recorder::A), true},
        {"same method, other object", Action<>::Bind(&r1, &Recorder::A), Action<>::Bind(&r2, &Recorder::A), false},
        {"other method, same object", Action<>::Bind(&r1, &Recorder::A), Action<>::Bind(&r1, &Recorder::B), false},
        {"const method", Action<>::Bind(&constR1, &Recorder::Peek), Action<>::Bind(&r1, &Recorder::Peek), true},
        {"same function", Action<>::Bind(&Free), Action<>::Bind(&Free), true},
        {"other function", Action<>::Bind(&Free), Action<>::Bind(&OtherFree), false},
        {"method against function", Action<>::Bind(&r1, &Recorder::A), Action<>::Bind(&Free), false},
        {"object seen through a base", Action<>::Bind(static_cast<Right*>(&both), &Right::OnRight),
         Action<>::Bind(&both, &Right::OnRight), true},
        {"same slot, different bases", Action<>::Bind(&both, &Left::OnLeft), Action<>::Bind(&both, &Right::OnRight),
         false},
        {"empty against empty", Action<>{}, Action<>::Bind(static_cast<Recorder*>(nullptr), &Recorder::A), true},
        {"empty against bound", Action<>{}, Action<>::Bind(&Free), false},
    };
    for (const Case& c : cases) {
        // Checked in both directions, because an operator that looks at the left side's kind alone
        // could pass one way and fail the other.
        EXPECT_EQ(c.a == c.b, c.equal) << c.label;
        EXPECT_EQ(c.b == c.a, c.equal) << c.label;
    }
}

TEST_F(EventHandlerTest, NewestHandlerRunsFirst) {
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::A));
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::B));
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::C));
    // A firing walks from the latest registration back to the first, so A, B, C run as C, B, A.
    EXPECT_THAT(Fire("e"), ElementsAre("r.C", "r.B", "r.A"));
}

// Equal registrations are not merged: each one adds an entry, runs on its own and needs its own
// removal.
TEST_F(EventHandlerTest, DuplicatesRunEachTimeAndTheOldestIsRemovedFirst) {
    const auto a = Action<>::Bind(&r, &Recorder::A);
    EventHandler::RegisterEvent("e", a);
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::B));
    EventHandler::RegisterEvent("e", a);
    EXPECT_THAT(Fire("e"), ElementsAre("r.A", "r.B", "r.A"));

    // Removing the newest instead would leave A below B.
    EventHandler::UnregisterEvent("e", a);
    // Oldest first the list was A, B, A. Without its first A it is B, A, which runs as A and then
    // B.
    EXPECT_THAT(Fire("e"), ElementsAre("r.A", "r.B"));
    EventHandler::UnregisterEvent("e", a);
    EXPECT_THAT(Fire("e"), ElementsAre("r.B"));
}

TEST_F(EventHandlerTest, ListIsDroppedWithItsLastHandler) {
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::A));
    // B was never registered, so this must leave both the list and its one handler as they are.
    EventHandler::UnregisterEvent("e", Action<>::Bind(&r, &Recorder::B));
    EXPECT_TRUE(EventHandler::HasGlobalList("e"));
    EXPECT_THAT(Fire("e"), ElementsAre("r.A"));

    EventHandler::UnregisterEvent("e", Action<>::Bind(&r, &Recorder::A));
    EXPECT_FALSE(EventHandler::HasGlobalList("e"));
    EXPECT_THAT(Fire("e"), IsEmpty());

    // A dropped name can be used again; registering builds a new list, with no trace of A.
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::C));
    EXPECT_THAT(Fire("e"), ElementsAre("r.C"));
}

// Firing or unregistering under an unknown name must not create an entry, which a careless map
// lookup would do. The same holds for registering an empty action.
TEST_F(EventHandlerTest, UnknownNamesAndEmptyActionsDoNothing) {
    Recorder owner{"owner"};
    EventHandler::ExecuteEvent(EventID::m_rebuild_layout);
    EventHandler::ExecuteEvent(&owner, EventID::m_rebuild_layout);
    EventHandler::UnregisterEvent("e", Action<>::Bind(&r, &Recorder::A));
    EventHandler::UnregisterEvent(&owner, "e", Action<>::Bind(&r, &Recorder::A));
    // Binding to a null recorder gives an empty action, so no list appears for "e".
    EventHandler::RegisterEvent("e", Action<>::Bind(static_cast<Recorder*>(nullptr), &Recorder::A));
    EventHandler::RegisterEvent(&owner, "e", Action<>{});

    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_FALSE(EventHandler::HasGlobalList(EventID::m_rebuild_layout));
    EXPECT_FALSE(EventHandler::HasGlobalList("e"));
    EXPECT_FALSE(EventHandler::HasOwner(&owner));
}

// The name "x" is held three times here: by first, by second and globally. Firing one of them must
// not reach the other two.
TEST_F(EventHandlerTest, OwnerHandlersAreScopedAndTheOwnerGoesWithItsLastName) {
    Recorder first{"first"}, second{"second"};
    EventHandler::RegisterEvent(&first, "x", Action<>::Bind(&r, &Recorder::A));
    EventHandler::RegisterEvent(&first, "y", Action<>::Bind(&r, &Recorder::B));
    EventHandler::RegisterEvent(&second, "x", Action<>::Bind(&r, &Recorder::C));
    EventHandler::RegisterEvent("x", Action<>::Bind(&Free));

    EventHandler::ExecuteEvent(&first, "x");
    EXPECT_THAT(Calls(), ElementsAre("r.A"));
    Calls().clear();
    EventHandler::ExecuteEvent(&second, "x");
    EXPECT_THAT(Calls(), ElementsAre("r.C"));
    // A global firing runs Free and skips the handlers that owners hold under the same name.
    EXPECT_THAT(Fire("x"), ElementsAre("Free"));

    // Removing from the wrong owner or the global table leaves first's handler alone.
    EventHandler::UnregisterEvent(&second, "x", Action<>::Bind(&r, &Recorder::A));
    EventHandler::UnregisterEvent("x", Action<>::Bind(&r, &Recorder::A));
    EXPECT_TRUE(EventHandler::HasOwnerList(&first, "x"));

    EventHandler::UnregisterEvent(&first, "x", Action<>::Bind(&r, &Recorder::A));
    EXPECT_FALSE(EventHandler::HasOwnerList(&first, "x"));
    // The owner still has "y", so it stays in the table until that last name is removed too.
    EXPECT_TRUE(EventHandler::HasOwner(&first));
    EventHandler::UnregisterEvent(&first, "y", Action<>::Bind(&r, &Recorder::B));
    EXPECT_FALSE(EventHandler::HasOwner(&first));
    EXPECT_TRUE(EventHandler::HasOwner(&second));
}

// Registers through a base pointer whose address differs from the whole object's, then fires and
// unregisters through the object itself. Keyed by the raw pointer, the firing would find nothing.
TEST_F(EventHandlerTest, OwnerIsTheObjectWhicheverBaseNamesIt) {
    Both owner;
    EventHandler::RegisterEvent(static_cast<Right*>(&owner), "x", Action<>::Bind(&r, &Recorder::A));
    EventHandler::ExecuteEvent(&owner, "x");
    EXPECT_THAT(Calls(), ElementsAre("r.A"));
    EventHandler::UnregisterEvent(&owner, "x", Action<>::Bind(&r, &Recorder::A));
    EXPECT_FALSE(EventHandler::HasOwner(static_cast<Right*>(&owner)));
}

TEST_F(EventHandlerTest, UnregisteredWrappersAreReusedPerKind) {
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::A));
    EventHandler::UnregisterEvent("e", Action<>::Bind(&r, &Recorder::A));
    // Unregistering does not discard the wrapper but leaves it idle in the pool.
    EXPECT_EQ(EventHandler::PoolSize<>(), 1u);

    // Another kind does not borrow the idle argument-free wrapper.
    EventHandler::RegisterEvent("n", Action<int>::Bind(+[](int) {}));
    // The argument-free pool still holds its one wrapper, since the int handler needs a different
    // type.
    EXPECT_EQ(EventHandler::PoolSize<>(), 1u);

    Recorder owner{"owner"};
    EventHandler::RegisterEvent(&owner, "e", Action<>::Bind(&r, &Recorder::B));
    // The owner registration took the wrapper that a global one had left, so both draw on the same
    // pool.
    EXPECT_EQ(EventHandler::PoolSize<>(), 0u);
    // The re-used wrapper calls its new callback, not the one it held while idle.
    EventHandler::ExecuteEvent(&owner, "e");
    EXPECT_THAT(Calls(), ElementsAre("r.B"));
}

TEST_F(EventHandlerTest, KindsUnderOneNameAreKeptApart) {
    std::vector<int> seen;
    struct IntSink {
        std::vector<int>* seen;
        void On(int v) { seen->push_back(v); }
    } sink{&seen};
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::A));
    EventHandler::RegisterEvent("e", Action<int>::Bind(&sink, &IntSink::On));

    EXPECT_THAT(Fire("e"), ElementsAre("r.A"));
    // The explicit type argument selects the kind, and this call reaches the int handler alone.
    EventHandler::ExecuteEvent<int>("e", 7);
    // Holding 7 and nothing else also shows that the argument-free firing above never reached this
    // sink.
    EXPECT_THAT(seen, ElementsAre(7));
    EXPECT_THAT(Calls(), ElementsAre("r.A")); // unchanged by the int firing

    EventHandler::UnregisterEvent("e", Action<int>::Bind(&sink, &IntSink::On));
    EXPECT_THAT(Fire("e"), ElementsAre("r.A"));
    // The int wrapper is now idle, while the argument-free one is still in use by r.A, hence 1 and
    // 0.
    EXPECT_EQ(EventHandler::PoolSize<int>(), 1u);
    EXPECT_EQ(EventHandler::PoolSize<>(), 0u);
}

// Fires with several arguments to show that each handler gets the full values, and that references
// stay references from the call through to the handler.
TEST_F(EventHandlerTest, ArgumentsReachEveryHandlerInOrder) {
    using Pair = std::tuple<int, std::string>;
    std::vector<Pair> pairs;
    struct PairSink {
        std::vector<Pair>* out;
        // Takes the string by value, so moving it empties this handler's own copy and not the one
        // meant for the next handler.
        void On(int n, std::string s) { out->emplace_back(n, std::move(s)); }
    } p1{&pairs}, p2{&pairs};
    // p1 and p2 write to the same vector but are separate objects, so these are two different
    // handlers.
    EventHandler::RegisterEvent("pair", Action<int, std::string>::Bind(&p1, &PairSink::On));
    EventHandler::RegisterEvent("pair", Action<int, std::string>::Bind(&p2, &PairSink::On));
    // Long enough to leave the small-string buffer: a value moved into the first handler
    // would reach the second one empty.
    const std::string text = "a string well beyond the small buffer";
    EventHandler::ExecuteEvent<int, std::string>("pair", 3, text);
    EXPECT_THAT(pairs, ElementsAre(Pair{3, text}, Pair{3, text}));

    using Seven = std::tuple<int, double, std::string, char, bool, long, int>;
    std::vector<Seven> sevens;
    struct SevenSink {
        std::vector<Seven>* out;
        // The value is stored before it is raised, so the tuple keeps 10 while the caller's
        // counter becomes 11.
        void On(int a, double b, const std::string& c, char d, bool e, long f, int& g) {
            out->emplace_back(a, b, c, d, e, f, g);
            ++g;
        }
    } s{&sevens};
    using SevenAction = Action<int, double, const std::string&, char, bool, long, int&>;
    Recorder owner{"owner"};
    EventHandler::RegisterEvent(&owner, "seven", SevenAction::Bind(&s, &SevenSink::On));
    int counter = 10;
    // The types are spelled out because plain deduction would not give the references. They have
    // to match those of SevenAction, or the firing would look for another kind.
    EventHandler::ExecuteEvent<int, double, const std::string&, char, bool, long, int&>(&owner, "seven", 1, 2.5, "c",
                                                                                         'd', true, 6L, counter);
    EXPECT_THAT(sevens, ElementsAre(Seven{1, 2.5, "c", 'd', true, 6L, 10}));
    EXPECT_EQ(counter, 11); // a reference argument reaches the handler as a reference

    EventHandler::UnregisterEvent(&owner, "seven", SevenAction::Bind(&s, &SevenSink::On));
    EXPECT_FALSE(EventHandler::HasOwner(&owner));
}

// Handlers that change the bus while it is firing.
struct Meddler {
    std::string name;
    // The event that Run edits; the tests register the meddler under this same name.
    std::string event;
    // Kept after a run. A second run asks for the same removals again, which does nothing once the
    // entries are gone.
    std::vector<Action<>> toRemove;
    std::vector<Action<>> toAdd;
    // Reports first, then removes, then adds. That order lets an added handler pick up a wrapper
    // the removals have just freed.
    void Run() {
        Calls().push_back(name);
        for (const auto& action : toRemove) EventHandler::UnregisterEvent(event, action);
        for (const auto& action : toAdd) EventHandler::RegisterEvent(event, action);
        // Without this, a meddler that runs again would register the same handlers once more and
        // they would run twice.
        toAdd.clear();
    }
    // The action points at this object, so a meddler must keep its address and outlive its
    // registration. This is also why the tests fill toRemove after construction.
    Action<> Self() { return Action<>::Bind(this, &Meddler::Run); }
};

// Oldest first the list is A, B, self, C. Self runs at index 2 and takes itself out; the walk goes
// on at index 1, so B and A are neither skipped nor repeated.
TEST_F(EventHandlerTest, HandlerRemovingItselfLetsTheOlderOnesRun) {
    Meddler self{"self", "e", {}, {}};
    self.toRemove = {self.Self()};
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::A));
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::B));
    EventHandler::RegisterEvent("e", self.Self());
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::C));

    EXPECT_THAT(Fire("e"), ElementsAre("r.C", "self", "r.B", "r.A"));
    EXPECT_THAT(Fire("e"), ElementsAre("r.C", "r.B", "r.A"));
}

TEST_F(EventHandlerTest, HandlerRemovingOthersNeverReadsPastTheEnd) {
    Meddler killer{"killer", "e", {}, {}};
    killer.toRemove = {Action<>::Bind(&r, &Recorder::A), Action<>::Bind(&r, &Recorder::B),
                       Action<>::Bind(&r, &Recorder::C)};
    Recorder d{"d"};
    // The same method as r.A on another object, so removing r.A must not take this entry with it.
    EventHandler::RegisterEvent("e", Action<>::Bind(&d, &Recorder::A));
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::A));
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::B));
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::C));
    EventHandler::RegisterEvent("e", killer.Self());

    // Five entries shrink to two under the running index; the survivors shift down, so the
    // killer may run again, but every removed handler stays silent and d runs once.
    const auto calls = Fire("e");
    // Started at index 4, the walk finds two entries left, d.A and the killer. It has to return to
    // a valid index and still reach d once.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "d.A"), 1);
    for (const char* removed : {"r.A", "r.B", "r.C"}) EXPECT_EQ(std::count(calls.begin(), calls.end(), removed), 0);
    EXPECT_EQ(calls.front(), "killer");
}

TEST_F(EventHandlerTest, HandlerEmptyingTheWholeListStopsTheFiring) {
    Meddler last{"last", "e", {}, {}};
    // Removes itself last, so the list exists until this final removal drops it.
    last.toRemove = {Action<>::Bind(&r, &Recorder::A), Action<>::Bind(&r, &Recorder::B), last.Self()};
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::A));
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::B));
    EventHandler::RegisterEvent("e", last.Self());

    // The list is dropped from the table mid-firing; the loop must not walk on in it.
    EXPECT_THAT(Fire("e"), ElementsAre("last"));
    EXPECT_FALSE(EventHandler::HasGlobalList("e"));
}

TEST_F(EventHandlerTest, HandlerAddedDuringFiringWaitsForTheNextFiring) {
    Meddler adder{"adder", "e", {}, {Action<>::Bind(&r, &Recorder::B)}};
    EventHandler::RegisterEvent("e", adder.Self());
    EventHandler::RegisterEvent("e", Action<>::Bind(&r, &Recorder::A));

    // B is appended behind the running index while the walk moves towards the front, so this
    // firing does not meet it.
    EXPECT_THAT(Fire("e"), ElementsAre("r.A", "adder"));
    // B is now the newest and runs first. The adder has emptied its toAdd, so no second B joins.
    EXPECT_THAT(Fire("e"), ElementsAre("r.B", "r.A", "adder"));
}

TEST_F(EventHandlerTest, HandlerReplacingItselfReusesItsOwnWrapperSafely) {
    // The only handler unregisters itself (its wrapper goes to the pool and the list is
    // dropped) and registers another, which takes that same wrapper while it is still running.
    Meddler swapper{"swapper", "e", {}, {Action<>::Bind(&r, &Recorder::A)}};
    // Set separately, because the action needs the address of the finished object.
    swapper.toRemove = {swapper.Self()};
    EventHandler::RegisterEvent("e", swapper.Self());

    EXPECT_THAT(Fire("e"), ElementsAre("swapper"));
    // Zero shows that the wrapper freed by the removal is in use again, now for r.A.
    EXPECT_EQ(EventHandler::PoolSize<>(), 0u);
    EXPECT_THAT(Fire("e"), ElementsAre("r.A"));
}

} // namespace
