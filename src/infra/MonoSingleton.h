/*
 * Gives a component type one shared instance, reachable through a static accessor. The instance is
 * recorded either by its own Awake or by the first Instance() call that finds it in the current
 * world, whichever comes first. MonoSingleton creates a temporary instance when the search fails
 * and runs Init once, while Singleton only searches. The records are statics that outlive a world,
 * so each type registers a reset with SingletonRegistry the first time either path is used.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/World.h"

// Tests start every case from a clean process state: each singleton type registers a reset here.
class SingletonRegistry {
public:
    using ResetFn = void (*)();
    static void Register(ResetFn reset);
    static void ResetAll();
};

// Base of the game's long-lived managers: the first instance that wakes (or that the accessor
// finds in the scene) stays the instance; later duplicates destroy themselves.
template <class T>
class MonoSingleton : public engine::Component {
public:
    static T* Instance();
    // Stays true once Instance() has had to create an instance, until the registry's reset.
    static bool isTemporaryInstance() { return s_isTemporaryInstance; }
    // Does not search, so it can be false while an instance that nobody has recorded yet sits in
    // the scene.
    static bool HasInstance() { return static_cast<bool>(s_Instance); }

    // Runs once per type for the whole process, on the first instance recorded.
    virtual void Init() {}

protected:
    void Awake() override;
    // Only the record is cleared. The initialized flag stays set, so an instance recorded later
    // gets no Init until the registry's reset.
    void OnApplicationQuit() override { s_Instance.Reset(); }

private:
    static void EnsureRegistered();
    static void Reset() {
        s_Instance.Reset();
        s_isTemporaryInstance = false;
        s_isInitialized = false;
    }
    static inline engine::Ref<T> s_Instance;
    static inline bool s_isTemporaryInstance = false;
    static inline bool s_isInitialized = false;
    // Reset leaves this set because the registry keeps its list; clearing it would add the same
    // reset again.
    static inline bool s_Registered = false;
};

template <class T>
void MonoSingleton<T>::EnsureRegistered() {
    if (s_Registered) return;
    s_Registered = true;
    SingletonRegistry::Register(&MonoSingleton<T>::Reset);
}

template <class T>
T* MonoSingleton<T>::Instance() {
    EnsureRegistered();
    if (s_Instance) return s_Instance.Get();
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    s_Instance = world->FindObjectOfType<T>();
    if (!s_Instance) {
        const std::string name = engine::DemangledTypeName(typeid(T));
        engine::Log::Warning("No instance of " + name + ", a temporary one is created.");
        s_isTemporaryInstance = true;
        engine::Node* node = world->CreateNode("Temp Instance of " + name);
        s_Instance = node->AddComponent<T>();
        if (!s_Instance) engine::Log::Error("Problem during the creation of " + name);
    }
    if (!s_isInitialized && s_Instance) {
        // Set before the call, so an Init that itself uses Instance() does not start Init a second
        // time.
        s_isInitialized = true;
        s_Instance->Init();
    }
    return s_Instance.Get();
}

template <class T>
void MonoSingleton<T>::Awake() {
    EnsureRegistered();
    T* self = static_cast<T*>(this);
    // An instance that Instance() found before it woke is already recorded as itself, so it passes
    // both branches and is not taken for a duplicate.
    if (!s_Instance) {
        s_Instance = self;
    } else if (s_Instance.Get() != self) {
        engine::Log::Error("Another instance of " + TypeName() + " is already exist! Destroying self...");
        GetWorld().Destroy(this);
        // Leaves only this base method; an override that calls it carries on with its own code.
        return;
    }
    if (!s_isInitialized) {
        s_isInitialized = true;
        s_Instance->Init();
    }
}

// A lighter base that only finds and records an instance; nothing is ever created.
template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance();
    static bool HasInstance() { return static_cast<bool>(s_instance); }
    // Forgets the record if it names this component; the component itself is not destroyed, and a
    // duplicate leaves the record alone.
    void Destroy() {
        if (s_instance.Get() == static_cast<T*>(this)) s_instance.Reset();
    }

protected:
    void Awake() override {
        EnsureRegistered();
        // A later duplicate is simply not recorded and stays alive, unlike in MonoSingleton.
        if (!s_instance) s_instance = static_cast<T*>(this);
    }
    void OnDestroy() override { Destroy(); }

private:
    static void EnsureRegistered() {
        if (s_Registered) return;
        s_Registered = true;
        SingletonRegistry::Register([] { s_instance.Reset(); });
    }
    static inline engine::Ref<T> s_instance;
    static inline bool s_Registered = false;
};

template <class T>
T* Singleton<T>::Instance() {
    EnsureRegistered();
    if (s_instance) return s_instance.Get();
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    s_instance = world->FindObjectOfType<T>();
    if (!s_instance) {
        // Second search, tried only when the first finds nothing; it stops at the first root with
        // a match.
        for (engine::Node* root : world->Roots()) {
            if (T* found = root->GetComponentInChildren<T>(true)) {
                s_instance = found;
                break;
            }
        }
    }
    return s_instance.Get();
}
