#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/World.h"

using namespace engine;

namespace {

// Steps a world with a fixed frame length until `seconds` of real time have passed.
void RunFor(World& w, double seconds, float step = 1.0f / 60.0f) {
    // The end is measured on the unscaled clock, so the loop also finishes when the time scale is
    // zero. The 1e-9 slack absorbs rounding in the summed steps, which could otherwise cost one
    // extra frame.
    const double end = w.UnscaledTime() + seconds - 1e-9;
    while (w.UnscaledTime() < end) w.Tick(step);
}

TEST(Timeline, DueWorkRunsInDueOrderWithTiesInSchedulingOrder) {
    World w;
    std::vector<std::string> order;
    w.DelayedCall(0.30f, [&] { order.push_back("c"); });
    w.DelayedCall(0.10f, [&] { order.push_back("a1"); });
    w.DelayedCall(0.10f, [&] { order.push_back("a2"); });
    // The other calls count on the default unscaled clock and this one on scaled time, so work
    // from both clocks has to merge into one order.
    w.DelayedCall(0.20f, [&] { order.push_back("b"); }, TimeKind::Scaled);
    w.Tick(1.0f); // everything falls due inside one long frame
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2", "b", "c"}));
}

TEST(Timeline, ChainedDelaysLandOnExactMultiplesWhateverTheFrameRate) {
    for (float step : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f, 0.25f}) {
        World w;
        std::vector<double> times;
        std::function<void()> link = [&] {
            times.push_back(w.UnscaledTime());
            // The next link is scheduled from inside the callback, so its delay must count from
            // this link's due moment, not from the frame's end. With a step of 0.25 s the first
            // frame runs the links at 0.06, 0.12, 0.18 and 0.24 s, and the second frame runs the
            // one at 0.30 s.
            if (times.size() < 5) w.DelayedCall(0.06f, link);
        };
        w.DelayedCall(0.06f, link);
        RunFor(w, 1.0, step);
        ASSERT_EQ(times.size(), 5u) << step;
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], 0.06 * (i + 1), 1e-5) << step;
    }
}

TEST(Timeline, ChainsOfFloatDelaysThatMeetTieAndRunInSchedulingOrder) {
    // Five 0.06 s links and three 0.1 s links both end at 0.3 s; 0.06f and 0.1f are not exact,
    // so without a common grid one chain would fall due a hair before the other.
    World w;
    std::vector<std::string> order;
    int steps = 0, checks = 0;
    std::function<void()> step = [&] {
        if (++steps < 5) w.DelayedCall(0.06f, step); else order.push_back("steps");
    };
    std::function<void()> check = [&] {
        if (++checks < 3) w.DelayedCall(0.1f, check); else order.push_back("checks");
    };
    w.DelayedCall(0.1f, check); // scheduled first, so at the tie it runs first
    w.DelayedCall(0.06f, step);
    RunFor(w, 0.5);
    // The last check is queued at 0.2 s and the last step at 0.24 s, so "checks" holds the earlier
    // place in the queue when both fall due at 0.3 s.
    EXPECT_EQ(order, (std::vector<std::string>{"checks", "steps"}));
}

TEST(Timeline, UnscaledWorkRunsWhileTimeScaleIsZero) {
    World w;
    w.SetTimeScale(0.0f);
    bool realFired = false, scaledFired = false;
    w.DelayedCall(0.5f, [&] { realFired = true; }, TimeKind::Unscaled);
    w.DelayedCall(0.5f, [&] { scaledFired = true; }, TimeKind::Scaled);
    Node* n = w.CreateNode("n");
    w.GetTweens().Move(n, {4, 0, 0}, 0.5f).SetUpdate(TimeKind::Unscaled).SetEase(Ease::Linear);
    RunFor(w, 1.0);
    EXPECT_TRUE(realFired);
    EXPECT_FALSE(scaledFired);
    EXPECT_EQ(n->Position(), Vec3(4, 0, 0));
    // Time() is the scaled clock; it has not moved although a full second has passed on the
    // unscaled one.
    EXPECT_DOUBLE_EQ(w.Time(), 0.0);
    w.SetTimeScale(1.0f);
    // The frozen call still has its whole 0.5 s to wait, so 0.6 s at normal speed is enough to
    // bring it due.
    RunFor(w, 0.6);
    EXPECT_TRUE(scaledFired);
}

TEST(Tween, CompletesAtItsDueTimeWithEndValueAndCallbackSeesIt) {
    World w;
    Node* n = w.CreateNode("n");
    double doneAt = -1;
    Vec3 seen;
    // The frame below is 0.2 s long but the tween ends at 0.05 s. The callback must see the clock
    // at 0.05 s and the node already on its end value, so the final value is applied before
    // OnComplete runs.
    w.GetTweens().Move(n, {2, 0, 0}, 0.05f).SetUpdate(TimeKind::Unscaled).OnComplete([&] {
        doneAt = w.UnscaledTime();
        seen = n->Position();
    });
    w.Tick(0.2f);
    EXPECT_NEAR(doneAt, 0.05, 1e-6);
    EXPECT_EQ(seen, Vec3(2, 0, 0));
}

TEST(Tween, DefaultEaseIsOutQuadAndLinearIsLinear) {
    World w;
    Node* a = w.CreateNode("a");
    Node* b = w.CreateNode("b");
    w.GetTweens().LocalMove(a, {1, 0, 0}, 1.0f);
    w.GetTweens().LocalMove(b, {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
    w.Tick(0.5f);
    // Out-quad at half time gives 1 - (1 - 0.5)^2 = 0.75, while linear gives 0.5.
    EXPECT_NEAR(a->LocalPosition().x, 0.75f, 1e-5);
    EXPECT_NEAR(b->LocalPosition().x, 0.5f, 1e-5);
}

TEST(Tween, AuthoredCurveDrivesProgress) {
    World w;
    Node* n = w.CreateNode("n");
    // The keys are time and progress pairs: progress climbs to 1 by half time and then stays
    // there. At 0.25 s it is 0.5, so x is 5; at 0.75 s x is already 10 though the tween is still
    // running.
    w.GetTweens().LocalMove(n, {10, 0, 0}, 1.0f).SetEase(Curve::Linear({{0, 0}, {0.5f, 1}, {1, 1}}));
    w.Tick(0.25f);
    EXPECT_NEAR(n->LocalPosition().x, 5.0f, 1e-4);
    w.Tick(0.5f);
    EXPECT_NEAR(n->LocalPosition().x, 10.0f, 1e-4);
}

TEST(Tween, ZeroDurationAppliesAtOnce) {
    World w;
    Node* n = w.CreateNode("n");
    bool done = false;
    w.GetTweens().Scale(n, 0.0f, 0.0f).OnComplete([&] { done = true; });
    // Checked before any tick: a tween without duration writes its value during the call. The
    // callback is only checked after a tick, as it is attached once Scale has returned.
    EXPECT_EQ(n->LocalScale(), Vec3(0, 0, 0));
    w.Tick(0.0f);
    EXPECT_TRUE(done);
}

TEST(Tween, KillAndCompleteByTarget) {
    World w;
    Node* n = w.CreateNode("n");
    int completions = 0;
    w.GetTweens().LocalMove(n, {1, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
    w.GetTweens().Scale(n, 2.0f, 1.0f).OnComplete([&] { ++completions; });
    w.Tick(0.1f);
    // Complete jumps both tweens to their end values, runs their callbacks before it returns, and
    // reports how many it ended.
    EXPECT_EQ(w.GetTweens().Complete(n), 2);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(n->LocalPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(n->LocalScale(), Vec3(2, 2, 2));

    auto h = w.GetTweens().LocalMove(n, {5, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
    w.Tick(0.5f);
    const float mid = n->LocalPosition().x;
    // The count is 1 because the two completed tweens no longer belong to the node. Kill leaves x
    // where the last frame put it.
    EXPECT_EQ(w.GetTweens().Kill(n), 1);
    EXPECT_FALSE(h.IsActive());
    w.Tick(1.0f);
    EXPECT_EQ(completions, 2); // killed without completing
    EXPECT_FLOAT_EQ(n->LocalPosition().x, mid);
    h.Kill(); // a stale handle is harmless
}

// Commands without frames between them make and kill tweens, and leave running ones behind
// that only frames would end. A kill looks at its own target's tweens only, and what has
// finished leaves no work for later commands.
TEST(Tween, TweensLeftBetweenFramesCostLaterKillsNothing) {
    World w;
    Node* n = w.CreateNode("n");
    Node* other = w.CreateNode("other");
    int otherCompletions = 0, killedCompletions = 0;
    const TweenHandle first = w.GetTweens().LocalMove(n, {9, 0, 0}, 1.0f).OnComplete([&] { ++killedCompletions; });
    const uint64_t visitsBefore = w.GetTimeline().KillVisits();
    int killed = w.GetTweens().Kill(n);
    constexpr int kCommands = 10000;
    for (int i = 0; i < kCommands; ++i) {
        w.GetTweens().ScaleX(other, 2.0f, 0.2f).OnComplete([&] { ++otherCompletions; });
        w.GetTweens().LocalMove(n, {9, 0, 0}, 1.0f).OnComplete([&] { ++killedCompletions; });
        w.DelayedCall(0.5f, [&] { ++killedCompletions; }).SetTarget(n);
        killed += w.GetTweens().Kill(n);
    }
    EXPECT_EQ(killed, 1 + 2 * kCommands);
    EXPECT_EQ(w.GetTimeline().KillVisits() - visitsBefore, static_cast<uint64_t>(killed));
    EXPECT_EQ(w.GetTimeline().RunningTweens(), kCommands);
    // Finished tweens are swept once they outnumber the running ones (30,001 were kept before).
    EXPECT_LE(w.GetTimeline().TrackedTweens(), 2u * kCommands + 32u);
    EXPECT_FALSE(first.IsActive()); // its slot has been reused since; the old handle stays dead

    // Tweens made after the sweeps still apply in creation order: the later one has the last word.
    w.GetTweens().LocalMove(n, {1, 0, 0}, 0.5f);
    w.GetTweens().LocalMove(n, {2, 0, 0}, 0.5f);
    RunFor(w, 1.1);
    EXPECT_EQ(otherCompletions, kCommands);
    EXPECT_EQ(killedCompletions, 0);
    EXPECT_EQ(n->LocalPosition(), Vec3(2, 0, 0));
    EXPECT_EQ(w.GetTimeline().RunningTweens(), 0);
}

// Kill by target finds a target's tweens however their targets were given, and completes them
// in creation order, also those a completion starts for the same target.
TEST(Tween, KillByTargetCompletesInCreationOrder) {
    World w;
    Node* a = w.CreateNode("a");
    Node* b = w.CreateNode("b");
    std::string order;
    auto note = [&](char c) { return [&order, c] { order += c; }; };
    w.GetTweens().LocalMove(a, {1, 0, 0}, 1.0f).OnComplete(note('1'));
    const TweenHandle late = w.DelayedCall(1.0f, note('2'));
    w.GetTweens().LocalMove(b, {1, 0, 0}, 1.0f).OnComplete(note('x'));
    w.GetTweens().LocalMove(a, {2, 0, 0}, 1.0f).OnComplete([&] {
        order += '3';
        w.DelayedCall(1.0f, note('4')).SetTarget(a);
    });
    TweenHandle(late).SetTarget(a); // given its target after a younger tween of a
    w.GetTweens().LocalMove(b, {2, 0, 0}, 1.0f).SetTarget(a).OnComplete(note('5'));
    EXPECT_EQ(w.GetTweens().Complete(a), 5);
    EXPECT_EQ(order, "12354");
    EXPECT_EQ(w.GetTimeline().RunningTweens(), 1); // b's own
    EXPECT_EQ(w.GetTweens().Kill(a), 0);
    EXPECT_EQ(w.GetTweens().Kill(b), 1);
}

TEST(Tween, BoundTweenDiesWithItsNode) {
    World w;
    Node* n = w.CreateNode("n");
    bool done = false;
    w.GetTweens().Move(n, {1, 1, 0}, 0.2f).OnComplete([&] { done = true; });
    w.Tick(0.1f);
    w.Destroy(n);
    // Runs well past the tween's 0.2 s end, so a tween that had outlived its node would have
    // completed here.
    w.Tick(0.5f);
    EXPECT_FALSE(done);
    EXPECT_EQ(w.GetTimeline().RunningTweens(), 0);
}

TEST(Tween, LoopsAndYoyoEndWhereTheyShould) {
    World w;
    Node* n = w.CreateNode("n");
    bool done = false;
    // The duration is that of one leg, so two yoyo legs take 0.2 s. At 0.15 s the second leg is
    // halfway back, at 0.5; at 0.25 s the tween is over and x rests at its starting value, 0.
    w.GetTweens().LocalMove(n, {1, 0, 0}, 0.1f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] {
        done = true;
    });
    w.Tick(0.15f);
    EXPECT_NEAR(n->LocalPosition().x, 0.5f, 1e-4);
    w.Tick(0.1f);
    EXPECT_TRUE(done);
    EXPECT_NEAR(n->LocalPosition().x, 0.0f, 1e-6);
}

TEST(Tween, ShakeReturnsToRestAndIsReproducibleFromTheSeed) {
    auto sample = [](uint64_t seed) {
        World w;
        // Seeded before the shake is created, so every random number the shake draws comes from
        // the known sequence.
        w.Rng().Seed(seed);
        Node* n = w.CreateNode("n");
        n->SetLocalScale({1, 1, 1});
        w.GetTweens().ShakeScale(n, 0.1f, {0.3f, 0.3f, 0.3f}, 10, 90);
        std::vector<float> xs;
        for (int i = 0; i < 5; ++i) {
            w.Tick(0.015f);
            xs.push_back(n->LocalScale().x);
        }
        // The five samples cover 0.075 s of the 0.1 s shake; this frame passes its end, where the
        // scale must be exactly the resting one and not merely close.
        w.Tick(0.1f);
        EXPECT_EQ(n->LocalScale(), Vec3(1, 1, 1));
        return xs;
    };
    const auto a = sample(7), b = sample(7);
    EXPECT_EQ(a, b);
    // Without this check a shake that never moved anything would pass, since two still runs are
    // equal too.
    bool moved = false;
    for (float x : a) moved |= x != 1.0f;
    EXPECT_TRUE(moved);
}

TEST(Tween, DueWorkSeesRunningTweensEvaluatedAtItsTime) {
    World w;
    Node* n = w.CreateNode("n");
    w.GetTweens().LocalMove(n, {1, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUpdate(TimeKind::Unscaled);
    float seen = -1;
    // In a single 0.9 s frame the call must read 0.25, the tween's value at the call's own moment,
    // and neither the 0 from before the frame nor the 0.9 from its end.
    w.DelayedCall(0.25f, [&] { seen = n->LocalPosition().x; });
    w.Tick(0.9f);
    EXPECT_NEAR(seen, 0.25f, 1e-5);
}

TEST(Tween, IsAppliedOncePerMomentAndAWriteOverItHoldsUntilItsNextMoment) {
    World w;
    float x = 0.0f;
    int applied = 0;
    w.GetTweens()
        .Float([&] { return x; }, [&](float v) { x = v, ++applied; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetUpdate(TimeKind::Unscaled);
    std::vector<float> seen;
    // Overwrites the value the tween has just set for 0.25 s. The next two calls share that
    // moment, so the tween is not applied again between them and both read 7.
    w.DelayedCall(0.25f, [&] { x = 7.0f; });
    w.DelayedCall(0.25f, [&] { seen.push_back(x); });
    w.DelayedCall(0.25f, [&] { seen.push_back(x); });
    w.Tick(0.5f); // the three fall due together in this frame
    EXPECT_EQ(seen, (std::vector<float>{7.0f, 7.0f}));
    EXPECT_EQ(applied, 2); // at 0.25 s and at the frame's end
    // The tween works from the start value it read at the beginning, so the 7 written midway does
    // not shift it: 0 + 1 * 0.5 = 0.5.
    EXPECT_NEAR(x, 0.5f, 1e-6);
}

// The coroutine keeps references to the world and the vector across its waits, so both must
// outlive the routine.
Routine Counter(World& w, std::vector<double>& at) {
    for (int i = 0; i < 3; ++i) {
        co_await WaitRealtime(0.1f);
        at.push_back(w.UnscaledTime());
    }
}

TEST(Routine, WaitsAndCanBeStoppedHarmlessly) {
    World w;
    std::vector<double> at;
    RoutineHandle h = w.GetTimeline().Start(Counter(w, at));
    EXPECT_TRUE(w.GetTimeline().IsRunning(h));
    RunFor(w, 0.25);
    // The waits end at 0.1 and 0.2 s; the third would end at 0.3 s, so the routine is stopped in
    // the middle of a wait.
    EXPECT_EQ(at.size(), 2u);
    w.GetTimeline().Stop(h);
    RunFor(w, 0.5);
    EXPECT_EQ(at.size(), 2u);
    w.GetTimeline().Stop(h); // stopping an ended routine does nothing

    std::vector<double> full;
    RoutineHandle done = w.GetTimeline().Start(Counter(w, full));
    RunFor(w, 0.5);
    EXPECT_EQ(full.size(), 3u);
    EXPECT_FALSE(w.GetTimeline().IsRunning(done));
    w.GetTimeline().Stop(done);
}

Routine UntilFlag(bool& flag, bool& reached) {
    // The condition reads the flag through a reference on each check, so the test can flip it
    // between frames.
    co_await WaitUntil([&] { return flag; });
    reached = true;
}

TEST(Routine, WaitUntilChecksEveryFrameAndOwnerDeactivationStopsIt) {
    World w;
    struct Holder : Component {};
    Node* n = w.CreateNode("n");
    auto* holder = n->AddComponent<Holder>();
    bool flag = false, reached = false;
    holder->StartRoutine(UntilFlag(flag, reached));
    w.Tick(0.1f);
    flag = true;
    w.Tick(0.1f);
    EXPECT_TRUE(reached);

    bool flag2 = false, reached2 = false;
    holder->StartRoutine(UntilFlag(flag2, reached2));
    // Deactivating the node ends the routine for good; activating it again does not resume it. The
    // flag is already true by the next tick, so a routine that had survived would set reached2.
    n->SetActive(false);
    flag2 = true;
    n->SetActive(true);
    w.Tick(0.1f);
    EXPECT_FALSE(reached2);
    EXPECT_EQ(w.GetTimeline().RunningRoutines(), 0);
}

Routine NextFrames(int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame();
}

TEST(Timeline, SaysWhenItNextNeedsAFrame) {
    World w;
    Timeline& t = w.GetTimeline();
    EXPECT_FALSE(t.ChangesEveryFrame());
    EXPECT_EQ(t.SecondsUntilDue(), std::numeric_limits<double>::infinity());

    // A delayed call changes nothing until it falls due; scaled time at half speed takes twice as long.
    w.DelayedCall(0.5f, [] {});
    w.SetTimeScale(0.5f);
    w.DelayedCall(0.2f, [] {}, TimeKind::Scaled);
    w.Tick(0.1f);
    EXPECT_FALSE(t.ChangesEveryFrame());
    // The 0.1 s frame moved the scaled clock by 0.05 s, leaving 0.15 s, which takes 0.3 s of real
    // time at half speed. The unscaled call has 0.4 s left, so the nearer one is reported.
    EXPECT_NEAR(t.SecondsUntilDue(), 0.3, 1e-6); // the scaled call: 0.15 s left on its clock
    w.SetTimeScale(0.0f);                         // a frozen clock never brings its work due
    EXPECT_NEAR(t.SecondsUntilDue(), 0.4, 1e-6);
    w.SetTimeScale(1.0f);
    RunFor(w, 0.5);
    EXPECT_EQ(t.SecondsUntilDue(), std::numeric_limits<double>::infinity());

    // A running tween changes what is drawn every frame, until it ends; so does an endless one.
    Node* n = w.CreateNode("n");
    w.GetTweens().Move(n, {1, 0, 0}, 0.2f);
    w.Tick(0.0f);
    EXPECT_TRUE(t.ChangesEveryFrame());
    // The zero-length frame moved no clock, so the tween's whole 0.2 s is still ahead.
    EXPECT_NEAR(t.SecondsUntilDue(), 0.2, 1e-6);
    RunFor(w, 0.25);
    EXPECT_FALSE(t.ChangesEveryFrame());
    TweenHandle forever = w.GetTweens().Move(n, {2, 0, 0}, 0.2f).SetLoops(-1);
    w.Tick(0.0f);
    EXPECT_TRUE(t.ChangesEveryFrame());
    // An endless tween has no end to wait for, so the due time alone would suggest sleeping
    // forever. A caller has to ask ChangesEveryFrame as well.
    EXPECT_EQ(t.SecondsUntilDue(), std::numeric_limits<double>::infinity());
    forever.Kill();
    w.Tick(0.0f);
    EXPECT_FALSE(t.ChangesEveryFrame());

    // One that drives nothing on screen (a volume) wants a frame now and then, not every one,
    // and still ends on its value at its time when the frames come that far apart.
    float volume = 0.0f;
    w.GetTweens().Float([&] { return volume; }, [&](float v) { volume = v; }, 1.0f, 0.3f).SetOffScreen().SetEase(Ease::Linear);
    w.Tick(0.0f);
    EXPECT_FALSE(t.ChangesEveryFrame());
    // The answer is the off-screen step and not the tween's 0.3 s, so the value gets updated along
    // the way.
    EXPECT_NEAR(t.SecondsUntilDue(), Timeline::kOffScreenStep, 1e-9);
    w.Tick(static_cast<float>(Timeline::kOffScreenStep));
    EXPECT_NEAR(volume, Timeline::kOffScreenStep / 0.3, 1e-5);
    RunFor(w, 0.3, Timeline::kOffScreenStep);
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(t.SecondsUntilDue(), std::numeric_limits<double>::infinity());

    // A routine waiting on frames needs every one of them.
    t.Start(NextFrames(2));
    // True straight after Start, before any tick, so a host that asks now will not sleep through
    // the frames the routine counts.
    EXPECT_TRUE(t.ChangesEveryFrame());
    RunFor(w, 0.1);
    EXPECT_FALSE(t.ChangesEveryFrame());
}

// A tween that starts where it ends (a fade to the volume it is already at) changes nothing,
// on screen or off: a loop at rest sleeps through it and wakes only for its end. A component
// that counts time in its Update asks for its next frame; the ask lasts the frame it was made.
TEST(Timeline, ATweenThatChangesNothingNeedsNoFrames) {
    World w;
    float volume = 0.4f;
    int ended = 0;
    w.GetTweens().Float([&] { return volume; }, [&](float v) { volume = v; }, 0.4f, 3.0f).SetOffScreen().OnComplete([&] { ++ended; });
    Node* n = w.CreateNode("n");
    w.GetTweens().Move(n, {0, 0, 0}, 2.0f); // already there
    w.Tick(0.0f);
    EXPECT_FALSE(w.GetTimeline().ChangesEveryFrame());
    EXPECT_NEAR(w.SecondsUntilWork(), 2.0, 1e-6) << "the move's end, not an off-screen step";
    RunFor(w, 3.1, 1.0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(w.SecondsUntilWork(), std::numeric_limits<double>::infinity());

    struct Countdown : Component {
        double ask = -1.0;
        void Update() override {
            if (ask >= 0.0) GetWorld().WakeWithin(ask);
        }
    };
    auto* c = n->AddComponent<Countdown>();
    c->ask = 0.7;
    EXPECT_EQ(w.SecondsUntilWork(), 0.0) << "a new component starts in the next frame";
    w.DelayedCall(0.5f, [] {});
    w.Tick(0.0f);
    EXPECT_NEAR(w.SecondsUntilWork(), 0.5, 1e-6);
    c->ask = 0.25;
    w.Tick(0.0f);
    EXPECT_NEAR(w.SecondsUntilWork(), 0.25, 1e-6);
    c->ask = -1.0;
    w.Tick(0.0f);
    EXPECT_NEAR(w.SecondsUntilWork(), 0.5, 1e-6) << "last frame's ask is gone";
}

} // namespace
