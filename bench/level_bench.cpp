// The level flow on the shipped level scene: a reload of the scene (settings hand-over, layout
// clone, controller and heads-up display set-up), a level change as the window sees it (every frame
// drawn) and a frame of a running level with 30 fighters whose registry the controller walks for
// the win and loss check.
#include "engine/scene/world.h"
#include "game/characters/character.h"
#include "game/level/game_controller.h"
#include "game/settings/game_settings.h"
#include "game/opponents/enemy.h"
#include "support/shipped_engine.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

namespace {

void BM_LevelSceneReload(benchmark::State& state) {
    ShippedEngine level("Level");
    if (!level.ready(state)) return;
    level.engine.frame(1.0 / 60);
    for (auto _ : state) {
        level.engine.scenes.loadScene("Level");
        level.engine.frame(1.0 / 60); // the load, at the end of the frame
        level.engine.frame(1.0 / 60); // starts, the first update, the old settings copy goes
    }
}
BENCHMARK(BM_LevelSceneReload)->Unit(benchmark::kMicrosecond);

// Changes to the next level and draws the frames that follow, offscreen at the window's default
// size or a phone's (at the full scale), through ten layouts in turn: the time is the whole change, the frame that loads and the
// 20 after it, each with its GPU work finished. Counters, in ms: the slowest of those frames over
// all the changes, and the frame that loads, in real time and in main-thread CPU time (which other
// work on the machine stretches less).
void BM_LevelChange(benchmark::State& state) {
    {
        ShippedEngine level;
        if (!level.ready(state)) return;
        eng::Engine& engine = level.engine;
        engine.input.setScreen(int(state.range(0)), int(state.range(1)), 420);
        std::string why;
        if (!engine.renderer.startOffscreen(why)) {
            state.SkipWithError(("no offscreen GL: " + why).c_str());
            return;
        }
        using Clock = std::chrono::steady_clock;
        auto cpuMs = [] {
            timespec t;
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
        };
        double worst = 0, loadFrames = 0, loadFramesCpu = 0;
        int next = 1;
        auto change = [&](bool timed) {
            tb::GameSettings::setCurLevel(next);
            next = next % 30 + 1;
            engine.scenes.loadScene("Level");
            for (int f = 0; f <= 20; ++f) {
                const auto start = Clock::now();
                const double cpuStart = cpuMs();
                engine.frame(1.0 / 60);
                engine.renderer.finish();
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (!timed) continue;
                worst = std::max(worst, ms);
                if (f == 0) {
                    loadFrames += ms;
                    loadFramesCpu += cpuMs() - cpuStart;
                }
            }
        };
        engine.scenes.loadSceneNow("Level");
        for (int i = 0; i < 2; ++i) change(false); // shaders compiled; the changes timed then meet new layouts
        for (auto _ : state) change(true);
        const double n = double(state.iterations());
        state.counters["worst_ms"] = worst;
        state.counters["load_frame_ms"] = loadFrames / n;
        state.counters["load_frame_cpu_ms"] = loadFramesCpu / n;
    }
}
// Ten changes, as the window is asked to take without a frame over budget.
BENCHMARK(BM_LevelChange)
    ->Args({540, 1170})
    ->Args({1080, 2340})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RunningLevelFrame(benchmark::State& state) {
    ShippedEngine level("Level");
    if (!level.ready(state)) return;
    eng::SceneObject::create("Hero")->addComponent<tb::Character>()->setIsPlayer();
    for (int i = 0; i < 30; ++i)
        eng::SceneObject::create("Enemy" + std::to_string(i))->addComponent<tb::Enemy>();
    level.engine.frame(1.0 / 60);
    if (!tb::GameController::current() || tb::GameController::current()->gameFinished)
        state.SkipWithError("the level should still be running");
    for (auto _ : state)
        level.engine.frame(1.0 / 60);
}
BENCHMARK(BM_RunningLevelFrame)->Unit(benchmark::kMicrosecond);

} // namespace
