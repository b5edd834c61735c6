/*
 * Hands out board cells by type and takes them back, so that returned objects are used again
 * before new ones are built. A request finds the first matching list entry, pops that template's
 * stack, and instantiates a copy when the stack has no usable object. m_Owner remembers which
 * template a copy came from, and Despawn uses it to find the stack to return to.
 */
#include "board/CreateController.h"

#include <cstdio>

void CreateController::Awake() {
    MonoSingleton<CreateController>::Awake();
    if (IsAlive()) Preload();
}

void CreateController::Preload() {
    for (const ObjectPoolItem& item : ListItemPool) {
        if (item.poolAmount <= 0 || !item.poolObject) continue;
        std::vector<engine::Node*> taken;
        for (int32_t i = 0; i < item.poolAmount; ++i) taken.push_back(Take(*item.poolObject, false));
        // Returned only after the whole batch is taken: giving each back at once would let the
        // next Take pop it again, and an amount of 3 would yield one object.
        for (engine::Node* n : taken) Despawn(n);
    }
}

engine::Node* CreateController::GetPoolObject(PoolEnum type, bool active) {
    for (const ObjectPoolItem& item : ListItemPool) {
        if (item._type != type) continue;
        return item.poolObject ? Take(*item.poolObject, active) : nullptr;
    }
    return nullptr;
}

CreateController::Pool& CreateController::PoolOf(const engine::Template& t) {
    Pool& pool = m_Pools[t.name];
    if (!pool.container) pool.container = GetWorld().CreateNode(t.name + "_pool");
    return pool;
}

engine::Node* CreateController::Take(const engine::Template& t, bool active) {
    Pool& pool = PoolOf(t);
    engine::Node* object = nullptr;
    while (!pool.stack.empty()) {
        engine::Ref<engine::Node> top = pool.stack.back();
        pool.stack.pop_back();
        // Destroyed objects and objects still in use (a duplicate entry) are skipped.
        if (!top || top->ActiveSelf()) continue;
        object = top.Get();
        break;
    }
    if (!object) {
        const int n = pool.copies++;
        char suffix[16];
        // Copies count from 0 with at least two digits: _00, _09, then _10.
        std::snprintf(suffix, sizeof suffix, n <= 9 ? "_0%d" : "_%d", n);
        object = GetWorld().Instantiate(t, pool.container.Get());
        if (!object) return nullptr;
        object->SetName(t.name + suffix);
        m_Owner[object] = t.name;
    }
    object->SetActive(active);
    return object;
}

void CreateController::Despawn(engine::Node* object) {
    if (!object) return;
    // Inactive before it goes on the stack, because Take skips active entries. An object with no
    // recorded template is hidden but not stacked.
    object->SetActive(false);
    auto owner = m_Owner.find(object);
    if (owner == m_Owner.end()) return;
    auto pool = m_Pools.find(owner->second);
    if (pool != m_Pools.end()) pool->second.stack.emplace_back(object);
}

size_t CreateController::StackSize(const std::string& templateName) const {
    auto it = m_Pools.find(templateName);
    return it == m_Pools.end() ? 0 : it->second.stack.size();
}

engine::Node* CreateController::Container(const std::string& templateName) const {
    auto it = m_Pools.find(templateName);
    return it == m_Pools.end() ? nullptr : it->second.container.Get();
}
