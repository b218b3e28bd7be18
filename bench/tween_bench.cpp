// Tween service costs: updating many running float tweens per frame, and creating tweens.
#include "engine/loop/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween_service.h"
#include <benchmark/benchmark.h>
#include <vector>

using namespace eng;

// 64,000 float tweens through setters, each advanced once per iteration (one frame). Second argument
// 0: the default ease (OutQuad); 1: the 30 curves in turn, sine, expo, elastic and bounce included.
static void BM_TweenUpdateFloats(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool mixed = state.range(1) != 0;
    Engine engine{EngineConfig{}};
    TweenService& tw = engine.tweens;
    tw.reserve(count, 0);
    std::vector<float> values(size_t(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        float* v = &values[size_t(i)];
        // Long enough never to finish while measured.
        Tween t = tw.to([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1e6f);
        if (mixed) t.setEase(Ease(1 + i % (int(Ease::Count) - 1)));
    }
    tw.update(TweenUpdate::Game, 1.0f / 60); // start-up: start values captured
    for (auto _ : state) {
        tw.update(TweenUpdate::Game, 1.0f / 60);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_tween"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenUpdateFloats)->Args({64000, 0})->Args({64000, 1})->Args({4000, 0})->Unit(benchmark::kMillisecond);

// The same with a target check per tween (what every engine-object tween pays).
static void BM_TweenUpdateTransforms(benchmark::State& state) {
    const int count = int(state.range(0));
    Engine engine{EngineConfig{}};
    TweenService& tw = engine.tweens;
    tw.reserve(count, 0);
    std::vector<SceneObject*> objects;
    for (int i = 0; i < count / 64; ++i)
        objects.push_back(SceneObject::create("o"));
    for (int i = 0; i < count; ++i)
        tw.moveLocalX(objects[size_t(i % objects.size())]->transform(), 1.0f, 1e6f);
    tw.update(TweenUpdate::Game, 1.0f / 60);
    for (auto _ : state)
        tw.update(TweenUpdate::Game, 1.0f / 60);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_tween"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    tw.killAll();
}
BENCHMARK(BM_TweenUpdateTransforms)->Arg(64000)->Unit(benchmark::kMillisecond);

// Creating a float tween with an ease, an id and a completion callback, then killing it: the pool's
// steady state. Reported per tween.
static void BM_TweenCreateAndKill(benchmark::State& state) {
    Engine engine{EngineConfig{}};
    TweenService& tw = engine.tweens;
    tw.reserve(200, 150);
    float value = 0;
    int done = 0;
    const TweenId id("DiamondsAddAnim");
    for (auto _ : state) {
        Tween t = tw.to([&value] { return value; }, [&value](float x) { value = x; }, 1.0f, 0.3f)
                      .setEase(Ease::OutBack)
                      .setId(id)
                      .onComplete([&done] { ++done; });
        benchmark::DoNotOptimize(t);
        t.kill();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TweenCreateAndKill);

// Creating 200 tweens in one go and releasing them in the next frame's update (a screen opening).
static void BM_TweenCreateBurst(benchmark::State& state) {
    Engine engine{EngineConfig{}};
    TweenService& tw = engine.tweens;
    tw.reserve(200, 150);
    std::vector<float> values(200, 0.0f);
    for (auto _ : state) {
        for (float& v : values)
            tw.to([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 0.01f).setUpdate(TweenUpdate::Real);
        tw.update(TweenUpdate::Real, 0.02f); // each completes and is freed
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_TweenCreateBurst);
