#pragma once
#include <concepts>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

// A callback that knows what it calls: the object it is bound to and the method (or a plain
// function). Two actions are equal when they name the same method on the same object, which
// is what lets a handler be found again to remove it; a std::function cannot be compared.
//
//     EventHandler::RegisterEvent(EventID::m_despawn_all, Action<>::Bind(this, &BaseBlock::IDead));
//
// The action does not own or watch its object: whoever registers a bound action unregisters
// it before the object goes away.
template <class... Args>
class Action {
public:
    Action() = default;

    // A member function on an object; the method may belong to a base class of the object.
    // A null object or method gives an empty action.
    template <class Target, class Class>
        requires(std::derived_from<Target, Class> && !std::is_const_v<Target>)
    static Action Bind(Target* target, void (Class::*method)(Args...)) {
        if (target == nullptr || method == nullptr) return {};
        return Make(IdentityOf(target), static_cast<Class*>(target), method, &CallMember<Class, decltype(method)>);
    }

    template <class Target, class Class>
        requires std::derived_from<Target, Class>
    static Action Bind(const Target* target, void (Class::*method)(Args...) const) {
        if (target == nullptr || method == nullptr) return {};
        return Make(IdentityOf(target), static_cast<const Class*>(target), method,
                    &CallMember<const Class, decltype(method)>);
    }

    // A free or static function; it has no object, so only the function identifies it.
    static Action Bind(void (*function)(Args...)) {
        if (function == nullptr) return {};
        return Make(nullptr, nullptr, function, &CallFunction);
    }

    // The address that names an object whichever of its base classes it is seen through, so
    // `this` inside a base class and a pointer to the whole object agree.
    template <class T>
    static const void* IdentityOf(const T* object) {
        if constexpr (std::is_polymorphic_v<T>) {
            return dynamic_cast<const void*>(object);
        } else {
            return object;
        }
    }

    explicit operator bool() const { return m_Call != nullptr; }
    // The bound object's identity (null for a plain function or an empty action).
    const void* Target() const { return m_Target; }

    // Calling an empty action does nothing.
    void operator()(Args... args) const {
        if (m_Call != nullptr) m_Call(*this, std::forward<Args>(args)...);
    }

    bool operator==(const Action& other) const {
        if (m_Kind == nullptr || other.m_Kind == nullptr) return m_Kind == other.m_Kind;
        return m_Target == other.m_Target && *m_Kind == *other.m_Kind && m_SameMethod(*this, other);
    }

private:
    using Caller = void (*)(const Action&, Args...);

    // The method is kept as raw bytes next to functions instantiated for its exact type, so it
    // is only ever read back as that type. Three pointers hold a member pointer on every ABI
    // we build for.
    template <class Method>
    static Action Make(const void* target, const void* object, Method method, Caller call) {
        static_assert(std::is_trivially_copyable_v<Method> && sizeof(Method) <= sizeof(m_Method));
        Action action;
        action.m_Target = target;
        action.m_Object = object;
        std::memcpy(action.m_Method, &method, sizeof(Method));
        action.m_Kind = &typeid(Method);
        action.m_SameMethod = &SameMethod<Method>;
        action.m_Call = call;
        return action;
    }

    template <class Method>
    static Method Load(const Action& action) {
        Method method{};
        std::memcpy(&method, action.m_Method, sizeof(Method));
        return method;
    }

    // Only called once both kinds are known to be Method.
    template <class Method>
    static bool SameMethod(const Action& a, const Action& b) {
        return Load<Method>(a) == Load<Method>(b);
    }

    // Class carries the const of a const method; the object was that class when bound.
    template <class Class, class Method>
    static void CallMember(const Action& self, Args... args) {
        Class* object = static_cast<Class*>(const_cast<void*>(self.m_Object));
        (object->*Load<Method>(self))(std::forward<Args>(args)...);
    }

    static void CallFunction(const Action& self, Args... args) {
        Load<void (*)(Args...)>(self)(std::forward<Args>(args)...);
    }

    const void* m_Target = nullptr; // identity, for comparison
    const void* m_Object = nullptr; // the object as the method's class, for the call
    alignas(void*) unsigned char m_Method[3 * sizeof(void*)] = {};
    const std::type_info* m_Kind = nullptr; // the exact method type; null when empty
    bool (*m_SameMethod)(const Action&, const Action&) = nullptr;
    Caller m_Call = nullptr;
};

// What the bus's lists hold. The concrete kind is known only through the type, so one list can
// in principle mix kinds; the bus tells them apart by their dynamic type.
class InvokableActionBase {
public:
    virtual ~InvokableActionBase() = default;
};

template <class... Args>
class InvokableAction final : public InvokableActionBase {
public:
    void Initialize(const Action<Args...>& action) { m_Action = action; }

    void Invoke(Args... args) const {
        // A handler may unregister itself and its registrations may re-use this very wrapper;
        // calling a copy keeps the running callback intact.
        const Action<Args...> action = m_Action;
        action(std::forward<Args>(args)...);
    }

    bool IsAction(const Action<Args...>& action) const { return m_Action == action; }

private:
    Action<Args...> m_Action;
};

// The game's event bus (one per GameContext), keyed by event name: a global table (name -> handlers) and a
// per-owner table (owner -> name -> handlers). Handlers run newest first.
//
// Every operation takes any number of callback arguments, globally and per owner; we chose
// to keep the six- and seven-argument forms complete like the others rather than leave holes
// in them. The game itself only fires argument-free global events.
//
// Firing names its argument types, ExecuteEvent<int, std::string>(name, 3, "x"), instead of
// deducing them, so a literal cannot quietly pick a different handler kind than the one
// registered. Entries of another kind under the same name (registered with other argument
// types) are skipped by firing and by removal.
//
// The thread that runs the game only.
class EventHandler {
public:
    EventHandler() = delete;

    template <class... Args>
    static void RegisterEvent(const std::string& eventName, const Action<Args...>& action) {
        if (!action) return;
        RegisterEvent(eventName, MakeInvokable(action));
    }

    template <class Owner, class... Args>
    static void RegisterEvent(const Owner* obj, const std::string& eventName, const Action<Args...>& action) {
        if (!action) return;
        RegisterEvent(Action<>::IdentityOf(obj), eventName, MakeInvokable(action));
    }

    template <class... Args>
    static void ExecuteEvent(const std::string& eventName, std::type_identity_t<Args>... args) {
        Dispatch<Args...>([&eventName] { return GetActionList(eventName); }, args...);
    }

    template <class... Args, class Owner>
    static void ExecuteEvent(const Owner* obj, const std::string& eventName, std::type_identity_t<Args>... args) {
        const void* owner = Action<>::IdentityOf(obj);
        Dispatch<Args...>([owner, &eventName] { return GetActionList(owner, eventName); }, args...);
    }

    // Removes the oldest matching handler only.
    template <class... Args>
    static void UnregisterEvent(const std::string& eventName, const Action<Args...>& action) {
        ActionList* list = GetActionList(eventName);
        if (list == nullptr) return;
        RemoveOldest(*list, action);
        CheckForEventRemoval(eventName, *list);
    }

    template <class Owner, class... Args>
    static void UnregisterEvent(const Owner* obj, const std::string& eventName, const Action<Args...>& action) {
        const void* owner = Action<>::IdentityOf(obj);
        ActionList* list = GetActionList(owner, eventName);
        if (list == nullptr) return;
        RemoveOldest(*list, action);
        CheckForEventRemoval(owner, eventName, *list);
    }

    // For tests: empties both tables and the pool. Never call it while an event is firing.
    static void ResetForTests();
    static bool HasGlobalList(const std::string& eventName);
    template <class Owner>
    static bool HasOwner(const Owner* obj) {
        return HasOwnerKey(Action<>::IdentityOf(obj));
    }
    template <class Owner>
    static bool HasOwnerList(const Owner* obj, const std::string& eventName) {
        return GetActionList(Action<>::IdentityOf(obj), eventName) != nullptr;
    }
    // Idle wrappers of the kind for these argument types.
    template <class... Args>
    static std::size_t PoolSize() {
        return IdleCount(typeid(InvokableAction<Args...>));
    }

private:
    using ActionList = std::vector<std::unique_ptr<InvokableActionBase>>;
    struct Tables;
    static Tables& State();

    template <class... Args>
    static std::unique_ptr<InvokableActionBase> MakeInvokable(const Action<Args...>& action) {
        std::unique_ptr<InvokableAction<Args...>> invokable = GetInvokable<InvokableAction<Args...>>();
        invokable->Initialize(action);
        return invokable;
    }

    // An idle wrapper of this kind from the pool, or a new one when none is idle.
    template <class Invokable>
    static std::unique_ptr<Invokable> GetInvokable() {
        if (std::unique_ptr<InvokableActionBase> idle = TakeIdle(typeid(Invokable))) {
            // Each pool stack holds wrappers of exactly its key type.
            return std::unique_ptr<Invokable>(static_cast<Invokable*>(idle.release()));
        }
        return std::make_unique<Invokable>();
    }

    template <class... Args, class Lookup>
    static void Dispatch(const Lookup& lookup, std::type_identity_t<Args>&... args) {
        const ActionList* list = lookup();
        if (list == nullptr) return;
        // The count is read once, so handlers registered by a handler wait for the next firing.
        for (std::size_t i = list->size(); i-- > 0;) {
            if (i < list->size()) {
                if (auto* invokable = dynamic_cast<const InvokableAction<Args...>*>((*list)[i].get())) {
                    invokable->Invoke(args...);
                }
            }
            // A handler may have removed entries below us, or emptied and dropped the whole
            // list: look it up again and never index past its current end.
            list = lookup();
            if (list == nullptr) return;
        }
    }

    template <class... Args>
    static void RemoveOldest(ActionList& list, const Action<Args...>& action) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            auto* invokable = dynamic_cast<const InvokableAction<Args...>*>(it->get());
            if (invokable != nullptr && invokable->IsAction(action)) {
                ReturnInvokable(std::move(*it));
                list.erase(it);
                return;
            }
        }
    }

    static void RegisterEvent(const std::string& eventName, std::unique_ptr<InvokableActionBase> invokable);
    static void RegisterEvent(const void* owner, const std::string& eventName,
                              std::unique_ptr<InvokableActionBase> invokable);
    static std::unique_ptr<InvokableActionBase> TakeIdle(std::type_index kind);
    static void ReturnInvokable(std::unique_ptr<InvokableActionBase> invokable);
    static ActionList* GetActionList(const std::string& eventName);
    static ActionList* GetActionList(const void* owner, const std::string& eventName);
    // Both drop the list when it is empty (and the owner with its last list); the list
    // reference must not be used afterwards.
    static void CheckForEventRemoval(const std::string& eventName, const ActionList& actionList);
    static void CheckForEventRemoval(const void* owner, const std::string& eventName, const ActionList& actionList);
    static bool HasOwnerKey(const void* owner);
    static std::size_t IdleCount(std::type_index kind);
};
