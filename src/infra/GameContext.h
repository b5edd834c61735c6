#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {
class World;
}

// Everything one game keeps that is reached from anywhere in it: the managers' singleton
// records, the event bus, the installed services, the interstitials' pacing. Code asks for
// its part through GameContext::Local<T>(), which resolves through the context current on
// this thread, so two games (in two threads, or stepped in turn on one) never share a value.
//
// A thread that never makes a context of its own has one anyway, made on first use: a
// program that runs one game needs to do nothing.
class GameContext {
public:
    GameContext() = default;
    ~GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    // The context this thread runs in: the one entered last and not yet left (by a Scope or
    // by Enter), or the thread's own.
    static GameContext& Current();

    // For a game object that lives across calls: this thread runs in the context from now
    // until Leave (or a later entry). Left in any order, the latest still entered is current.
    void Enter();
    void Leave();

    // This context's one T, made on first use and destroyed with the context.
    template <class T>
    T& Get();

    // The T of the context current on this thread.
    template <class T>
    static T& Local() {
        return Current().Get<T>();
    }

    // Runs this thread in `context` (and its world current, when given) until the scope ends;
    // the previous context and world come back then.
    class Scope {
    public:
        explicit Scope(GameContext& context, engine::World* world = nullptr);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        GameContext& m_Context;
        engine::World* m_PreviousWorld;
        bool m_SetWorld;
    };

private:
    struct SlotBase {
        virtual ~SlotBase() = default;
    };
    template <class T>
    struct Slot final : SlotBase {
        T value;
    };
    // Each type's index among the slots, the same in every context.
    static std::size_t NextSlotId();
    template <class T>
    static std::size_t SlotId() {
        static const std::size_t id = NextSlotId();
        return id;
    }

    std::vector<std::unique_ptr<SlotBase>> m_Slots;
};

template <class T>
T& GameContext::Get() {
    const std::size_t id = SlotId<T>();
    if (id >= m_Slots.size()) m_Slots.resize(id + 1);
    std::unique_ptr<SlotBase>& slot = m_Slots[id];
    if (!slot) slot = std::make_unique<Slot<T>>();
    return static_cast<Slot<T>*>(slot.get())->value;
}
