/*
 * Steps a real Engine frame by frame and compares tweened values, callback counts and handle
 * states with figures worked out from elapsed time. Most tests use the TweenTest fixture, whose
 * engine owns the tween service; a tween is created, engine.frame() advances it, and the test
 * reads the variable or transform it drives. Expected values rest on linear easing and fixed
 * steps, so a frame count converts directly to seconds. Callbacks and accessors refer to locals of
 * the test, so a tween must have ended, or no further frame may run, once those locals are gone.
 */
#include "engine/loop/engine.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace eng;

namespace {

// GoogleTest builds a new fixture for each test, so tweens and time scale do not carry over
// between tests. `tw` refers into `engine` and must stay declared after it.
struct TweenTest : ::testing::Test {
    Engine engine{EngineConfig{}};
    TweenService& tw = engine.tweens;

    // With the default step 20 frames make one second, so frames(n) advances n * 0.05 s of
    // unscaled time.
    void frames(int n, double dt = 0.05) {
        for (int i = 0; i < n; ++i)
            engine.frame(dt);
    }
    // A linear float tween from `v`'s current value to `end`.
    Tween value(float& v, float end, float duration) {
        // Both accessors hold a reference to `v`, which has to outlive the tween. No target is
        // set, so tests that look tweens up by target add one themselves.
        return tw.to([&v] { return v; }, [&v](float x) { v = x; }, end, duration).setEase(Ease::Linear);
    }
};

// An eps of 0 demands equal components, which the shake seed test relies on.
void expectVec(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST_F(TweenTest, DelayedCallsCountGameRealOrPhysicsTime) {
    struct Row {
        TweenUpdate mode;
        float timeScale;
        int expectedFrame; // -1: never within the run
    };
    // 0.5 s at 50 frames per second: frame 25 at full speed, 0.5 / (0.4 * 0.02) = 62.5 at 0.4.
    const Row rows[] = {
        {TweenUpdate::Real, 1.0f, 25},    {TweenUpdate::Real, 0.4f, 25},    {TweenUpdate::Real, 0.0f, 25},
        {TweenUpdate::Game, 1.0f, 25},    {TweenUpdate::Game, 0.4f, 63},    {TweenUpdate::Game, 0.0f, -1},
        {TweenUpdate::Physics, 1.0f, 25}, {TweenUpdate::Physics, 0.4f, 63}, {TweenUpdate::Physics, 0.0f, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << int(row.mode) << " scale " << row.timeScale);
        engine.time.timeScale = row.timeScale;
        int calls = 0, firedAt = -1;
        tw.delayedCall(0.5f, [&] { ++calls; }).setUpdate(row.mode);
        // 150 frames are 3 s, far past the latest expected frame, 63, which is 62.5 rounded up to
        // a whole frame. The extra frames also show that a call without loops does not fire again.
        for (int f = 1; f <= 150; ++f) {
            engine.frame(0.02);
            if (calls && firedAt < 0) firedAt = f;
        }
        if (row.expectedFrame < 0) {
            EXPECT_EQ(calls, 0);
            // At time scale 0 the call is still pending. Left alive, it would fire in a later row
            // and increment a `calls` variable that no longer exists.
            tw.killAll();
        } else {
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(firedAt, row.expectedFrame);
        }
    }
    engine.time.timeScale = 1;
    // With loops a delayed call repeats.
    int stomps = 0;
    // Three loops of 0.1 s end after 0.3 s, or 6 frames. The remaining frames of the 20 prove that
    // it stops at three and is released.
    tw.delayedCall(0.1f, [&] { ++stomps; }).setLoops(3).setUpdate(TweenUpdate::Real);
    frames(20);
    EXPECT_EQ(stomps, 3);
    EXPECT_EQ(tw.activeCount(), 0);
}

TEST_F(TweenTest, LoopsYoyoIncrementalRelativeAndFrom) {
    struct Row {
        int loops;
        LoopType type;
        bool relative;
        float at1_25, end;
        int steps;
    };
    // 0 -> 10 over 1 s (relative: 5 -> 15).
    const Row rows[] = {
        {1, LoopType::Restart, false, 10, 10, 1},        {2, LoopType::Restart, false, 2.5f, 10, 2},
        {2, LoopType::Yoyo, false, 7.5f, 0, 2},          {3, LoopType::Yoyo, false, 7.5f, 10, 3},
        {3, LoopType::Incremental, false, 12.5f, 30, 3}, {1, LoopType::Restart, true, 15, 15, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.loops << " loops, type " << int(row.type));
        float v = row.relative ? 5.0f : 0.0f;
        int steps = 0, completes = 0;
        value(v, 10, 1)
            .setLoops(row.loops, row.type)
            .setRelative(row.relative)
            .onStepComplete([&] { ++steps; })
            .onComplete([&] { ++completes; });
        // 25 frames reach 1.25 s, a quarter into the second pass. Restart gives 2.5, Yoyo is on
        // its way back at 10 - 2.5 = 7.5, and Incremental builds on the first pass with 10 + 2.5 =
        // 12.5. The 60 frames after that take the run to 4.25 s, past the longest row of 3 s.
        frames(25);
        EXPECT_NEAR(v, row.at1_25, 1e-3f);
        frames(60);
        EXPECT_NEAR(v, row.end, 1e-4f);
        // A step is reported at the end of each pass, the last one included, while completion is
        // reported once for the whole tween.
        EXPECT_EQ(steps, row.steps);
        EXPECT_EQ(completes, 1);
    }
    // from(): jumps to the given value at once and returns to where it was.
    float v = 3;
    // from() swaps the ends, so v runs from 10 back to 3. It takes effect before any frame, and
    // half-way, after 10 frames, v is (10 + 3) / 2 = 6.5.
    Tween t = value(v, 10, 1).from();
    EXPECT_EQ(v, 10);
    frames(10);
    EXPECT_NEAR(v, 6.5f, 1e-3f);
    frames(20);
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(t.isActive());
}

TEST_F(TweenTest, SequenceAppendJoinInsertIntervalAndCallback) {
    Vec3 p;
    // `i` is captured by value because it is a parameter of this helper and is gone when the tween
    // later calls the accessors; `p` belongs to the test and can be held by reference.
    auto axis = [&](int i, float end, float d) {
        return tw.to([&p, i] { return p[i]; }, [&p, i](float x) { p[i] = x; }, end, d).setEase(Ease::Linear);
    };
    int called = 0, completed = 0;
    // Starting at -1 makes the later check fail if the callback never runs.
    float xAtCallback = -1;
    Sequence s = tw.sequence()
                     .append(axis(0, 1, 1))  // x [0, 1]
                     .join(axis(1, 1, 0.5f)) // y [0, 0.5]
                     .appendInterval(0.5f)   // nothing until 1.5
                     .appendCallback([&] { ++called, xAtCallback = p.x; })
                     .insert(0.25f, axis(2, 1, 0.5f)) // z [0.25, 0.75]
                     .append(axis(0, 2, 0.5f))        // x from where it is (1) to 2, [1.5, 2]
                     .onComplete([&] { ++completed; });
    // Appended parts add up to 1 + 0.5 + 0.5 = 2 s. The joined and inserted tweens end at 0.5 s
    // and 0.75 s, inside that span, so they do not lengthen it.
    EXPECT_FLOAT_EQ(s.duration(), 2.0f);
    struct Check {
        int frame;
        Vec3 p;
        int called;
    };
    // Frames are counted from the start of the sequence. Frame 10 is 0.5 s, where z has run (0.5 -
    // 0.25) / 0.5 = half its way; frame 31 is 1.55 s, where x is 1 + 0.05 / 0.5 = 1.1. The checks
    // at 24 and 31 stay clear of the callback's own moment, 1.5 s, where rounding could decide the
    // result.
    const Check checks[] = {{2, {0.1f, 0.2f, 0}, 0},
                            {10, {0.5f, 1, 0.5f}, 0},
                            {24, {1, 1, 1}, 0},
                            {31, {1.1f, 1, 1}, 1},
                            {40, {2, 1, 1}, 1}};
    int at = 0;
    for (const Check& c : checks) {
        frames(c.frame - at);
        at = c.frame;
        SCOPED_TRACE(testing::Message() << "t=" << at * 0.05);
        expectVec(p, c.p);
        EXPECT_EQ(called, c.called);
    }
    // The callback and the second x tween share the time 1.5 s. The one appended first runs first,
    // so x must still be 1 here.
    EXPECT_NEAR(xAtCallback, 1.0f, 1e-4f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(s.isActive());
}

TEST_F(TweenTest, SequencesLoopAndNest) {
    struct Row {
        int loops;
        LoopType type;
        float at1_5, end;
        int callbacks;
    };
    // A 1 s move of x from 0 to 1, then a callback at 1 s; the sequence loops.
    const Row rows[] = {
        {2, LoopType::Restart, 0.5f, 1, 2}, {2, LoopType::Yoyo, 0.5f, 0, 1}, {3, LoopType::Yoyo, 0.5f, 1, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.loops << " loops, type " << int(row.type));
        float x = 0;
        int calls = 0;
        tw.sequence().append(value(x, 1, 1)).appendCallback([&] { ++calls; }).setLoops(row.loops, row.type);
        // 1.5 s is the middle of the second pass, where x is 0.5 whether that pass runs forwards
        // or backwards; the end values and call counts tell the loop types apart.
        frames(30);
        EXPECT_NEAR(x, row.at1_5, 1e-3f);
        frames(60);
        EXPECT_NEAR(x, row.end, 1e-4f);
        // Calls come from forward passes only: two yoyo loops go out and back and give 1 call,
        // three give 2.
        EXPECT_EQ(calls, row.callbacks);
    }
    // Nested: an inner sequence (0 -> 1 -> 2) after a pause, the whole looping twice.
    float x = 0;
    int innerDone = 0;
    Sequence inner =
        tw.sequence().append(value(x, 1, 0.5f)).append(value(x, 2, 0.5f)).onComplete([&] { ++innerDone; });
    // One outer pass lasts 0.5 + 1 = 1.5 s, so both loops end at 3 s. The inner completion
    // callback runs once per outer pass, hence the 2 expected below.
    Sequence outer = tw.sequence().appendInterval(0.5f).append(inner).setLoops(2);
    frames(20); // 1.0 s: half-way through the inner sequence
    EXPECT_NEAR(x, 1, 1e-3f);
    frames(15); // 1.75 s: second loop, in the pause; the inner tweens rewound to their start
    EXPECT_NEAR(x, 0, 1e-3f);
    frames(30);
    EXPECT_NEAR(x, 2, 1e-4f);
    EXPECT_EQ(innerDone, 2);
    EXPECT_FALSE(outer.isActive());
    EXPECT_FALSE(inner.isActive());

    // A prepended interval moves everything later.
    float late = 0;
    Sequence shifted = tw.sequence().append(value(late, 1, 1)).prependInterval(0.5f);
    EXPECT_FLOAT_EQ(shifted.duration(), 1.5f);
    // 8 frames are 0.4 s, still inside the added pause. At 20 frames, 1 s, the move has run for
    // 0.5 s of its 1 s.
    frames(8);
    EXPECT_EQ(late, 0);
    frames(12);
    EXPECT_NEAR(late, 0.5f, 1e-3f);
}

TEST_F(TweenTest, CompleteAndKillSemantics) {
    enum class Action { Complete, Kill, KillCompleting };
    struct Row {
        Action action;
        float value;
        const char* log;
    };
    // Each action comes at 0.5 s, when v is 5. A plain kill leaves it there and skips the step and
    // complete callbacks; a completing kill behaves like complete(), moving v to 10 and running
    // the callbacks in the same order.
    const Row rows[] = {{Action::Complete, 10, "start step complete kill "},
                        {Action::Kill, 5, "start kill "},
                        {Action::KillCompleting, 10, "start step complete kill "}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.log);
        float v = 0;
        std::string log;
        Tween t = value(v, 10, 1)
                      .onStart([&] { log += "start "; })
                      .onStepComplete([&] { log += "step "; })
                      .onComplete([&] { log += "complete "; })
                      .onKill([&] { log += "kill "; });
        frames(10);
        if (row.action == Action::Complete)
            t.complete();
        else
            t.kill(row.action == Action::KillCompleting);
        EXPECT_NEAR(v, row.value, 1e-4f);
        EXPECT_FALSE(t.isActive());
        // A handle whose tween has ended must ignore further calls; the log and value compared
        // below would show a repeated callback or a late write.
        t.complete();
        t.kill(true);
        frames(30);
        EXPECT_EQ(log, row.log);
        EXPECT_NEAR(v, row.value, 1e-4f);
    }

    // Endless loops complete to their rest state.
    float yoyo = 0, restart = 0, pulse = 1;
    Tween y = value(yoyo, 10, 1).setLoops(-1, LoopType::Yoyo);
    Tween r = value(restart, 10, 1).setLoops(-1);
    // A pulse (out and back twice) then a pause, repeated forever.
    Sequence attract = tw.sequence()
                           .append(value(pulse, 1.3f, 0.25f).setLoops(4, LoopType::Yoyo))
                           .appendInterval(1)
                           .setLoops(-1);
    frames(46); // 2.3 s: the pulse in its second cycle, on its way back
    // At 2.3 s the yoyo tween is 0.3 s into its third pass, which runs forwards, so it reads 3.
    // The pulse repeats every 4 * 0.25 + 1 = 2 s and is 0.05 s into its second leg.
    EXPECT_NEAR(yoyo, 3, 1e-3f);
    EXPECT_GT(pulse, 1.01f);
    int yoyoDone = 0;
    // A callback may be attached while the tween is already running. Completing an endless yoyo
    // rests at its start value, 0, whereas the endless restart tween rests at its end value, 10.
    y.onComplete([&] { ++yoyoDone; }).complete();
    r.complete();
    attract.kill(true);
    EXPECT_NEAR(yoyo, 0, 1e-4f);
    EXPECT_EQ(yoyoDone, 1);
    EXPECT_NEAR(restart, 10, 1e-4f);
    EXPECT_NEAR(pulse, 1, 1e-4f);
    EXPECT_EQ(tw.activeCount(), 0);

    // Without auto-kill a completed tween stays and can restart.
    float k = 0;
    Tween keep = value(k, 1, 0.5f).setAutoKill(false);
    frames(20);
    EXPECT_TRUE(keep.isComplete());
    keep.restart();
    // restart() puts the start value back at once, before another frame runs.
    EXPECT_EQ(k, 0);
    frames(5);
    EXPECT_NEAR(k, 0.5f, 1e-3f);
    // Auto-kill is off, so the test ends the tween itself before the local k that its accessors
    // refer to goes out of scope.
    keep.kill();
}

TEST_F(TweenTest, IdsAndTargets) {
    SceneObject* a = SceneObject::create("a");
    SceneObject* b = SceneObject::create("b");
    float v[5] = {};
    Tween t0 = value(v[0], 1, 1).setId("EB_C");
    Tween t1 = value(v[1], 1, 1).setId("EB_NC");
    value(v[2], 1, 1).setTarget(a);
    Tween t3 = value(v[3], 1, 1).setTarget(b).setId("EB_C");
    Tween t4 = tw.moveLocal(a->transform(), {4, 0, 0}, 1);
    // Ids compare by text, whether made from a literal or from a std::string.
    EXPECT_EQ(TweenId("EB_C"), TweenId(std::string("EB_C")));
    EXPECT_FALSE(TweenId("EB_C") == TweenId("EB_NC"));
    EXPECT_TRUE(TweenId("").empty());
    EXPECT_EQ(TweenId("ThrowFadeEffectTween").name(), "ThrowFadeEffectTween");

    frames(2);
    EXPECT_TRUE(tw.isTweening("EB_C"));
    // The id alone decides, whatever the target: t0 has none and t3 has b, and both go. The
    // returned count is the number of tweens affected.
    EXPECT_EQ(tw.kill("EB_C"), 2);
    EXPECT_FALSE(tw.isTweening("EB_C"));
    EXPECT_FALSE(t0.isActive());
    EXPECT_FALSE(t3.isActive());

    EXPECT_EQ(tw.complete(a), 2); // the value tween given a target and the shortcut on a's transform
    EXPECT_EQ(v[2], 1);
    expectVec(a->transform().localPosition(), {4, 0, 0});
    EXPECT_FALSE(t4.isActive());
    EXPECT_FALSE(tw.isTweening(a));

    EXPECT_EQ(tw.pause("EB_NC"), 1);
    // A paused tween must not write at all, so the value is compared exactly rather than within a
    // tolerance.
    const float paused = v[1];
    frames(4);
    EXPECT_EQ(v[1], paused);
    EXPECT_FALSE(t1.isPlaying());
    tw.play("EB_NC");
    frames(2);
    EXPECT_GT(v[1], paused);
    // Only t1 is left by now: two tweens were killed by id and two were completed through their
    // target.
    EXPECT_EQ(tw.killAll(), 1);
    EXPECT_EQ(tw.activeCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetStopsQuietly) {
    SceneObject* gone = SceneObject::create("gone");
    SceneObject* stays = SceneObject::create("stays");
    int updates = 0, others = 0;
    // `others` counts completion and kill together, so the 0 expected later rules out both once
    // the target is destroyed.
    Tween t = tw.moveLocal(gone->transform(), {10, 0, 0}, 1)
                  .onUpdate([&] { ++updates; })
                  .onComplete([&] { ++others; })
                  .onKill([&] { ++others; });
    // Inside a sequence only the orphaned tween drops out.
    int seqDone = 0;
    tw.sequence()
        .append(tw.moveLocal(gone->transform(), {0, 5, 0}, 1))
        .join(tw.moveLocal(stays->transform(), {0, 5, 0}, 1))
        .onComplete([&] { ++seqDone; });
    frames(4);
    EXPECT_EQ(updates, 4);
    destroyImmediate(gone);
    // Together with the 4 frames before, this makes 2.2 s, well past the 1 s duration, so a tween
    // that had merely stalled the sequence would show up as a missing completion.
    frames(40);
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(others, 0);
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(seqDone, 1);
    expectVec(stays->transform().localPosition(), {0, 5, 0});
}

namespace {
// Kills its tween when it goes, as components holding a tween handle do.
struct Pulser : Component {
    Tween pulse;
    int killed = 0;
    void start() override {
        pulse =
            tweens().scale(transform(), 1.1f, 0.5f).setLoops(-1, LoopType::Yoyo).onKill([this] { ++killed; });
    }
    // The tween loops forever and its kill callback holds `this`, so it is ended while the
    // component still exists.
    void onDestroy() override { pulse.kill(); }
};
} // namespace

TEST(TweenShutdown, ComponentsKillTheirTweensOnDestroyAtAnyTime) {
    // Held by pointer so that the test can destroy the engine while its own locals are still
    // alive.
    auto engine = std::make_unique<Engine>(EngineConfig{});
    Pulser* a = SceneObject::create("a")->addComponent<Pulser>();
    SceneObject::create("b")->addComponent<Pulser>();
    // One frame is needed for start() to run; before it the `pulse` handles are empty.
    engine->frame(0.05);
    EXPECT_TRUE(a->pulse.isPlaying());
    destroy(a->object()); // during the game: the kill runs its callback
    int killedA = -1;
    // destroy() takes effect during a later frame, so the component can still be used here. The
    // callback writes to a local because `a` must not be read after that frame.
    a->pulse.onKill([&] { killedA = 1; });
    engine->frame(0.05);
    EXPECT_EQ(killedA, 1);
    engine.reset(); // at shut-down the service goes before the world: b's kill does nothing
}

TEST_F(TweenTest, CallbacksMayKillAndCompleteFromInside) {
    // A sequence callback kills its own sequence: what follows never runs, kill reports once.
    int kills = 0, laterStarted = 0;
    float x = 0, y = 0;
    // Declared before it is assigned, since the callback captures the handle by reference and has
    // to find the finished sequence in it when it fires at 0.5 s.
    Sequence s;
    s = tw.sequence()
            .append(value(x, 1, 0.5f))
            .appendCallback([&] { s.kill(); })
            .append(value(y, 1, 0.5f).onStart([&] { ++laterStarted; }))
            .onKill([&] { ++kills; });
    frames(30);
    EXPECT_FALSE(s.isActive());
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(laterStarted, 0);
    EXPECT_EQ(y, 0);

    // An update callback completing its own tween; a completion killing everything and starting anew.
    float a = 0, b = 0, c = 0;
    int aDone = 0, bKills = 0;
    Tween ta;
    // The first update calls complete() from within itself. The value has to land on 1 and
    // completion has to be reported once, not again when the outer update returns.
    ta = value(a, 1, 1).onUpdate([&] { ta.complete(); }).onComplete([&] { ++aDone; });
    value(b, 1, 1).onKill([&] { ++bKills; });
    // killAll() here also covers the delayed call that is running. The tween started after it must
    // survive and, begun at 0.2 s, reach 1 by 0.7 s.
    tw.delayedCall(0.2f, [&] {
        tw.killAll();
        value(c, 1, 0.5f);
    });
    frames(30);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(aDone, 1);
    EXPECT_EQ(bKills, 1);
    EXPECT_LT(b, 1);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(tw.activeCount(), 0);
}

TEST_F(TweenTest, TransformCameraAndMaterialShortcuts) {
    SceneObject* parent = SceneObject::create("parent");
    parent->transform().setLocalPosition({10, 0, 0});
    SceneObject* o = SceneObject::create("o", &parent->transform());
    Transform& t = o->transform();
    auto* cam = o->addComponent<Camera>();
    auto* mr = o->addComponent<MeshRenderer>();

    tw.move(t, {12, 2, 0}, 1).setEase(Ease::Linear);
    tw.scaleY(t, 3, 1).setEase(Ease::Linear);
    tw.fieldOfView(*cam, 40, 1).setEase(Ease::Linear);
    tw.materialColor(*mr, "_Tint", Color(0, 0, 0, 0), 1).setEase(Ease::Linear);
    // Half of 1 s. The parent sits at x = 10, so the world move from (10, 0, 0) to (12, 2, 0) is
    // at (11, 1, 0), which is (1, 1, 0) locally.
    frames(10);
    expectVec(t.position(), {11, 1, 0});
    expectVec(t.localPosition(), {1, 1, 0});
    expectVec(t.localScale(), {1, 2, 1});
    EXPECT_NEAR(cam->fieldOfView, 50, 1e-3f);
    EXPECT_NEAR(mr->material().getColor("_Tint").a, 0.5f, 1e-3f);
    // Lets the tweens above finish, so that none of them still writes to the transform used below.
    frames(20);

    // Euler angles take the short way round (350 -> 10 passes through 0); quaternions slerp.
    t.setLocalEulerAngles({0, 350, 0});
    tw.rotateLocal(t, Vec3(0, 10, 0), 1).setEase(Ease::Linear);
    frames(10);
    EXPECT_LT(Quat::angle(t.localRotation(), Quat::identity()), 0.1f);
    frames(20);
    // The turn starts at 10 degrees, where the previous one ended, so half-way to 100 is 55.
    tw.rotate(t, Quat::euler(0, 100, 0), 1).setEase(Ease::Linear);
    frames(10);
    EXPECT_LT(Quat::angle(t.rotation(), Quat::euler(0, 55, 0)), 0.1f);
    frames(20);
    // Relative Euler turns spin further than a half turn.
    t.setLocalEulerAngles({0, 0, 0});
    // Relative, the 270 is an amount to turn and half of it is 135. Going the short way to 270
    // would instead pass through -45.
    tw.rotateLocal(t, Vec3(0, 270, 0), 1).setRelative().setEase(Ease::Linear);
    frames(10);
    EXPECT_LT(Quat::angle(t.localRotation(), Quat::euler(0, 135, 0)), 0.1f);
    frames(20);

    // A path of straight legs at constant speed: 3 along x, then 4 along y.
    t.setLocalPosition({0, 0, 0});
    const Vec3 legs[] = {{3, 0, 0}, {3, 4, 0}};
    // The legs add up to 3 + 4 = 7 units over 7 s, one unit a second. The points are in the
    // parent's space, as the parent is at x = 10 and the checks read the local position.
    tw.movePath(t, legs, 7, true).setEase(Ease::Linear);
    frames(20); // 1 s: 1 unit along
    expectVec(t.localPosition(), {1, 0, 0});
    frames(80); // 5 s: 2 units up the second leg
    expectVec(t.localPosition(), {3, 2, 0});
    frames(60);
    expectVec(t.localPosition(), {3, 4, 0});
}

// Interface colour and group transparency are one-line generic tweens with the component as target.
TEST_F(TweenTest, InterfaceColourAndGroupFadeThroughGenericTweens) {
    SceneObject* o = SceneObject::create("screen");
    auto* group = o->addComponent<CanvasGroup>();
    auto* image = o->addComponent<Image>();
    group->alpha = 0;
    tw.to(
          group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.0f, 0.3f)
        .setEase(Ease::Linear)
        .setUpdate(TweenUpdate::Real);
    tw.to(
          image, [image] { return image->color; }, [image](Color c) { image->color = c; }, Color(1, 0, 0, 1),
          1)
        .setEase(Ease::Linear);
    engine.time.timeScale = 0; // a paused screen still fades in
    // 0.15 s of real time is half of the 0.3 s fade. The image tween keeps the default game time,
    // which stands still at scale 0, so its colour is still exactly white.
    frames(3);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-3f);
    EXPECT_EQ(image->color, Color::white());
    engine.time.timeScale = 1;
    frames(10);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_NEAR(image->color.g, 0.5f, 1e-3f);
    // The scene object stays; only the component that is the tween's target goes. The accessors
    // hold a plain pointer to it, so the tween must not call them again.
    destroyImmediate(image); // the colour tween stops with its component
    frames(20);
    EXPECT_EQ(tw.activeCount(), 0);
}

TEST_F(TweenTest, ShakesStayWithinStrengthAndReturnToRest) {
    SceneObject* o = SceneObject::create("o");
    Transform& t = o->transform();
    const Vec3 start{1, 2, 3};
    t.setLocalPosition(start);
    const Vec3 strength{0.3f, 0.5f, 0.7f};
    tw.shakePosition(t, 1, strength, 30, 90, true, Axis::Z);
    float maxX = 0, maxY = 0;
    // 30 frames are 1.5 s, so the loop covers the whole 1 s shake and the rest that follows. The
    // excluded axis, z, must not move at all.
    for (int f = 0; f < 30; ++f) {
        engine.frame(0.05);
        const Vec3 d = t.localPosition() - start;
        EXPECT_LE(std::fabs(d.x), strength.x + 1e-4f);
        EXPECT_LE(std::fabs(d.y), strength.y + 1e-4f);
        EXPECT_EQ(d.z, 0.0f);
        maxX = std::max(maxX, std::fabs(d.x));
        maxY = std::max(maxY, std::fabs(d.y));
    }
    // Guards against a shake that does nothing, which would pass the upper limits above.
    EXPECT_GT(maxX + maxY, 0.1f);
    expectVec(t.localPosition(), start, 1e-5f);

    // Rotation and scale shakes come back to rest too, also when completed early.
    tw.shakeRotation(t, 2, 3.0f, 10, 90, false);
    tw.shakeScale(t, 2, 0.07f, 10, 90, false);
    // Only 0.35 s of the 2 s have passed, so both shakes are in mid-swing when complete(o) ends
    // them through their object.
    frames(7);
    EXPECT_GT(Quat::angle(t.localRotation(), Quat::identity()), 0.01f);
    tw.complete(o);
    EXPECT_LT(Quat::angle(t.localRotation(), Quat::identity()), 1e-3f);
    expectVec(t.localScale(), Vec3::one(), 1e-5f);

    // The same seed gives the same shake.
    Vec3 a, b;
    for (Vec3* v : {&a, &b}) {
        // Seeded before each shake so that both draw the same random numbers. killAll() then
        // freezes the sampled value, and the first shake cannot go on changing `a` during the
        // second run.
        engine.random.setSeed(7);
        *v = Vec3::zero();
        tw.shake(
            nullptr, [v] { return *v; }, [v](Vec3 x) { *v = x; }, 1, Vec3::one());
        frames(7);
        tw.killAll();
    }
    expectVec(a, b, 0);
    // Two shakes that never moved would also be equal, so the value has to differ from zero.
    EXPECT_GT(a.length(), 0.0f);
}
