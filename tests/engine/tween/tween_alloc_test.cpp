// Counts heap allocations while a window is open (tests/support/allocation_count.h).
#include "../../support/allocation_count.h"
#include "engine/loop/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween_service.h"
#include <functional>
#include <gtest/gtest.h>

using namespace eng;

// One frame's worth of the game's kinds of tween work: screens fading, pulses, pop-ins, delayed calls
// with ids, shakes, paths and sequences with callbacks, some killed or completed early.
static void churn(TweenService& tw, SceneObject* obj, float* values, int& counter,
                  std::function<void()>& closeCallback) {
    Transform& t = obj->transform();
    tw.kill("EB_C", true);
    tw.to(
          obj, [values] { return values[0]; }, [values](float v) { values[0] = v; }, 1.0f, 0.3f)
        .setEase(Ease::Linear)
        .setUpdate(TweenUpdate::Real)
        .onComplete([&closeCallback] {
            if (closeCallback) closeCallback();
        });
    tw.scale(t, 1.3f, 0.17f)
        .setLoops(2, LoopType::Yoyo)
        .setEase(Ease::InBack)
        .setId("EB_C")
        .onComplete([&counter] { ++counter; });
    tw.delayedCall(0.05f, [&counter, values] { counter += int(values[1]); })
        .setUpdate(TweenUpdate::Real)
        .setId("EB_NC");
    tw.shakePosition(t, 0.1f, 0.3f, 30, 90, true, Axis::Z);
    const Vec3 path[] = {{1, 0, 0}, {1, 1, 0}};
    tw.movePath(t, path, 0.2f, true);
    Sequence s = tw.sequence()
                     .append(tw.scaleX(t, 1.2f, 0.05f))
                     .join(tw.scaleY(t, 1.2f, 0.05f))
                     .appendInterval(0.02f)
                     .appendCallback([&counter] { ++counter; })
                     .append(tw.rotateLocal(t, Vec3(0, 0, 10), 0.05f))
                     .setLoops(2, LoopType::Yoyo)
                     .setId("ClosedGiftTween");
    if (counter % 3 == 0) s.kill();
    tw.complete("EB_NC");
}

TEST(TweenAllocation, SteadyStateCreatesRunsAndKillsWithoutHeapAllocation) {
    Engine engine{EngineConfig{}};
    TweenService& tw = engine.tweens;
    tw.reserve(200, 150);
    SceneObject* obj = SceneObject::create("button");
    float values[2] = {0, 1};
    int counter = 0;
    std::function<void()> closeCallback = [&counter] { ++counter; };

    // Warm up: interns the ids, fills the pools to their working size, lets the material copy exist.
    for (int f = 0; f < 120; ++f) {
        churn(tw, obj, values, counter, closeCallback);
        engine.frame(1.0 / 60);
    }
    // The hook sees allocations at all (sanitizer builds included).
    ASSERT_TRUE(testsupport::allocationsAreCounted());

    testsupport::AllocationCount count;
    for (int f = 0; f < 600; ++f) {
        churn(tw, obj, values, counter, closeCallback);
        engine.frame(1.0 / 60);
    }
    EXPECT_EQ(count.stop(), 0);
    EXPECT_GT(counter, 600);
    tw.killAll();
}
