/*
 * Keeps a tree of nodes with their transforms and active state, and passes changes on to the
 * World. World-space values are worked out on demand by walking up through the parents, so a local
 * change needs no update below it, but a query costs more the deeper the node lies. The active
 * flag works the other way: it is stored per node, and SetActive and SetParent refresh it down the
 * subtree before they report the top node's change to the World. A node without a parent is listed
 * among the World's roots.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <cxxabi.h>

#include "engine/World.h"

namespace engine {

std::string DemangledTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates this buffer with malloc, so it is copied into a string and then
    // freed. On failure it is null, the raw type name is used, and freeing null does nothing.
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : type.name();
    std::free(raw);
    return name;
}

// ---- component -------------------------------------------------------------------------------

World& Component::GetWorld() const { return m_Node->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled || !IsAlive()) return;
    // The flag changes before the World is told, so code run by the notification already reads the
    // new state.
    m_Enabled = enabled;
    m_Node->GetWorld().OnEnabledChanged(this);
}

bool Component::IsActiveAndEnabled() const { return IsAlive() && m_Enabled && m_Node->ActiveInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!IsActiveAndEnabled()) return {};
    return GetWorld().GetTimeline().Start(std::move(routine), this);
}

void Component::StopRoutine(const RoutineHandle& handle) { GetWorld().GetTimeline().Stop(handle); }

void Component::StopAllRoutines() { GetWorld().GetTimeline().StopOwnedBy(this); }

std::string Component::TypeName() const { return DemangledTypeName(typeid(*this)); }

// ---- node ------------------------------------------------------------------------------------

Node::~Node() = default;

Node* Node::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return m_Children[static_cast<size_t>(index)];
}

// Takes the first living match on each level and never backs up. For "a/b" it looks for "a" here,
// then for "b" under that node; if a second child named "a" holds the "b", the result is nullptr.
Node* Node::Find(const std::string& path) const {
    const Node* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Node* next = nullptr;
        for (Node* c : at->m_Children) {
            if (c->IsAlive() && c->m_Name == part) {
                next = c;
                break;
            }
        }
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Node*>(at == this ? nullptr : at);
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = m_Parent; n; n = n->m_Parent) {
        if (n == ancestor) return true;
    }
    return false;
}

void Node::DetachChild(Node* child) {
    m_Children.erase(std::remove(m_Children.begin(), m_Children.end(), child), m_Children.end());
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    // Moving a node under itself or one of its descendants would close a loop, and the upward
    // walks would never end.
    if (parent == m_Parent || parent == this || (parent && parent->IsChildOf(this))) return;
    const bool wasActive = ActiveInHierarchy();
    // World values depend on the parent chain, so they must be read before the links change.
    const Vec3 worldPos = Position();
    const float worldRot = Rotation();
    const Vec3 worldScale = LossyScale();
    auto& roots = m_World->m_Roots;
    if (m_Parent) {
        m_Parent->DetachChild(this);
    } else {
        roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
    }
    m_Parent = parent;
    if (parent) {
        parent->m_Children.push_back(this);
    } else {
        roots.push_back(this);
    }
    RefreshActive();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Divides out the new parent's scale per axis: a world scale of 2 under a parent scale of
        // 4 gives a local scale of 0.5. A zero parent axis gives 0 rather than a division by zero.
        const Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
        m_LocalScale = {ps.x != 0 ? worldScale.x / ps.x : 0.0f, ps.y != 0 ? worldScale.y / ps.y : 0.0f,
                        ps.z != 0 ? worldScale.z / ps.z : 0.0f};
    }
    const bool nowActive = ActiveInHierarchy();
    if (wasActive != nowActive) m_World->OnActivationChanged(this, nowActive);
}

int Node::SiblingIndex() const {
    const auto& list = m_Parent ? m_Parent->m_Children : m_World->m_Roots;
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

void Node::SetSiblingIndex(int index) {
    auto& list = m_Parent ? m_Parent->m_Children : m_World->m_Roots;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The node is already out of the list, so the upper limit is the end position: among four
    // siblings, 1 << 30 becomes 3 and appends.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

Affine Node::LocalMatrix() const {
    return Affine::Trs(m_LocalPosition.XY(), m_LocalRotation, {m_LocalScale.x, m_LocalScale.y});
}

Affine Node::WorldMatrix() const { return m_Parent ? m_Parent->WorldMatrix() * LocalMatrix() : LocalMatrix(); }

Vec3 Node::TransformPoint(Vec3 local) const {
    const Vec2 p = WorldMatrix().Apply(local.XY());
    // Depth stays outside the 2D matrix: it is scaled and offset, but rotation leaves it alone.
    return {p.x, p.y, Position().z + local.z * LossyScale().z};
}

Vec3 Node::InverseTransformPoint(Vec3 world) const {
    const Vec2 p = WorldMatrix().Inverse().Apply(world.XY());
    const float sz = LossyScale().z;
    return {p.x, p.y, sz != 0.0f ? (world.z - Position().z) / sz : 0.0f};
}

Vec3 Node::Position() const {
    if (!m_Parent) return m_LocalPosition;
    // The parent's matrix is enough here, because a node's own rotation and scale do not move its
    // origin.
    const Vec2 p = m_Parent->WorldMatrix().Apply(m_LocalPosition.XY());
    return {p.x, p.y, m_Parent->Position().z + m_LocalPosition.z * m_Parent->LossyScale().z};
}

void Node::SetPosition(Vec3 world) {
    if (!m_Parent) {
        m_LocalPosition = world;
        return;
    }
    const Vec2 p = m_Parent->WorldMatrix().Inverse().Apply(world.XY());
    const float sz = m_Parent->LossyScale().z;
    m_LocalPosition = {p.x, p.y, sz != 0.0f ? (world.z - m_Parent->Position().z) / sz : 0.0f};
}

// Angles add up without wrapping, so 350 under a parent at 20 reads 370.
float Node::Rotation() const { return m_Parent ? m_Parent->Rotation() + m_LocalRotation : m_LocalRotation; }

void Node::SetRotation(float worldDegrees) {
    m_LocalRotation = m_Parent ? worldDegrees - m_Parent->Rotation() : worldDegrees;
}

Vec3 Node::LossyScale() const {
    if (!m_Parent) return m_LocalScale;
    const Vec3 p = m_Parent->LossyScale();
    return {p.x * m_LocalScale.x, p.y * m_LocalScale.y, p.z * m_LocalScale.z};
}

void Node::RefreshActive() {
    const bool active = m_ActiveSelf && (!m_Parent || m_Parent->m_ActiveInHierarchy);
    if (active == m_ActiveInHierarchy) return; // the subtree below already agrees
    // Must be set before the loop, because each child reads this flag from its parent.
    m_ActiveInHierarchy = active;
    for (Node* child : m_Children) {
        if (child->m_ActiveSelf) child->RefreshActive(); // an inactive child's subtree stays off either way
    }
}

void Node::SetActive(bool active) {
    if (m_ActiveSelf == active || !IsAlive()) return;
    const bool wasActive = ActiveInHierarchy();
    m_ActiveSelf = active;
    RefreshActive();
    const bool nowActive = ActiveInHierarchy();
    // Switching a node on beneath an inactive parent changes only its own flag, so nothing is
    // reported.
    if (wasActive != nowActive) m_World->OnActivationChanged(this, nowActive);
}

void Node::AttachComponent(Component* component) { m_World->OnComponentAdded(component); }

} // namespace engine
