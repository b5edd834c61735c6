/*
 * Checks which state callbacks a machine makes on entering, leaving, updating and going back, and
 * what its current and previous fields hold afterwards. Two recording states write to a log inside
 * the owner the machine passes them, and each test empties that log between steps.
 */
#include "infra/StateMachine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct Owner {
    std::vector<std::string> log;
};

// Writes through the owner it is handed, so a call with the wrong owner shows up as a
// missing entry.
class RecordingState : public IState<Owner> {
public:
    explicit RecordingState(std::string name) : m_Name(std::move(name)) {}
    void Enter(Owner* owner) override { owner->log.push_back(m_Name + ".Enter"); }
    void Execute(Owner* owner) override { owner->log.push_back(m_Name + ".Execute"); }
    void Exit(Owner* owner) override { owner->log.push_back(m_Name + ".Exit"); }

private:
    std::string m_Name;
};

class StateMachineTest : public ::testing::Test {
protected:
    // The calls made since the previous look.
    std::vector<std::string> Take() { return std::exchange(owner.log, {}); }

    Owner owner;
    // Declared after the owner whose address it keeps, so the owner exists first and is destroyed
    // last.
    StateMachine<Owner> machine{&owner};
    RecordingState a{"A"}, b{"B"};
};

TEST_F(StateMachineTest, ChangeAndSwitchBack) {
    machine.ChangeState(&a);
    EXPECT_THAT(Take(), ElementsAre("A.Enter"));
    EXPECT_EQ(machine.curState, &a);
    EXPECT_EQ(machine.prevState, nullptr);

    // Changing to the current state is ignored: it is neither left nor entered again.
    machine.ChangeState(&a);
    EXPECT_THAT(Take(), IsEmpty());

    machine.ChangeState(&b);
    EXPECT_THAT(Take(), ElementsAre("A.Exit", "B.Enter"));
    EXPECT_EQ(machine.prevState, &a);

    machine.ExecuteStateUpdate();
    EXPECT_THAT(Take(), ElementsAre("B.Execute"));

    machine.SwitchToPrevState();
    EXPECT_THAT(Take(), ElementsAre("B.Exit", "A.Enter"));
    EXPECT_EQ(machine.curState, &a);
    // The previous state stays A and does not become B, so going back is not a toggle between the
    // two.
    EXPECT_EQ(machine.prevState, &a);

    // Both fields now name A, so switching again leaves and re-enters it.
    machine.SwitchToPrevState();
    EXPECT_THAT(Take(), ElementsAre("A.Exit", "A.Enter"));
}

// Unlike ChangeState, Init enters the new state without calling Exit on the old one and records no
// previous state.
TEST_F(StateMachineTest, InitEntersWithoutLeaving) {
    machine.Init(&a);
    EXPECT_THAT(Take(), ElementsAre("A.Enter"));
    machine.Init(&b);
    EXPECT_THAT(Take(), ElementsAre("B.Enter"));
    EXPECT_EQ(machine.curState, &b);
    EXPECT_EQ(machine.prevState, nullptr);
}

TEST_F(StateMachineTest, CallsWithoutTheStateTheyNeedDoNothing) {
    machine.ExecuteStateUpdate();
    machine.SwitchToPrevState();
    // A null state is refused, so the machine keeps what it has; further down the same call leaves
    // A current.
    machine.ChangeState(nullptr);
    machine.Init(nullptr);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(machine.curState, nullptr);

    // A current state but no previous one.
    machine.ChangeState(&a);
    // Discards the "A.Enter" entry so that the empty check below covers the two calls after it.
    Take();
    machine.SwitchToPrevState();
    machine.ChangeState(nullptr);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(machine.curState, &a);
    EXPECT_EQ(machine.prevState, nullptr);
}

} // namespace
