#pragma once
#include <memory>

#include "engine/Object.h"

// A handle to something reached through an interface: a screen, a service, the level the worm
// plays in. When the implementation is a scene object, the handle reads as empty once that
// object is destroyed, so whoever holds it never calls into a dead component.
template <class I>
class InterfaceRef {
public:
    InterfaceRef() = default;
    explicit InterfaceRef(I* target) : m_Target(target) {
        if (auto* object = dynamic_cast<engine::Object*>(target)) m_Life = object->LifeToken();
    }
    I* Get() const {
        if (m_Life && !*m_Life) return nullptr;
        return m_Target;
    }
    explicit operator bool() const { return Get() != nullptr; }

private:
    I* m_Target = nullptr;
    std::shared_ptr<bool> m_Life;
};
