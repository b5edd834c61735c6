#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class World;
class Node;
struct RoutineHandle;
class Routine;

// The few component types the engine's per-frame passes look for on every node (renderers,
// the UI's rects, graphics, groups and masks). They mark themselves when made, so finding
// them is a bit test instead of a dynamic_cast per component per frame.
namespace ComponentKind {
constexpr uint8_t kRenderer = 1;
constexpr uint8_t kRectTransform = 2;
constexpr uint8_t kGraphic = 4;
constexpr uint8_t kCanvasGroup = 8;
constexpr uint8_t kRectMask = 16;
constexpr uint8_t kCanvas = 32;
} // namespace ComponentKind
// The kind of exactly this type (not of types derived from it); 0 for the rest.
template <class T>
inline constexpr uint8_t kKindOf = 0;

// Behaviour attached to a node. Lifecycle:
//   Awake      once, when the component is created on an active node, or when its node first becomes active;
//   OnEnable   whenever it becomes enabled on an active node (after Awake the first time);
//   Start      once, before its first Update, in the first frame after it is first active and enabled;
//   Update     every frame while active and enabled;
//   OnDisable  when it stops being active and enabled (also before destruction);
//   OnDestroy  once, when destroyed. Destroyed components test absent through every Ref at once.
class Component : public Object {
public:
    ~Component() override = default;

    Node& GetNode() const { return *m_Node; }
    World& GetWorld() const;

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool Started() const { return m_Started; }

    template <class T>
    T* GetComponent() const;

    // Timed routines owned by this component; they stop when it is destroyed or its node is deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Type name as written in code (namespaces included, e.g. "GameManager").
    std::string TypeName() const;
    bool IsKind(uint8_t kind) const { return (m_Kinds & kind) != 0; }

protected:
    void MarkKind(uint8_t kind) { m_Kinds |= kind; }
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // Only reached by components without per-frame work of their own: the world stops
    // calling them (and every component of the same type) from then on.
    virtual void Update() { m_NoUpdate = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

private:
    friend class World;
    friend class Node;
    Node* m_Node = nullptr;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_StartQueued = false;
    bool m_EnabledCalled = false; // OnEnable ran and OnDisable has not
    bool m_NoUpdate = false;
    size_t m_Slot = 0; // place in the world's list of components
    uint8_t m_Kinds = 0;
};

class Node : public Object {
public:
    ~Node() override;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    World& GetWorld() const { return *m_World; }

    // Hierarchy.
    Node* Parent() const { return m_Parent; }
    const std::vector<Node*>& Children() const { return m_Children; }
    int ChildCount() const { return static_cast<int>(m_Children.size()); }
    Node* GetChild(int index) const;
    // Child by name, or a path "a/b/c" below this node; nullptr when absent.
    Node* Find(const std::string& path) const;
    // Reparents; with worldPositionStays the world position, rotation and scale are kept.
    void SetParent(Node* parent, bool worldPositionStays = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Node* ancestor) const;

    // Transform. Rotation is about the axis facing the viewer, in degrees.
    Vec3 LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(Vec3 p) { m_LocalPosition = p; }
    Vec3 LocalScale() const { return m_LocalScale; }
    void SetLocalScale(Vec3 s) { m_LocalScale = s; }
    float LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(float degrees) { m_LocalRotation = degrees; }

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    float Rotation() const;
    void SetRotation(float worldDegrees);
    Vec3 LossyScale() const;
    Affine LocalMatrix() const;
    Affine WorldMatrix() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Activation. The hierarchy's answer is kept up to date on every change of a node's own
    // flag or parent, so asking is free.
    bool ActiveSelf() const { return m_ActiveSelf; }
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy && IsAlive(); }
    void SetActive(bool active);

    int Layer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;
    const ComponentList& Components() const { return m_Components; }

private:
    friend class World;
    Node(World& world, std::string name) : m_World(&world), m_Name(std::move(name)) {}
    void AttachComponent(Component* component);
    void DetachChild(Node* child);
    void RefreshActive();

    World* m_World;
    std::string m_Name;
    Node* m_Parent = nullptr;
    std::vector<Node*> m_Children;
    ComponentList m_Components;
    Vec3 m_LocalPosition{};
    Vec3 m_LocalScale{1.0f, 1.0f, 1.0f};
    float m_LocalRotation = 0.0f;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true; // own flag and every ancestor's
    int m_Layer = 0;
    size_t m_Slot = 0; // place in the world's list of nodes
};

std::string DemangledTypeName(const std::type_info& type);

template <class T>
T* Component::GetComponent() const {
    return m_Node->GetComponent<T>();
}

template <class T, class... Args>
T* Node::AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    raw->m_Node = this;
    m_Components.push_back(std::move(owned));
    AttachComponent(raw);
    return raw;
}

template <class T>
T* Node::GetComponent() const {
    for (const auto& c : m_Components) {
        if (!c->IsAlive()) continue;
        if constexpr (kKindOf<T> != 0) {
            if (c->IsKind(kKindOf<T>)) return static_cast<T*>(c.get());
        } else if (auto* t = dynamic_cast<T*>(c.get())) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_Components) {
        if (!c->IsAlive()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (Node* child : m_Children) {
        if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    for (T* own : GetComponents<T>()) out.push_back(own);
    for (Node* child : m_Children) {
        for (T* found : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(found);
    }
    return out;
}

template <class T>
T* Node::GetComponentInParent() const {
    for (const Node* n = this; n != nullptr; n = n->m_Parent) {
        if (T* found = n->GetComponent<T>()) return found;
    }
    return nullptr;
}

} // namespace engine
