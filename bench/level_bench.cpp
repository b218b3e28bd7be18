// The level flow on the shipped level scene: a reload of the scene (settings hand-over, layout
// clone, controller and heads-up display set-up) and a frame of a running level with 30 fighters
// whose registry the controller walks for the win and loss check.
#include "engine/scene/world.h"
#include "game/characters/character.h"
#include "game/level/game_controller.h"
#include "game/level/run_state.h"
#include "game/opponents/enemy.h"
#include "support/shipped_engine.h"
#include <benchmark/benchmark.h>

namespace {

void BM_LevelSceneReload(benchmark::State& state) {
    tb::resetRunState();
    ShippedEngine level("Level");
    if (!level.ready(state)) return;
    level.engine.frame(1.0 / 60);
    for (auto _ : state) {
        level.engine.scenes.loadScene("Level");
        level.engine.frame(1.0 / 60); // the load, at the end of the frame
        level.engine.frame(1.0 / 60); // starts, the first update, the old settings copy goes
    }
    tb::resetRunState();
}
BENCHMARK(BM_LevelSceneReload)->Unit(benchmark::kMicrosecond);

void BM_RunningLevelFrame(benchmark::State& state) {
    tb::resetRunState();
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
    tb::resetRunState();
}
BENCHMARK(BM_RunningLevelFrame)->Unit(benchmark::kMicrosecond);

} // namespace
