/*
 * Binds GameManager's hooks to state objects at compile time, for SetGameState to hand to the
 * state machine. The owner arrives with each call, so the objects hold no data of their own.
 */
#pragma once
#include "flow/GameManager.h"
#include "infra/StateMachine.h"

// The game manager's four state objects. Each forwards to the manager's hooks of its name;
// each is one process-wide object, made on first request.
template <class Self, void (GameManager::*EnterHook)(), void (GameManager::*ExecuteHook)(), void (GameManager::*ExitHook)()>
class GM_StateBase : public IState<GameManager> {
public:
    // Lives until the program ends, so nobody may delete the returned pointer.
    static Self* Instance() {
        static Self instance;
        return &instance;
    }
    // The call through a member pointer is virtual: an override in a class derived from
    // GameManager runs.
    void Enter(GameManager* owner) override { (owner->*EnterHook)(); }
    void Execute(GameManager* owner) override { (owner->*ExecuteHook)(); }
    void Exit(GameManager* owner) override { (owner->*ExitHook)(); }
};

// Passing the class itself as Self gives each state its own static instance.
class GM_DefaultState : public GM_StateBase<GM_DefaultState, &GameManager::OnDefaultEnter, &GameManager::OnDefaultExecute,
                                             &GameManager::OnDefaultExit> {};
class GM_StartState : public GM_StateBase<GM_StartState, &GameManager::OnStartEnter, &GameManager::OnStartExecute,
                                           &GameManager::OnStartExit> {};
class GM_RunningState : public GM_StateBase<GM_RunningState, &GameManager::OnRunningEnter,
                                             &GameManager::OnRunningExecute, &GameManager::OnRunningExit> {};
class GM_EndState
    : public GM_StateBase<GM_EndState, &GameManager::OnEndEnter, &GameManager::OnEndExecute, &GameManager::OnEndExit> {};
