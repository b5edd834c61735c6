#pragma once
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "infra/GameContext.h"

// Tests start every case from a clean state: each singleton type registers a reset here, and
// ResetAll() clears every record of the game context current on this thread.
class SingletonRegistry {
public:
    using ResetFn = void (*)();
    static void Register(ResetFn reset);
    static void ResetAll();
};

// Base of the game's long-lived managers: the first instance that wakes (or that the accessor
// finds in the scene) stays the instance; later duplicates destroy themselves. The record
// belongs to the game (GameContext): each game has its own instance of every manager.
template <class T>
class MonoSingleton : public engine::Component {
public:
    static T* Instance();
    static bool isTemporaryInstance() { return Record().temporary; }
    static bool HasInstance() { return static_cast<bool>(Record().instance); }

    // Runs once per type for each game, on the first instance recorded.
    virtual void Init() {}

protected:
    void Awake() override;
    void OnApplicationQuit() override { Record().instance.Reset(); }

private:
    struct InstanceRecord {
        engine::Ref<T> instance;
        bool temporary = false;
        bool initialized = false;
    };
    static InstanceRecord& Record() { return GameContext::Local<InstanceRecord>(); }
    static void EnsureRegistered();
    static void Reset() { Record() = InstanceRecord{}; }
};

template <class T>
void MonoSingleton<T>::EnsureRegistered() {
    static const bool registered = [] {
        SingletonRegistry::Register(&MonoSingleton<T>::Reset);
        return true;
    }();
    (void)registered;
}

template <class T>
T* MonoSingleton<T>::Instance() {
    EnsureRegistered();
    InstanceRecord& state = Record();
    if (state.instance) return state.instance.Get();
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    state.instance = world->FindObjectOfType<T>();
    if (!state.instance) {
        const std::string name = engine::DemangledTypeName(typeid(T));
        engine::Log::Warning("No instance of " + name + ", a temporary one is created.");
        state.temporary = true;
        engine::Node* node = world->CreateNode("Temp Instance of " + name);
        state.instance = node->AddComponent<T>();
        if (!state.instance) engine::Log::Error("Problem during the creation of " + name);
    }
    if (!state.initialized && state.instance) {
        state.initialized = true;
        state.instance->Init();
    }
    return state.instance.Get();
}

template <class T>
void MonoSingleton<T>::Awake() {
    EnsureRegistered();
    T* self = static_cast<T*>(this);
    InstanceRecord& state = Record();
    if (!state.instance) {
        state.instance = self;
    } else if (state.instance.Get() != self) {
        engine::Log::Error("Another instance of " + TypeName() + " is already exist! Destroying self...");
        GetWorld().Destroy(this);
        return;
    }
    if (!state.initialized) {
        state.initialized = true;
        state.instance->Init();
    }
}

// A lighter base that only finds and records an instance; nothing is ever created.
template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance();
    static bool HasInstance() { return static_cast<bool>(Record()); }
    void Destroy() {
        if (Record().Get() == static_cast<T*>(this)) Record().Reset();
    }

protected:
    void Awake() override {
        EnsureRegistered();
        if (!Record()) Record() = static_cast<T*>(this);
    }
    void OnDestroy() override { Destroy(); }

private:
    struct InstanceRecord {
        engine::Ref<T> instance;
    };
    static engine::Ref<T>& Record() { return GameContext::Local<InstanceRecord>().instance; }
    static void EnsureRegistered() {
        static const bool registered = [] {
            SingletonRegistry::Register([] { Record().Reset(); });
            return true;
        }();
        (void)registered;
    }
};

template <class T>
T* Singleton<T>::Instance() {
    EnsureRegistered();
    engine::Ref<T>& record = Record();
    if (record) return record.Get();
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    record = world->FindObjectOfType<T>();
    if (!record) {
        for (engine::Node* root : world->Roots()) {
            if (T* found = root->GetComponentInChildren<T>(true)) {
                record = found;
                break;
            }
        }
    }
    return record.Get();
}
