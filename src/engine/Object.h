#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "engine/Pool.h"

namespace engine {

// Base of everything in a scene. Each object owns a small life token that its handles share:
// destroying the object flips the token, so every handle tests absent at once and nobody
// ever follows a dangling pointer, even after the memory has been reclaimed.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { *m_Life = false; }

    bool IsAlive() const { return *m_Life; }

    // Scene objects are made and destroyed all through play; their memory is reused.
    static void* operator new(std::size_t size) { return PoolTake(size); }
    static void operator delete(void* p, std::size_t size) noexcept { PoolGive(p, size); }
    const std::shared_ptr<bool>& LifeToken() const { return m_Life; }

protected:
    void MarkDestroyed() { *m_Life = false; }

private:
    std::shared_ptr<bool> m_Life = std::allocate_shared<bool>(PoolAllocator<bool>(), true);
};

// A handle to a scene object that tests absent once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_Ptr(object), m_Life(object ? object->LifeToken() : nullptr) {}
    template <class U>
    Ref(const Ref<U>& other) : m_Ptr(other.Raw()), m_Life(other.Token()) {}

    T* Get() const { return (m_Life && *m_Life) ? m_Ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { m_Ptr = nullptr; m_Life.reset(); }

    // For conversions between handle types only.
    T* Raw() const { return m_Ptr; }
    const std::shared_ptr<bool>& Token() const { return m_Life; }

private:
    T* m_Ptr = nullptr;
    std::shared_ptr<bool> m_Life;
};

} // namespace engine
