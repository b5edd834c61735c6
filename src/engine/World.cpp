/*
 * Holds the nodes and components of one running game and drives them frame by frame. Nodes own
 * their components, while the world's other lists hold raw pointers to them, so destroying is
 * split in two: Destroy runs the handlers and marks objects dead at once, and Sweep frees them
 * near the end of Tick, after the lists have dropped them. Awaken, Enable and Disable guard their
 * handlers with flags on the component, so creation, activation and enabling can all call them
 * freely.
 */
#include "engine/World.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"

namespace engine {
namespace {
// One per thread, so that games running in threads of their own each see their world.
World*& CurrentWorld() {
    thread_local World* current = nullptr;
    return current;
}
} // namespace

World::World() : m_Tweens(m_Timeline, m_Random) {
    m_Previous = CurrentWorld();
    CurrentWorld() = this;
}

World::~World() {
    // Components hear OnDisable/OnDestroy while every object still exists; then memory goes.
    for (auto it = m_Components.rbegin(); it != m_Components.rend(); ++it) {
        Component* c = *it;
        if (!c->IsAlive()) continue;
        Disable(c);
        if (c->m_Awoken) c->OnDestroy();
        c->MarkDestroyed();
    }
    // Tweens hold raw node pointers, so they go before the nodes are freed.
    m_Timeline.KillAll(false);
    for (auto& n : m_Nodes) n->MarkDestroyed();
    m_Components.clear();
    m_Colliders.clear();
    m_Updating.clear();
    m_Roots.clear();
    m_Nodes.clear();
    m_Ui.reset();
    // Only a world that is still current hands back to the one before it, so nested worlds on a
    // thread should end newest first.
    if (CurrentWorld() == this) CurrentWorld() = m_Previous;
}

World* World::Current() { return CurrentWorld(); }

World* World::MakeCurrent(World* world) {
    World* previous = CurrentWorld();
    CurrentWorld() = world;
    return previous;
}


Node* World::CreateNode(const std::string& name, Node* parent) {
    m_Nodes.push_back(std::unique_ptr<Node>(new Node(*this, name)));
    Node* n = m_Nodes.back().get();
    n->m_Slot = m_Nodes.size() - 1;
    m_Roots.push_back(n);
    if (parent) n->SetParent(parent, false);
    return n;
}

void World::RegisterTemplate(Template t) {
    std::string name = t.name;
    m_Templates[name] = std::move(t);
}

const Template* World::FindTemplate(const std::string& name) const {
    auto it = m_Templates.find(name);
    return it == m_Templates.end() ? nullptr : &it->second;
}

Node* World::Instantiate(const Template& t, Node* parent) {
    Node* n = t.build ? t.build(*this) : CreateNode(t.name);
    if (!n) return nullptr;
    if (parent) n->SetParent(parent, false);
    return n;
}

Node* World::FindNode(const std::string& path) const {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (Node* root : m_Roots) {
        if (!root->IsAlive() || root->Name() != first) continue;
        if (slash == std::string::npos) return root;
        // For "A/B/C" the root A is asked for "B/C"; if it has none, a later root also named A is
        // tried.
        if (Node* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// ---- lifecycle -------------------------------------------------------------------------------

void World::OnComponentAdded(Component* c) {
    c->m_Slot = m_Components.size();
    m_Components.push_back(c);
    if (auto* col = dynamic_cast<Collider2D*>(c)) m_Colliders.push_back(col);
    if (!HasNoUpdate(c)) m_Updating.push_back(c);
    if (c->m_Node->ActiveInHierarchy()) {
        Awaken(c);
        if (c->IsAlive()) Enable(c);
    }
}

void World::Awaken(Component* c) {
    if (c->m_Awoken || !c->IsAlive()) return;
    // Set before the call, so that an activation change made inside Awake cannot run it twice.
    c->m_Awoken = true;
    c->Awake();
}

void World::Enable(Component* c) {
    if (!c->IsAlive() || !c->m_Enabled || c->m_EnabledCalled || !c->m_Node->ActiveInHierarchy()) return;
    c->m_EnabledCalled = true;
    c->OnEnable();
    if (!c->m_Started && !c->m_StartQueued && c->IsAlive()) {
        // Without this flag, going off and on again within a frame would queue Start twice.
        c->m_StartQueued = true;
        m_PendingStart.emplace_back(c);
    }
}

void World::Disable(Component* c) {
    if (!c->m_EnabledCalled) return;
    c->m_EnabledCalled = false;
    c->OnDisable();
}

void World::OnEnabledChanged(Component* c) {
    if (c->m_Enabled) {
        Enable(c);
    } else {
        Disable(c);
    }
}

void World::OnActivationChanged(Node* root, bool nowActive) {
    // Walk the subtree; children whose own flag is off stay as they were. The handlers called
    // below may change activation again, so each depth of that has its own lists.
    if (m_ActivationDepth == m_ActivationScratch.size()) m_ActivationScratch.push_back(std::make_unique<ActivationScratch>());
    // Each pair of lists sits behind its own pointer, so this reference holds when a nested call
    // grows the outer vector.
    ActivationScratch& scratch = *m_ActivationScratch[m_ActivationDepth];
    ++m_ActivationDepth;
    std::vector<Node*>& stack = scratch.stack;
    std::vector<Component*>& touched = scratch.touched;
    stack.assign(1, root);
    touched.clear();
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n != root && !n->m_ActiveSelf) continue;
        for (auto& c : n->m_Components) touched.push_back(c.get());
        // Pushed last to first, so that children are popped in their own order, after their
        // parent.
        for (auto it = n->m_Children.rbegin(); it != n->m_Children.rend(); ++it) stack.push_back(*it);
    }
    if (nowActive) {
        // Two passes, so the gathered components have all been through Awaken before the first
        // OnEnable. Handlers may destroy some of them meanwhile; the pointers stay valid until
        // Sweep, and Awaken and Enable skip the dead.
        for (Component* c : touched) Awaken(c);
        for (Component* c : touched) Enable(c);
    } else {
        for (Component* c : touched) {
            if (!c->IsAlive()) continue;
            Disable(c);
            m_Timeline.StopOwnedBy(c);
        }
    }
    --m_ActivationDepth;
}

// The component stays in memory and in its lists until Sweep, so loops that are part-way through
// those lists are not disturbed.
void World::Destroy(Component* c) {
    if (!c || !c->IsAlive()) return;
    Disable(c);
    m_Timeline.StopOwnedBy(c);
    if (c->m_Awoken) c->OnDestroy();
    c->MarkDestroyed();
    m_Dirty = true;
    m_FirstDeadComponent = std::min(m_FirstDeadComponent, c->m_Slot);
    if (c->m_Node->IsAlive()) m_TrimNodes.push_back(c->m_Node);
    if (dynamic_cast<Collider2D*>(c)) m_CollidersDirty = true;
}

void World::DestroyTree(Node* node) {
    // Walks a copy, since handlers may change the children. Subtrees die before their parent.
    for (Node* child : std::vector<Node*>(node->m_Children)) DestroyTree(child);
    for (auto& c : node->m_Components) Destroy(c.get());
    node->MarkDestroyed();
    m_DeadNodes.push_back(node);
}

void World::Destroy(Node* node) {
    if (!node || !node->IsAlive()) return;
    if (node->m_Parent) {
        node->m_Parent->DetachChild(node);
    } else {
        m_Roots.erase(std::remove(m_Roots.begin(), m_Roots.end(), node), m_Roots.end());
    }
    DestroyTree(node);
    m_Timeline.Kill(node, false);
    m_Dirty = true;
}

void World::Sweep() {
    if (!m_Dirty) return;
    m_Dirty = false;
    // Components keep their creation order: close the gaps from the first one destroyed on.
    if (m_FirstDeadComponent < m_Components.size()) {
        // With slots 0 to 4 and 1 and 3 dead, 2 moves to 1, 4 moves to 2 and the list shrinks to
        // 3.
        size_t keep = m_FirstDeadComponent;
        for (size_t i = keep; i < m_Components.size(); ++i) {
            Component* c = m_Components[i];
            if (!c->IsAlive()) continue;
            c->m_Slot = keep;
            m_Components[keep++] = c;
        }
        m_Components.resize(keep);
    }
    m_FirstDeadComponent = static_cast<size_t>(-1);
    if (m_CollidersDirty) {
        m_CollidersDirty = false;
        m_Colliders.erase(std::remove_if(m_Colliders.begin(), m_Colliders.end(),
                                         [](Collider2D* c) { return !c->IsAlive(); }),
                          m_Colliders.end());
    }
    // Raw pointers to dead components have to leave these lists before the nodes' own lists
    // release the memory below.
    m_Updating.erase(std::remove_if(m_Updating.begin(), m_Updating.end(), [](Component* c) { return !c->IsAlive(); }),
                     m_Updating.end());
    for (Node* n : m_TrimNodes) {
        if (!n->IsAlive()) continue; // went with its node, below
        auto& comps = n->m_Components;
        comps.erase(std::remove_if(comps.begin(), comps.end(), [](const auto& c) { return !c->IsAlive(); }),
                    comps.end());
    }
    m_TrimNodes.clear();
    // Nodes are owned in no particular order: each dead one trades places with the last.
    for (Node* n : m_DeadNodes) {
        // With A, B, C and B dead, C moves to slot 1 and B is popped from the end, which frees it
        // along with its components.
        const size_t i = n->m_Slot;
        if (i != m_Nodes.size() - 1) {
            std::swap(m_Nodes[i], m_Nodes.back());
            m_Nodes[i]->m_Slot = i;
        }
        m_Nodes.pop_back();
    }
    m_DeadNodes.clear();
}

double World::SecondsUntilWork() const {
    // A component made since the last frame starts in the next one, and may ask for more then.
    if (!m_PendingStart.empty() || m_Timeline.ChangesEveryFrame()) return 0.0;
    return std::min(m_Timeline.SecondsUntilDue(), m_WakeWithin);
}

void World::Tick(float dt) {
    ++m_Frame;
    // A wake request lasts one frame: SecondsUntilWork takes the smaller of this and the
    // timeline's next due time, and infinity asks for nothing.
    m_WakeWithin = std::numeric_limits<double>::infinity();
    m_Timeline.Advance(dt);
    m_Audio.Advance(m_Timeline.DeltaTime(TimeKind::Unscaled));

    // Start runs before the first Update of every component that became active and enabled.
    // Those enabled meanwhile start next frame; both lists keep their room.
    std::vector<Ref<Component>>& starting = m_Starting;
    starting.swap(m_PendingStart);
    for (auto& ref : starting) {
        Component* c = ref.Get();
        if (!c) continue;
        // Cleared before the checks below, so a component that is inactive now can be queued by a
        // later Enable.
        c->m_StartQueued = false;
        if (c->m_Started) continue;
        if (!c->IsActiveAndEnabled()) continue; // queued again when it is next enabled
        c->m_Started = true;
        c->Start();
    }
    starting.clear();

    // Pointer events before Update, so a tap's handlers and the frame's work see one state.
    if (m_Ui) {
        m_Ui->Layout();
        m_Ui->ProcessInput(m_Timeline.Now(TimeKind::Unscaled));
    }

    // Components made during the pass wait for the next frame.
    const size_t count = m_Updating.size();
    // Indexed rather than iterated, because Update may add components and make m_Updating
    // reallocate. The list is not shrunk until PruneUpdating and Sweep.
    for (size_t i = 0; i < count; ++i) {
        Component* c = m_Updating[i];
        if (!c->m_Started || !c->IsActiveAndEnabled()) continue;
        c->Update();
        if (c->m_NoUpdate) m_UpdatingStale = true;
    }
    PruneUpdating();
    m_Timeline.RunFrameRoutines();
    m_Input.EndFrame();
    Sweep();
    if (m_AfterFrame) {
        // Taken out first, so the work can set a new m_AfterFrame for the next frame. It runs
        // after Sweep, so what it destroys is freed by the next Tick.
        std::function<void()> work = std::move(m_AfterFrame);
        m_AfterFrame = nullptr;
        work();
    }
}

bool World::HasNoUpdate(const Component* c) const {
    if (c->m_NoUpdate) return true;
    // The exact runtime type counts, so a class derived from a listed one is judged by itself.
    const std::type_info& type = typeid(*c);
    for (const std::type_info* t : m_NoUpdateTypes) {
        if (*t == type) return true;
    }
    return false;
}

// One flagged component teaches the world its type: others of that type leave the list here, and
// OnComponentAdded keeps later ones out. This has to wait until the update pass is over, as that
// loop counts on the list keeping its length.
void World::PruneUpdating() {
    if (!m_UpdatingStale) return;
    m_UpdatingStale = false;
    for (Component* c : m_Updating) {
        if (!c->m_NoUpdate) continue;
        const std::type_info& type = typeid(*c);
        if (std::none_of(m_NoUpdateTypes.begin(), m_NoUpdateTypes.end(), [&](const std::type_info* t) { return *t == type; })) {
            m_NoUpdateTypes.push_back(&type);
        }
    }
    m_Updating.erase(std::remove_if(m_Updating.begin(), m_Updating.end(), [this](Component* c) { return HasNoUpdate(c); }),
                     m_Updating.end());
}

void World::Quit() {
    m_QuitRequested = true;
    // The size is read again on each turn, so components added by a quit handler are told as well.
    for (size_t i = 0; i < m_Components.size(); ++i) {
        if (m_Components[i]->IsAlive()) m_Components[i]->OnApplicationQuit();
    }
}

// ---- queries ---------------------------------------------------------------------------------

Collider2D* World::OverlapPoint(Vec2 point, uint32_t layerMask) const {
    for (Collider2D* col : m_Colliders) {
        const int layer = col->GetNode().Layer();
        // Layer 3 tests the mask against 8, and the range check keeps the shift within 32 bits.
        // Colliders are tried in the order they were added, and the first hit wins.
        if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) continue;
        if (!col->IsActiveAndEnabled()) continue;
        if (col->OverlapPoint(point)) return col;
    }
    return nullptr;
}

void World::CollectRenderers(const Node* node, std::vector<const Renderer*>& out) const {
    // The node's own flag is enough, because the walk comes down from the roots and stops at an
    // inactive node.
    if (!node->ActiveSelf() || !node->IsAlive()) return;
    for (const auto& c : node->Components()) {
        if (!c->IsAlive() || !c->Enabled()) continue;
        if (c->IsKind(ComponentKind::kRenderer)) out.push_back(static_cast<const Renderer*>(c.get()));
    }
    for (const Node* child : node->Children()) CollectRenderers(child, out);
}

// Renderers, UI and the extra pass fill one list, which is sorted last so that late entries are
// ordered too. The returned reference is to a member that the next call overwrites.
const DrawList& World::BuildDrawList() {
    m_DrawList.Clear();
    m_DrawList.camera = m_Camera;
    std::vector<const Renderer*>& renderers = m_Renderers; // keeps its room from frame to frame
    renderers.clear();
    for (const Node* root : m_Roots) CollectRenderers(root, renderers);
    for (const Renderer* r : renderers) r->Emit(m_DrawList);
    if (m_Ui) m_Ui->Emit(m_DrawList);
    if (m_DrawPass) m_DrawPass(m_DrawList);
    m_DrawList.SortForDrawing();
    return m_DrawList;
}

} // namespace engine
