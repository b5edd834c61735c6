#pragma once
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Timeline.h"
#include "engine/Tweens.h"
#include "engine/WorldUi.h"
#include "engine/audio/Audio.h"

namespace engine {

// A template builds a fresh node tree (the engine's prefab). The world names the copy.
struct Template {
    std::string name;
    std::function<Node*(World& world)> build;
};

// The scene and everything that runs it. Time enters only through Tick(dt).
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that game code on this thread talks to (the most recently created one that
    // still exists, unless another was made current since).
    static World* Current();
    // Makes `world` (or none) the current one of this thread; returns the one it replaces.
    static World* MakeCurrent(World* world);

    // Scene.
    Node* CreateNode(const std::string& name, Node* parent = nullptr);
    void Destroy(Node* node);
    void Destroy(Component* component);
    const std::vector<Node*>& Roots() const { return m_Roots; }
    Node* FindNode(const std::string& path) const; // "root/child/..."

    void RegisterTemplate(Template t);
    const Template* FindTemplate(const std::string& name) const;
    Node* Instantiate(const Template& t, Node* parent = nullptr);

    // First component of type T on an active node, in creation order.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    // Frame. Order: due work in time order and tweens, then Start for new components,
    // Update, routines waiting for a frame, and finally the sweep of destroyed objects.
    void Tick(float dt);
    // Work to run once the current frame has ended, before Tick returns; it may tick frames of
    // its own (a level played forward at once). A later call replaces work not yet run.
    void AfterFrame(std::function<void()> work) { m_AfterFrame = std::move(work); }
    uint64_t FrameCount() const { return m_Frame; }
    float DeltaTime() const { return m_Timeline.DeltaTime(TimeKind::Scaled); }
    float UnscaledDeltaTime() const { return m_Timeline.DeltaTime(TimeKind::Unscaled); }
    double Time() const { return m_Timeline.Now(TimeKind::Scaled); }
    double UnscaledTime() const { return m_Timeline.Now(TimeKind::Unscaled); }
    float TimeScale() const { return m_Timeline.TimeScale(); }
    void SetTimeScale(float scale) { m_Timeline.SetTimeScale(scale); }

    // For a loop that would rather sleep than tick an idle frame: real seconds until a frame
    // could show or sound different from the last (0: any frame may; infinite: nothing will
    // before input). Due work counts, and what components asked for in the last frame.
    double SecondsUntilWork() const;
    // A component that counts time in its Update (a countdown on screen, a service's answer
    // that falls due) asks to be updated again within `seconds` real seconds. An ask lasts one
    // frame: it is made again each Update for as long as it holds.
    void WakeWithin(double seconds) { m_WakeWithin = std::min(m_WakeWithin, std::max(0.0, seconds)); }

    Timeline& GetTimeline() { return m_Timeline; }
    Tweens& GetTweens() { return m_Tweens; }
    TweenHandle DelayedCall(float delay, std::function<void()> callback, TimeKind kind = TimeKind::Unscaled) {
        return m_Timeline.DelayedCall(delay, std::move(callback), kind);
    }

    // Point query against colliders of active nodes on the layers in the mask; the first
    // created collider that covers the point, or none.
    Collider2D* OverlapPoint(Vec2 point, uint32_t layerMask = Layers::kAll) const;

    // Drawing is data: the scene's renderers, sorted for drawing.
    const DrawList& BuildDrawList();
    const DrawList& LastDrawList() const { return m_DrawList; }
    // A pass over every frame's items once all are emitted, before they are sorted: what the
    // game recolours as a whole (its palette) is done there, the same for every front end.
    void SetDrawPass(std::function<void(DrawList&)> pass) { m_DrawPass = std::move(pass); }
    Camera& GetCamera() { return m_Camera; }
    const Camera& GetCamera() const { return m_Camera; }

    Input& GetInput() { return m_Input; }
    // The UI of this world (canvases, pointer events), installed by whoever composes the game
    // (engine::UiSystem::Of makes it on first use); none in a world without screens.
    IWorldUi* InstalledUi() const { return m_Ui.get(); }
    void InstallUi(std::unique_ptr<IWorldUi> ui) { m_Ui = std::move(ui); }
    Random& Rng() { return m_Random; }
    // Clips and sources; their clock advances with real time in Tick.
    AudioSystem& Audio() { return m_Audio; }

    // The preference store (not owned). Until one is set, an in-memory store is used.
    IPreferenceStore& Prefs() { return m_Prefs ? *m_Prefs : m_MemoryPrefs; }
    void SetPrefs(IPreferenceStore* store) { m_Prefs = store; }

    const std::string& Version() const { return m_Version; }
    void SetVersion(std::string version) { m_Version = std::move(version); }

    // Quitting: components hear OnApplicationQuit; the platform stops when it sees the flag.
    void Quit();
    bool QuitRequested() const { return m_QuitRequested; }

    // Internal: component lifecycle plumbing used by Node and Component.
    void OnComponentAdded(Component* c);
    void OnActivationChanged(Node* root, bool nowActive);
    void OnEnabledChanged(Component* c);
    std::vector<Component*>& AllComponents() { return m_Components; }

private:
    friend class Node;
    void Awaken(Component* c);
    void Enable(Component* c);
    void Disable(Component* c);
    void DestroyTree(Node* node);
    void Sweep();
    bool HasNoUpdate(const Component* c) const;
    void PruneUpdating();
    void CollectRenderers(const Node* node, std::vector<const Renderer*>& out) const;

    Timeline m_Timeline;
    Random m_Random;
    Tweens m_Tweens;
    Input m_Input;
    Camera m_Camera;
    AudioSystem m_Audio;
    DrawList m_DrawList;
    std::function<void(DrawList&)> m_DrawPass;
    std::vector<const Renderer*> m_Renderers;
    MemoryPreferenceStore m_MemoryPrefs;
    IPreferenceStore* m_Prefs = nullptr;
    std::string m_Version = "0.0.0";

    std::vector<std::unique_ptr<Node>> m_Nodes;
    std::vector<Node*> m_Roots;
    std::vector<Component*> m_Components; // creation order
    std::vector<Collider2D*> m_Colliders; // creation order, for point queries
    // Components that may have per-frame work, in creation order; those found to have none
    // (and their types) leave it after the update pass that found them.
    std::vector<Component*> m_Updating;
    std::vector<const std::type_info*> m_NoUpdateTypes;
    bool m_UpdatingStale = false;
    std::vector<Ref<Component>> m_PendingStart;
    std::vector<Ref<Component>> m_Starting;
    struct ActivationScratch {
        std::vector<Node*> stack;
        std::vector<Component*> touched;
    };
    std::vector<std::unique_ptr<ActivationScratch>> m_ActivationScratch;
    size_t m_ActivationDepth = 0;
    std::map<std::string, Template> m_Templates;
    std::map<std::string, int> m_CopyCounts;
    bool m_Dirty = false;
    // What the sweep has to visit: only what was destroyed since the last one.
    size_t m_FirstDeadComponent = static_cast<size_t>(-1);
    std::vector<Node*> m_TrimNodes; // live nodes that lost a component
    std::vector<Node*> m_DeadNodes;
    bool m_CollidersDirty = false;
    bool m_QuitRequested = false;
    std::function<void()> m_AfterFrame;
    uint64_t m_Frame = 0;
    double m_WakeWithin = std::numeric_limits<double>::infinity(); // asked in the last frame
    World* m_Previous = nullptr;
    std::unique_ptr<IWorldUi> m_Ui;
};

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (Component* c : m_Components) {
        if (!c->IsAlive()) continue;
        if (!includeInactive && !c->GetNode().ActiveInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (Component* c : m_Components) {
        if (!c->IsAlive()) continue;
        if (!includeInactive && !c->GetNode().ActiveInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
}

} // namespace engine
