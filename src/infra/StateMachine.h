#pragma once

// One state of an owner of type T. The machine passes its owner to every call.
template <class T>
class IState {
public:
    virtual ~IState() = default;
    virtual void Enter(T* owner) = 0;
    virtual void Execute(T* owner) = 0;
    virtual void Exit(T* owner) = 0;
};

// A finite-state machine over state objects that live elsewhere (usually in the owner); it
// only points at them. A call that needs a state it does not have does nothing.
template <class T>
class StateMachine {
public:
    IState<T>* curState = nullptr;
    IState<T>* prevState = nullptr;

    explicit StateMachine(T* owner) : m_Owner(owner) {}

    // Starts in a state without leaving the current one: no Exit, prevState untouched.
    void Init(IState<T>* state) {
        if (state == nullptr) return;
        curState = state;
        curState->Enter(m_Owner);
    }

    void ChangeState(IState<T>* newState) {
        if (newState == nullptr || newState == curState) return;
        IState<T>* oldState = curState;
        if (oldState != nullptr) oldState->Exit(m_Owner);
        prevState = oldState;
        curState = newState;
        curState->Enter(m_Owner);
    }

    // Nothing calls this on a schedule; an owner that wants per-frame updates calls it.
    void ExecuteStateUpdate() {
        if (curState != nullptr) curState->Execute(m_Owner);
    }

    // prevState keeps its value, so afterwards both name the same state and a second call
    // leaves and re-enters it.
    void SwitchToPrevState() {
        if (curState == nullptr || prevState == nullptr) return;
        curState->Exit(m_Owner);
        curState = prevState;
        curState->Enter(m_Owner);
    }

private:
    T* m_Owner = nullptr;
};
