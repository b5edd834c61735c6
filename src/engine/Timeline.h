#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <type_traits>
#include <memory>
#include <queue>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Ease.h"
#include "engine/Object.h"

namespace engine {

// Scaled time follows the world's time scale; unscaled (real) time ignores it.
enum class TimeKind : uint8_t { Scaled = 0, Unscaled = 1 };
enum class LoopType : uint8_t { Restart, Yoyo };

class Timeline;
class Component;

// What a tween does to its target: Begin once when it starts (after its delay, to capture the
// start values), Apply with the eased progress. A body lives inside its tween's slot, so
// starting a tween allocates nothing once the slots exist.
class TweenBody {
public:
    virtual ~TweenBody() = default;
    virtual void Begin() {}
    virtual void Apply(float progress) = 0;
    // True once begun when applying it changes nothing (it starts where it ends): an idle
    // loop need not wake for it.
    virtual bool Still() const { return false; }
};
// Room for every body, the largest being a vtable pointer and two std::function (32 bytes each
// in libstdc++, 48 in libc++).
inline constexpr size_t kTweenBodySize = std::max<size_t>(96, 16 + 2 * sizeof(std::function<void()>));

// A tween (or delayed call) in flight. Setters return the handle for chaining; they only
// make sense right after creation, before the tween has begun. Stale handles are harmless.
class TweenHandle {
public:
    TweenHandle() = default;

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetEase(Curve curve);
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart); // -1 loops forever
    TweenHandle& SetUpdate(TimeKind kind);
    TweenHandle& SetTarget(const void* target);
    // Dies with the object (not completed) when the object is destroyed.
    TweenHandle& SetLink(const Object* object);
    TweenHandle& OnComplete(std::function<void()> callback);
    // Drives nothing on screen (a sound's volume): an idle window need not wake every frame
    // for it, only every kOffScreenStep seconds.
    TweenHandle& SetOffScreen();

    bool IsActive() const;
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

    explicit operator bool() const { return IsActive(); }

private:
    friend class Timeline;
    TweenHandle(Timeline* timeline, uint32_t slot, uint32_t generation)
        : m_Timeline(timeline), m_Slot(slot), m_Generation(generation) {}
    Timeline* m_Timeline = nullptr;
    uint32_t m_Slot = 0;
    uint32_t m_Generation = 0;
};

struct RoutineHandle {
    uint32_t slot = 0;
    uint32_t generation = 0; // 0: no routine
    explicit operator bool() const { return generation != 0; }
};

// A timed routine: a coroutine that suspends with co_await Wait(seconds), WaitRealtime(seconds),
// NextFrame() or WaitUntil(predicate). Started through Component::StartRoutine or
// Timeline::Start; runs synchronously up to its first suspension.
class Routine {
public:
    struct promise_type {
        Timeline* timeline = nullptr;
        uint32_t slot = 0;
        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_Handle(h) {}
    Routine(Routine&& o) noexcept : m_Handle(o.m_Handle) { o.m_Handle = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_Handle) m_Handle.destroy();
            m_Handle = o.m_Handle;
            o.m_Handle = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_Handle) m_Handle.destroy();
    }
    Handle Release() {
        Handle h = m_Handle;
        m_Handle = {};
        return h;
    }

private:
    Handle m_Handle{};
};

struct WaitAwaiter {
    float seconds;
    TimeKind kind;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
struct WaitUntilAwaiter {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

inline WaitAwaiter Wait(float seconds) { return {seconds, TimeKind::Scaled}; }
inline WaitAwaiter WaitRealtime(float seconds) { return {seconds, TimeKind::Unscaled}; }
inline NextFrameAwaiter NextFrame() { return {}; }
inline WaitUntilAwaiter WaitUntil(std::function<bool()> predicate) { return {std::move(predicate)}; }

// Owns both clocks and everything that is due at a time: tween completions, delayed calls and
// routine resumptions. Due work fires at its due time: while it runs, the clocks read that time
// and running tweens are evaluated at it, so results do not depend on the frame rate.
class Timeline {
public:
    Timeline();
    ~Timeline();
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    double Now(TimeKind kind) const { return m_Now[static_cast<int>(kind)]; }
    float TimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale < 0.0f ? 0.0f : scale; }
    float DeltaTime(TimeKind kind) const { return m_Delta[static_cast<int>(kind)]; }

    // Advances one frame of dt real seconds: fires due work in order, then evaluates tweens.
    void Advance(float dt);
    // Resumes routines waiting for the next frame or for a condition; the world calls it after Update.
    void RunFrameRoutines();

    // Tweens. apply receives the eased progress (0 at begin, 1 at end; may overshoot).
    // begin runs once when the tween starts (after its delay), to capture start values.
    // A tween is applied at most once per moment: work falling due together sees every tween
    // at that moment, and a value written over a running tween holds until its next moment.
    TweenHandle Create(float duration, std::function<void()> begin, std::function<void(float)> apply,
                       const void* target, const Object* link);
    // The same with the body built in place (see TweenBody).
    template <class Body, class... Args>
    TweenHandle CreateWith(float duration, const void* target, const Object* link, Args&&... args) {
        static_assert(std::is_base_of_v<TweenBody, Body>);
        static_assert(sizeof(Body) <= kTweenBodySize && alignof(Body) <= alignof(std::max_align_t),
                      "a tween body must fit its slot");
        uint32_t slot = 0;
        void* storage = Reserve(slot);
        TweenBody* body = new (storage) Body(std::forward<Args>(args)...);
        return Launch(slot, duration, body, target, link);
    }
    TweenHandle DelayedCall(float delay, std::function<void()> callback, TimeKind kind);
    int Kill(const void* target, bool complete = false);
    int Complete(const void* target) { return Kill(target, true); }
    int KillAll(bool complete = false);
    int RunningTweens() const;
    // Tweens a walk over the running ones still visits: those running plus finished ones not
    // yet swept. Stays near RunningTweens however many are made and killed between frames.
    size_t TrackedTweens() const { return m_ActiveTweens.size(); }
    // Tweens Kill(target) has looked at so far: only those of its target, so that a kill costs
    // no more for the tweens of other targets (running or not) that commands have left.
    uint64_t KillVisits() const { return m_KillVisits; }
    // For a caller that would rather sleep than tick an idle frame: true while something may
    // change every frame (a tween applying values, a routine waiting on frames or a condition).
    // Tweens set off screen do not count; while one runs, SecondsUntilDue is at most
    // kOffScreenStep. A tween whose body stands still (see TweenBody::Still) counts for neither.
    bool ChangesEveryFrame() const;
    static constexpr double kOffScreenStep = 0.05;
    // Real seconds until the earliest due work (a delayed call, a tween's end, a routine's
    // wait); infinite when nothing is due. May be early, never late.
    double SecondsUntilDue() const;

    // Routines.
    RoutineHandle Start(Routine routine, const Component* owner = nullptr);
    void Stop(const RoutineHandle& handle);
    void StopOwnedBy(const Component* owner);
    bool IsRunning(const RoutineHandle& handle) const;
    int RunningRoutines() const;

    // Used by the awaiters.
    void ScheduleResume(uint32_t slot, float seconds, TimeKind kind);
    void ResumeNextFrame(uint32_t slot, std::function<bool()> predicate);

private:
    friend class TweenHandle;
    struct RoutineData;

public:
    struct TweenData;

private:
    struct Due {
        double time;
        uint64_t seq;
        bool isRoutine;
        uint32_t slot;
        uint32_t generation;
    };
    struct Later {
        bool operator()(const Due& a, const Due& b) const {
            return a.time != b.time ? a.time > b.time : a.seq > b.seq;
        }
    };
    using Queue = std::priority_queue<Due, std::vector<Due>, Later>;

    TweenData* Tween(uint32_t slot, uint32_t generation) const;
    void* Reserve(uint32_t& slot);
    TweenHandle Launch(uint32_t slot, float duration, TweenBody* body, const void* target, const Object* link);
    void FlushNew();
    void Evaluate(TweenData& t);
    void EvaluateAll();
    void Finish(TweenData& t, bool complete);
    void Fire(const Due& due);
    void Resume(uint32_t slot);
    void Release(uint32_t slot);
    void SetClocks(double fraction);
    // Drops finished tweens from the running list and frees their slots; not while a walk
    // over the list is under way.
    void SweepFinished();
    // Each target's running tweens form a chain in creation order, found through a small
    // open-addressed table keyed by the target.
    static constexpr uint32_t kNoSlot = 0xffffffffu;
    struct Chain {
        const void* target = nullptr; // nullptr: an empty place in the table
        uint32_t head = kNoSlot;
        uint32_t tail = kNoSlot;
    };
    Chain* FindChain(const void* target);
    Chain& AddChain(const void* target);
    void RemoveChain(Chain& chain);
    void Link(uint32_t slot);
    void Unlink(uint32_t slot);

    double m_Now[2] = {0.0, 0.0};
    float m_Delta[2] = {0.0f, 0.0f};
    double m_FrameStart[2] = {0.0, 0.0};
    double m_FrameEnd[2] = {0.0, 0.0};
    float m_TimeScale = 1.0f;
    uint64_t m_Seq = 0;
    Queue m_Queue[2];

    std::vector<std::unique_ptr<TweenData>> m_Tweens;
    std::vector<uint32_t> m_FreeTweens;
    std::vector<uint32_t> m_ActiveTweens; // creation order
    std::vector<uint32_t> m_NewTweens;    // created since the last flush
    size_t m_Finished = 0;                // finished tweens still in m_ActiveTweens
    int m_Walking = 0;                    // walks over m_ActiveTweens under way
    uint64_t m_Launched = 0;              // launch order, for the chains
    uint64_t m_KillVisits = 0;
    std::vector<Chain> m_Chains;          // size a power of two, at most half full
    size_t m_ChainCount = 0;

    std::vector<std::unique_ptr<RoutineData>> m_Routines;
    std::vector<uint32_t> m_FreeRoutines;
    std::vector<std::pair<uint32_t, uint32_t>> m_FrameWaiters; // slot, generation
    std::vector<std::pair<uint32_t, uint32_t>> m_FrameWaitersNow;
    int m_Running = -1; // slot of the routine being resumed
};

} // namespace engine
