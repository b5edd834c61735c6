#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/World.h"
#include "infra/MonoSingleton.h"

enum class PoolEnum : int32_t { Blueprint_Block = 0, RawBlock = 1, UIMenuBlock = 2 };

struct ObjectPoolItem {
    PoolEnum _type = PoolEnum::RawBlock;
    int32_t poolAmount = 0;
    const engine::Template* poolObject = nullptr;
};

// The pool of board cells: one last-in-first-out stack of returned objects per template.
class CreateController : public MonoSingleton<CreateController> {
public:
    explicit CreateController(std::vector<ObjectPoolItem> items = {}) : ListItemPool(std::move(items)) {}

    std::vector<ObjectPoolItem> ListItemPool;

    // An object of the first entry of that type, with its active state set as asked; none
    // when no entry has the type.
    engine::Node* GetPoolObject(PoolEnum type, bool active);
    void Despawn(engine::Node* object);
    void Preload();

    // Entries on a template's stack (duplicates included).
    size_t StackSize(const std::string& templateName) const;
    engine::Node* Container(const std::string& templateName) const;

protected:
    void Awake() override;

private:
    struct Pool {
        std::vector<engine::Ref<engine::Node>> stack;
        engine::Ref<engine::Node> container;
        int copies = 0;
    };
    engine::Node* Take(const engine::Template& t, bool active);
    Pool& PoolOf(const engine::Template& t);

    std::map<std::string, Pool> m_Pools;
    std::unordered_map<const engine::Node*, std::string> m_Owner;
};
