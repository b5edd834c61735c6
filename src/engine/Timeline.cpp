#include "engine/Timeline.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/Log.h"
#include "engine/Pool.h"
#include "engine/Scene.h"

namespace engine {

namespace {
// Due times sit on a microsecond grid: durations arrive as floats (0.06f is not 0.06), and
// without the grid a chain of five 0.06 s steps would fall due just before three 0.1 s
// checks instead of tying with them and running in scheduling order.
double OnGrid(double seconds) { return std::round(seconds * 1e6) / 1e6; }
} // namespace

struct Timeline::TweenData {
    uint32_t generation = 1;
    bool alive = false;
    bool scheduled = false;
    bool begun = false;
    TimeKind kind = TimeKind::Scaled;
    double createdAt = 0.0;
    float delay = 0.0f;
    float duration = 0.0f;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    std::shared_ptr<Curve> curve;
    const void* target = nullptr;
    std::shared_ptr<bool> link;
    TweenBody* body = nullptr; // in storage; none for a delayed call
    double lastMoment = -1.0;  // the clock reading it was last evaluated at
    bool evaluated = false;
    bool offScreen = false;
    uint32_t slot = 0;                    // its own place in m_Tweens
    uint64_t launched = 0;                // launch order
    uint32_t prevOfTarget = 0xffffffffu;  // neighbours in the target's chain
    uint32_t nextOfTarget = 0xffffffffu;
    std::function<void()> onComplete;
    alignas(std::max_align_t) unsigned char storage[kTweenBodySize];

    bool LinkBroken() const { return link && !*link; }
    void DropBody() {
        if (!body) return;
        TweenBody* b = body;
        // Cleared before the destructor runs, so the body cannot be dropped twice.
        body = nullptr;
        b->~TweenBody();
    }
    // Created at 1.0 with a delay of 0.5 and four loops of 0.25, a tween ends at 2.5. The delay
    // counts once, not per loop. Negative loop counts have no end, and FlushNew does not ask for
    // one.
    double EndTime() const { return OnGrid(createdAt + delay + static_cast<double>(duration) * loops); }
};

// One reusable routine slot, which owns the coroutine frame behind handle. hasOwner tells a
// routine that never had an owner from one whose owner has since been destroyed; only the second
// must stop.
struct Timeline::RoutineData {
    uint32_t generation = 1;
    bool alive = false;
    bool stopRequested = false;
    Routine::Handle handle{};
    Ref<Component> owner;
    bool hasOwner = false;
    std::function<bool()> predicate; // while waiting for a condition
};

// Routine frames come and go with every routine; their memory is reused.
void* Routine::promise_type::operator new(std::size_t size) { return PoolTake(size); }
void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept { PoolGive(p, size); }

// The exception goes no further. The coroutine then reaches its final suspend point, where Resume
// finds it done and releases the slot.
void Routine::promise_type::unhandled_exception() {
    Log::Error("A routine threw an exception; it has been stopped.");
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    // The promise knows its timeline and slot because Start fills them in before the first resume.
    h.promise().timeline->ScheduleResume(h.promise().slot, seconds, kind);
}
void NextFrameAwaiter::await_suspend(Routine::Handle h) {
    h.promise().timeline->ResumeNextFrame(h.promise().slot, nullptr);
}
void WaitUntilAwaiter::await_suspend(Routine::Handle h) {
    h.promise().timeline->ResumeNextFrame(h.promise().slot, predicate);
}

// ---- handle ----------------------------------------------------------------------------------

#define TWEEN_OR_RETURN                                                          \
    Timeline::TweenData* t = m_Timeline ? m_Timeline->Tween(m_Slot, m_Generation) : nullptr; \
    if (!t) return *this

TweenHandle& TweenHandle::SetEase(Ease ease) { TWEEN_OR_RETURN; t->ease = ease; t->curve.reset(); return *this; }
TweenHandle& TweenHandle::SetEase(Curve curve) { TWEEN_OR_RETURN; t->curve = std::make_shared<Curve>(std::move(curve)); return *this; }
TweenHandle& TweenHandle::SetDelay(float seconds) { TWEEN_OR_RETURN; t->delay = std::max(0.0f, seconds); return *this; }
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    TWEEN_OR_RETURN;
    t->loops = loops == 0 ? 1 : loops;
    t->loopType = type;
    return *this;
}
TweenHandle& TweenHandle::SetUpdate(TimeKind kind) {
    TWEEN_OR_RETURN;
    if (t->kind != kind && !t->scheduled) {
        t->createdAt = m_Timeline->Now(kind);
        t->kind = kind;
    }
    return *this;
}
TweenHandle& TweenHandle::SetTarget(const void* target) {
    TWEEN_OR_RETURN;
    m_Timeline->Unlink(m_Slot);
    t->target = target;
    m_Timeline->Link(m_Slot);
    return *this;
}
TweenHandle& TweenHandle::SetLink(const Object* object) { TWEEN_OR_RETURN; t->link = object ? object->LifeToken() : nullptr; return *this; }
TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) { TWEEN_OR_RETURN; t->onComplete = std::move(callback); return *this; }
TweenHandle& TweenHandle::SetOffScreen() { TWEEN_OR_RETURN; t->offScreen = true; return *this; }
#undef TWEEN_OR_RETURN

bool TweenHandle::IsActive() const { return m_Timeline && m_Timeline->Tween(m_Slot, m_Generation) != nullptr; }

void TweenHandle::Kill(bool complete) {
    if (Timeline::TweenData* t = m_Timeline ? m_Timeline->Tween(m_Slot, m_Generation) : nullptr) m_Timeline->Finish(*t, complete);
}

// ---- timeline --------------------------------------------------------------------------------

Timeline::Timeline() = default;

Timeline::~Timeline() {
    for (auto& r : m_Routines) {
        // Release clears the handle, so only frames still suspended are destroyed here. Tween
        // bodies need the explicit drop below because raw storage runs no destructor.
        if (r && r->handle) r->handle.destroy();
    }
    for (auto& t : m_Tweens) t->DropBody();
}

Timeline::TweenData* Timeline::Tween(uint32_t slot, uint32_t generation) const {
    if (slot >= m_Tweens.size()) return nullptr;
    TweenData* t = m_Tweens[slot].get();
    // Both tests matter: a finished slot keeps its record until reuse, and a reused slot is alive
    // but under a higher generation.
    return (t->alive && t->generation == generation) ? t : nullptr;
}

namespace {
// A tween made of two plain callables.
class FunctionBody final : public TweenBody {
public:
    FunctionBody(std::function<void()> begin, std::function<void(float)> apply)
        : m_Begin(std::move(begin)), m_Apply(std::move(apply)) {}
    void Begin() override {
        if (m_Begin) m_Begin();
    }
    void Apply(float progress) override {
        if (m_Apply) m_Apply(progress);
    }

private:
    std::function<void()> m_Begin;
    std::function<void(float)> m_Apply;
};
} // namespace

void* Timeline::Reserve(uint32_t& slot) {
    // Commands between frames make and kill tweens that only a frame would sweep: once the
    // finished outnumber the running, sweep here (their slots are reused at once), so that
    // no walk and no list grows with the commands.
    if (m_Finished >= 16 && 2 * m_Finished > m_ActiveTweens.size()) SweepFinished();
    if (!m_FreeTweens.empty()) {
        slot = m_FreeTweens.back();
        m_FreeTweens.pop_back();
    } else {
        slot = static_cast<uint32_t>(m_Tweens.size());
        m_Tweens.push_back(std::make_unique<TweenData>());
        m_Tweens.back()->slot = slot;
    }
    TweenData& t = *m_Tweens[slot];
    t.DropBody();
    return t.storage;
}

TweenHandle Timeline::Launch(uint32_t slot, float duration, TweenBody* body, const void* target, const Object* link) {
    TweenData& t = *m_Tweens[slot];
    t.alive = true;
    t.scheduled = false;
    t.begun = false;
    t.kind = TimeKind::Scaled;
    t.createdAt = Now(TimeKind::Scaled);
    t.delay = 0.0f;
    t.duration = std::max(0.0f, duration);
    t.loops = 1;
    t.loopType = LoopType::Restart;
    t.ease = kDefaultEase;
    t.curve.reset();
    t.target = target;
    t.launched = ++m_Launched;
    Link(slot);
    t.link = link ? link->LifeToken() : nullptr;
    t.body = body;
    t.evaluated = false;
    t.offScreen = false;
    t.onComplete = nullptr;
    m_ActiveTweens.push_back(slot);
    m_NewTweens.push_back(slot);
    if (t.duration == 0.0f) {
        // A zero-length tween lands on its end value at once; its completion follows as due work.
        t.begun = true;
        if (t.body) {
            t.body->Begin();
            t.body->Apply(1.0f);
        }
    }
    return TweenHandle(this, slot, t.generation);
}

TweenHandle Timeline::Create(float duration, std::function<void()> begin, std::function<void(float)> apply,
                             const void* target, const Object* link) {
    if (!begin && !apply) {
        uint32_t slot = 0;
        Reserve(slot);
        return Launch(slot, duration, nullptr, target, link);
    }
    return CreateWith<FunctionBody>(duration, target, link, std::move(begin), std::move(apply));
}

// A tween without a body whose duration is the wait. With a delay of 2 its end is queued two
// seconds ahead, and Fire finishes it as complete, which runs the callback.
TweenHandle Timeline::DelayedCall(float delay, std::function<void()> callback, TimeKind kind) {
    TweenHandle h = Create(std::max(0.0f, delay), nullptr, nullptr, nullptr, nullptr);
    h.SetUpdate(kind).OnComplete(std::move(callback));
    return h;
}

void Timeline::FlushNew() {
    // Nothing here calls back into game code, so no tween is made while the list is read.
    for (uint32_t slot : m_NewTweens) {
        TweenData& t = *m_Tweens[slot];
        // A slot can be listed twice: a tween made and killed in Advance's last pass is swept, and
        // its slot may be reused before the next flush. The scheduled flag keeps the second entry
        // from queueing another end.
        if (!t.alive || t.scheduled) continue;
        t.scheduled = true;
        if (t.loops < 0) continue; // endless: never completes on its own
        // The rising sequence number settles ties, so work due at the same time runs in the order
        // it was queued.
        m_Queue[static_cast<int>(t.kind)].push({t.EndTime(), ++m_Seq, false, slot, t.generation});
    }
    m_NewTweens.clear();
}

void Timeline::Evaluate(TweenData& t) {
    if (!t.alive) return;
    // The linked object is gone, so the tween ends without a final value or completion callback.
    if (t.LinkBroken()) {
        Finish(t, false);
        return;
    }
    const double now = Now(t.kind);
    if (t.evaluated && t.lastMoment == now) return; // already applied at this moment
    t.evaluated = true;
    t.lastMoment = now;
    const double elapsed = now - t.createdAt - t.delay;
    // Still within the delay. Begin has to wait as well, so it runs at the first evaluation after
    // the delay.
    if (elapsed < 0.0) return;
    if (!t.begun) {
        t.begun = true;
        if (t.body) t.body->Begin();
    }
    // A delayed call has nothing to apply; its end comes through the queue.
    if (!t.body) return;
    float p = 1.0f;
    bool odd = false;
    if (t.loops == 1 && t.duration > 0.0f) {
        // One pass (the common case): the same arithmetic as below without the loop count.
        const double q = elapsed / static_cast<double>(t.duration);
        p = q >= 1.0 ? 1.0f : static_cast<float>(q);
    } else if (t.duration > 0.0f) {
        const double d = t.duration;
        // With a duration of 0.5, an elapsed time of 0.75 gives loop 1, 0.25 into it, so p is 0.5
        // and the loop is odd.
        double loopIndex = std::floor(elapsed / d);
        double local = elapsed - loopIndex * d;
        // Past the end, hold the last loop at its finish. Two loops of 0.5 at 1.0 would otherwise
        // read as the start of loop 2; instead this gives loop 1 with p at 1, which Yoyo turns
        // into 0.
        if (t.loops > 0 && loopIndex >= t.loops) {
            loopIndex = t.loops - 1;
            local = d;
        }
        p = static_cast<float>(std::clamp(local / d, 0.0, 1.0));
        odd = static_cast<long long>(loopIndex) % 2 == 1;
    } else {
        odd = t.loops > 0 && (t.loops - 1) % 2 == 1;
    }
    if (t.loopType == LoopType::Yoyo && odd) p = 1.0f - p;
    t.body->Apply(t.curve ? t.curve->Evaluate(p) : ApplyEase(t.ease, p));
}

void Timeline::EvaluateAll() {
    // Index loop: callbacks may create tweens while we walk.
    ++m_Walking;
    for (size_t i = 0; i < m_ActiveTweens.size(); ++i) Evaluate(*m_Tweens[m_ActiveTweens[i]]);
    --m_Walking;
}

void Timeline::SweepFinished() {
    if (m_Walking > 0 || m_Finished == 0) return;
    // A finished tween leaves the new list too before its slot is free: a reused slot must not
    // be scheduled for its old entry.
    auto finished = [&](uint32_t slot) { return !m_Tweens[slot]->alive; };
    m_NewTweens.erase(std::remove_if(m_NewTweens.begin(), m_NewTweens.end(), finished), m_NewTweens.end());
    m_ActiveTweens.erase(std::remove_if(m_ActiveTweens.begin(), m_ActiveTweens.end(),
                                        [&](uint32_t slot) {
                                            if (!finished(slot)) return false;
                                            m_FreeTweens.push_back(slot);
                                            return true;
                                        }),
                         m_ActiveTweens.end());
    m_Finished = 0;
}

void Timeline::Finish(TweenData& t, bool complete) {
    if (!t.alive) return;
    if (complete && !t.LinkBroken()) {
        if (!t.begun) {
            t.begun = true;
            if (t.body) t.body->Begin();
        }
        if (t.body) {
            float p = 1.0f;
            if (t.loopType == LoopType::Yoyo && t.loops > 0 && (t.loops - 1) % 2 == 1) p = 0.0f;
            t.body->Apply(t.curve ? t.curve->Evaluate(p) : ApplyEase(t.ease, p));
        }
    }
    Unlink(t.slot);
    t.alive = false;
    ++m_Finished;
    ++t.generation;
    auto callback = std::move(t.onComplete);
    t.DropBody();
    t.onComplete = nullptr;
    if (complete && callback) callback();
}

int Timeline::Kill(const void* target, bool complete) {
    if (!target) return 0;
    // The oldest of the target's running tweens each time: a completion may start or kill
    // others, and one it starts for the same target is killed too.
    int n = 0;
    while (const Chain* chain = FindChain(target)) {
        ++m_KillVisits;
        Finish(*m_Tweens[chain->head], complete);
        ++n;
    }
    return n;
}

// ---- chains by target --------------------------------------------------------------------------

namespace {
size_t HashOf(const void* target, size_t mask) {
    auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(target));
    v ^= v >> 29;
    v *= 0x9e3779b97f4a7c15ull;
    return static_cast<size_t>(v >> 32) & mask;
}
} // namespace

Timeline::Chain* Timeline::FindChain(const void* target) {
    if (m_Chains.empty()) return nullptr;
    const size_t mask = m_Chains.size() - 1;
    for (size_t i = HashOf(target, mask);; i = (i + 1) & mask) {
        Chain& c = m_Chains[i];
        if (c.target == target) return &c;
        if (!c.target) return nullptr;
    }
}

Timeline::Chain& Timeline::AddChain(const void* target) {
    if (2 * (m_ChainCount + 1) > m_Chains.size()) {
        // Grows only: once the table has its size, a new target costs no allocation.
        std::vector<Chain> old = std::move(m_Chains);
        m_Chains.assign(std::max<size_t>(64, 2 * old.size()), Chain{});
        const size_t mask = m_Chains.size() - 1;
        for (const Chain& c : old) {
            if (!c.target) continue;
            size_t i = HashOf(c.target, mask);
            while (m_Chains[i].target) i = (i + 1) & mask;
            m_Chains[i] = c;
        }
    }
    const size_t mask = m_Chains.size() - 1;
    size_t i = HashOf(target, mask);
    while (m_Chains[i].target) i = (i + 1) & mask;
    m_Chains[i].target = target;
    ++m_ChainCount;
    return m_Chains[i];
}

void Timeline::RemoveChain(Chain& chain) {
    // Linear probing without tombstones: later entries of the run move back into the gap.
    const size_t mask = m_Chains.size() - 1;
    size_t gap = static_cast<size_t>(&chain - m_Chains.data());
    m_Chains[gap] = Chain{};
    --m_ChainCount;
    for (size_t i = (gap + 1) & mask; m_Chains[i].target; i = (i + 1) & mask) {
        const size_t home = HashOf(m_Chains[i].target, mask);
        // Move it when its home does not lie in the run strictly after the gap, up to i.
        const bool between = gap <= i ? (home > gap && home <= i) : (home > gap || home <= i);
        if (between) continue;
        m_Chains[gap] = m_Chains[i];
        m_Chains[i] = Chain{};
        gap = i;
    }
}

void Timeline::Link(uint32_t slot) {
    TweenData& t = *m_Tweens[slot];
    t.prevOfTarget = t.nextOfTarget = kNoSlot;
    if (!t.target) return;
    Chain* chain = FindChain(t.target);
    if (!chain) {
        Chain& added = AddChain(t.target);
        added.head = added.tail = slot;
        return;
    }
    // Newly launched tweens go last; one given its target later goes to its place by age.
    uint32_t after = chain->tail;
    while (after != kNoSlot && m_Tweens[after]->launched > t.launched) after = m_Tweens[after]->prevOfTarget;
    t.prevOfTarget = after;
    t.nextOfTarget = after == kNoSlot ? chain->head : m_Tweens[after]->nextOfTarget;
    if (after == kNoSlot) {
        chain->head = slot;
    } else {
        m_Tweens[after]->nextOfTarget = slot;
    }
    if (t.nextOfTarget == kNoSlot) {
        chain->tail = slot;
    } else {
        m_Tweens[t.nextOfTarget]->prevOfTarget = slot;
    }
}

void Timeline::Unlink(uint32_t slot) {
    TweenData& t = *m_Tweens[slot];
    if (!t.target) return;
    Chain* chain = FindChain(t.target);
    if (!chain) return;
    if (t.prevOfTarget == kNoSlot) {
        chain->head = t.nextOfTarget;
    } else {
        m_Tweens[t.prevOfTarget]->nextOfTarget = t.nextOfTarget;
    }
    if (t.nextOfTarget == kNoSlot) {
        chain->tail = t.prevOfTarget;
    } else {
        m_Tweens[t.nextOfTarget]->prevOfTarget = t.prevOfTarget;
    }
    t.prevOfTarget = t.nextOfTarget = kNoSlot;
    if (chain->head == kNoSlot) RemoveChain(*chain);
}

int Timeline::KillAll(bool complete) {
    SweepFinished();
    int n = 0;
    ++m_Walking;
    for (size_t i = 0; i < m_ActiveTweens.size(); ++i) {
        TweenData& t = *m_Tweens[m_ActiveTweens[i]];
        if (t.alive) {
            Finish(t, complete);
            ++n;
        }
    }
    --m_Walking;
    return n;
}

int Timeline::RunningTweens() const {
    int n = 0;
    for (uint32_t slot : m_ActiveTweens) n += m_Tweens[slot]->alive ? 1 : 0;
    return n;
}

bool Timeline::ChangesEveryFrame() const {
    if (!m_FrameWaiters.empty()) return true;
    for (uint32_t slot : m_ActiveTweens) {
        const TweenData& t = *m_Tweens[slot];
        // A delayed call has no body to apply.
        if (t.alive && t.body && !t.offScreen && !(t.begun && t.body->Still())) return true;
    }
    return false;
}

double Timeline::SecondsUntilDue() const {
    double best = std::numeric_limits<double>::infinity();
    if (!m_NewTweens.empty()) return 0.0; // not scheduled yet: look again after the next frame
    for (int k = 0; k < 2; ++k) {
        if (m_Queue[k].empty()) continue;
        // Stale entries stay in the queue until the next frame drops them; waking for one costs a frame.
        double seconds = std::max(0.0, m_Queue[k].top().time - m_Now[k]);
        if (k == static_cast<int>(TimeKind::Scaled)) {
            if (m_TimeScale <= 0.0f) continue;
            seconds /= static_cast<double>(m_TimeScale);
        }
        best = std::min(best, seconds);
    }
    for (uint32_t slot : m_ActiveTweens) {
        const TweenData& t = *m_Tweens[slot];
        if (t.alive && t.body && t.offScreen && !(t.begun && t.body->Still())) return std::min(best, kOffScreenStep);
    }
    return best;
}

// Puts both clocks at the same point of the frame. For a 0.1 s frame at time scale 0.5, a fraction
// of 0.4 adds 0.04 to the real clock and 0.02 to the scaled one. A clock never moves back or past
// its frame end.
void Timeline::SetClocks(double fraction) {
    for (int k = 0; k < 2; ++k) {
        const double t = m_FrameStart[k] + fraction * (m_FrameEnd[k] - m_FrameStart[k]);
        m_Now[k] = std::max(m_Now[k], std::min(t, m_FrameEnd[k]));
    }
}

void Timeline::Advance(float dt) {
    dt = std::max(0.0f, dt);
    m_Delta[1] = dt;
    m_Delta[0] = dt * m_TimeScale;
    for (int k = 0; k < 2; ++k) {
        m_FrameStart[k] = m_Now[k];
        m_FrameEnd[k] = m_Now[k] + m_Delta[k];
    }
    // Where in the frame (0..1) a due time falls on its clock; work on a frozen clock never falls due.
    auto fractionOf = [&](const Due& d, int k) -> double {
        const double span = m_FrameEnd[k] - m_FrameStart[k];
        if (d.time <= m_FrameStart[k]) return 0.0;
        if (span <= 0.0) return 2.0;
        return (d.time - m_FrameStart[k]) / span;
    };
    for (;;) {
        FlushNew();
        int pick = -1;
        double best = 0.0;
        for (int k = 0; k < 2; ++k) {
            // Drop stale entries (killed tweens, stopped routines) from the top.
            while (!m_Queue[k].empty()) {
                const Due& d = m_Queue[k].top();
                const bool live = d.isRoutine ? (d.slot < m_Routines.size() && m_Routines[d.slot]->alive &&
                                                 m_Routines[d.slot]->generation == d.generation)
                                              : Tween(d.slot, d.generation) != nullptr;
                if (live) break;
                m_Queue[k].pop();
            }
            if (m_Queue[k].empty()) continue;
            const Due& d = m_Queue[k].top();
            if (d.time > m_FrameEnd[k]) continue;
            const double f = fractionOf(d, k);
            if (f > 1.0) continue;
            if (pick < 0 || f < best || (f == best && d.seq < m_Queue[pick].top().seq)) {
                pick = k;
                best = f;
            }
        }
        if (pick < 0) break;
        const Due due = m_Queue[pick].top();
        m_Queue[pick].pop();
        SetClocks(best);
        m_Now[pick] = std::max(m_Now[pick], due.time); // exact due time on its own clock
        EvaluateAll();
        Fire(due);
    }
    m_Now[0] = m_FrameEnd[0];
    m_Now[1] = m_FrameEnd[1];
    FlushNew();
    EvaluateAll();
    // Sweep finished tweens after the pass.
    SweepFinished();
}

void Timeline::Fire(const Due& due) {
    if (due.isRoutine) {
        Resume(due.slot);
        return;
    }
    // Looked up again, because the evaluation just before may have ended this tween.
    if (TweenData* t = Tween(due.slot, due.generation)) Finish(*t, true);
}

// ---- routines --------------------------------------------------------------------------------

RoutineHandle Timeline::Start(Routine routine, const Component* owner) {
    // From here on the timeline owns the frame and destroys it in Release or in its own
    // destructor.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint32_t slot;
    if (!m_FreeRoutines.empty()) {
        slot = m_FreeRoutines.back();
        m_FreeRoutines.pop_back();
    } else {
        slot = static_cast<uint32_t>(m_Routines.size());
        m_Routines.push_back(std::make_unique<RoutineData>());
    }
    RoutineData& r = *m_Routines[slot];
    r.alive = true;
    r.stopRequested = false;
    r.handle = h;
    r.owner = Ref<Component>(const_cast<Component*>(owner));
    r.hasOwner = owner != nullptr;
    r.predicate = nullptr;
    h.promise().timeline = this;
    h.promise().slot = slot;
    // Built before the first resume, which runs the routine at once up to its first wait. If it
    // ends there, Release raises the generation and the returned handle correctly reads as not
    // running.
    const RoutineHandle handle{slot, r.generation};
    Resume(slot);
    return handle;
}

void Timeline::Resume(uint32_t slot) {
    RoutineData& r = *m_Routines[slot];
    if (!r.alive) return;
    // Checked at each resume: the routine ends when its owner is gone or the owner's node is
    // inactive. Disabling just the component does not stop it.
    if (r.hasOwner && (!r.owner || !r.owner->GetNode().ActiveInHierarchy())) {
        Release(slot);
        return;
    }
    // A routine may start another while it runs, so the outer slot is remembered and put back
    // afterwards.
    const int outer = m_Running;
    m_Running = static_cast<int>(slot);
    r.handle.resume();
    m_Running = outer;
    RoutineData& after = *m_Routines[slot];
    // m_Running must be restored first, or Release would take the routine for one still running
    // and only mark it again.
    if (after.handle.done() || after.stopRequested) Release(slot);
}

void Timeline::Release(uint32_t slot) {
    RoutineData& r = *m_Routines[slot];
    if (!r.alive) return;
    if (m_Running == static_cast<int>(slot)) {
        // Stopping itself: the frame is freed once it has suspended.
        r.stopRequested = true;
        return;
    }
    r.alive = false;
    ++r.generation;
    r.predicate = nullptr;
    r.owner.Reset();
    Routine::Handle h = r.handle;
    r.handle = {};
    m_FreeRoutines.push_back(slot);
    // Destroyed last, with the record already cleared, because destructors of the routine's locals
    // run here and may call the timeline again.
    if (h) h.destroy();
}

void Timeline::Stop(const RoutineHandle& handle) {
    if (IsRunning(handle)) Release(handle.slot);
}

void Timeline::StopOwnedBy(const Component* owner) {
    // Release empties slots without erasing them, so the walk stays valid.
    for (uint32_t slot = 0; slot < m_Routines.size(); ++slot) {
        RoutineData& r = *m_Routines[slot];
        if (r.alive && r.hasOwner && r.owner.Raw() == owner) Release(slot);
    }
}

bool Timeline::IsRunning(const RoutineHandle& handle) const {
    // Generations start at 1, so a handle with 0 names no routine. One that has asked to stop
    // counts as ended, although its frame lives until it suspends.
    return handle.generation != 0 && handle.slot < m_Routines.size() && m_Routines[handle.slot]->alive &&
           m_Routines[handle.slot]->generation == handle.generation && !m_Routines[handle.slot]->stopRequested;
}

int Timeline::RunningRoutines() const {
    int n = 0;
    for (const auto& r : m_Routines) n += (r->alive && !r->stopRequested) ? 1 : 0;
    return n;
}

void Timeline::ScheduleResume(uint32_t slot, float seconds, TimeKind kind) {
    RoutineData& r = *m_Routines[slot];
    // Counted from the moment the clock has reached, not from the frame's end, so repeated waits
    // do not drift: resumed at 0.1, a wait of 0.1 falls due at 0.2 even if that frame ends at
    // 0.117.
    const double due = OnGrid(Now(kind) + std::max(0.0f, seconds));
    m_Queue[static_cast<int>(kind)].push({due, ++m_Seq, true, slot, r.generation});
}

void Timeline::ResumeNextFrame(uint32_t slot, std::function<bool()> predicate) {
    m_Routines[slot]->predicate = std::move(predicate);
    // The generation is stored too, so a routine stopped before the next frame is skipped even if
    // its slot has been reused.
    m_FrameWaiters.emplace_back(slot, m_Routines[slot]->generation);
}

void Timeline::RunFrameRoutines() {
    // Routines that wait again while this runs wait for the next frame. Both lists keep their
    // room from frame to frame.
    std::vector<std::pair<uint32_t, uint32_t>>& waiting = m_FrameWaitersNow;
    waiting.swap(m_FrameWaiters);
    for (auto [slot, generation] : waiting) {
        RoutineData& r = *m_Routines[slot];
        if (!r.alive || r.generation != generation) continue;
        if (r.predicate && !r.predicate()) {
            // The condition does not hold yet, so the predicate stays in the record and is asked
            // again next frame.
            m_FrameWaiters.emplace_back(slot, generation);
            continue;
        }
        // Cleared before resuming, because the routine may set a new condition while it runs.
        r.predicate = nullptr;
        Resume(slot);
    }
    waiting.clear();
}

} // namespace engine
