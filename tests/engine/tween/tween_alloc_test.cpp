// Counts heap allocations through a replaced global operator new while a window is open.
#include "engine/loop/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween_service.h"
#include <atomic>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* countedAlloc(std::size_t n, std::size_t align = 0) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = align ? std::aligned_alloc(align, (n + align - 1) / align * align) : std::malloc(n ? n : 1);
    return p;
}
} // namespace

// Out of memory in a test run: stop (the game uses no exceptions).
static void* orAbort(void* p) {
    if (!p) std::abort();
    return p;
}
void* operator new(std::size_t n) { return orAbort(countedAlloc(n)); }
void* operator new[](std::size_t n) { return orAbort(countedAlloc(n)); }
void* operator new(std::size_t n, std::align_val_t a) { return orAbort(countedAlloc(n, std::size_t(a))); }
void* operator new[](std::size_t n, std::align_val_t a) { return orAbort(countedAlloc(n, std::size_t(a))); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return countedAlloc(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return countedAlloc(n, std::size_t(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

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
    long before = g_allocations.load();
    g_counting = true;
    int* volatile probe = new int(1); // volatile: the pair may not be elided
    delete probe;
    g_counting = false;
    ASSERT_EQ(g_allocations.load() - before, 1);

    before = g_allocations.load();
    g_counting = true;
    for (int f = 0; f < 600; ++f) {
        churn(tw, obj, values, counter, closeCallback);
        engine.frame(1.0 / 60);
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_GT(counter, 600);
    tw.killAll();
}
