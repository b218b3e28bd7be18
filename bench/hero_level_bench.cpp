// Cost of a frame of the heaviest shipped layout (the finale: waves of enemies and bots, the most
// throwables), played by the built-in player, headless: physics, animation and game logic, no
// rendering. The argument multiplies the layout's opponents and throwables (1, 2, 4, 8). Reports the
// mean frame (the benchmark's time) and the 99th percentile (counter p99_us). The hero is kept in
// super mode so that it cannot lose; a won level is set up again outside the timing.
#include "engine/content/instantiate.h"
#include "engine/scene/world.h"
#include "game/autoplay/autoplayer.h"
#include "game/characters/hero.h"
#include "game/characters/throw_object.h"
#include "game/level/game_controller.h"
#include "game/settings/game_settings.h"
#include "support/shipped_engine.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

constexpr int kHeaviestLevel = 10;

// Copies of every opponent and throwable of the built layout, shifted a little each time.
void multiply(int factor) {
    std::vector<eng::SceneObject*> originals;
    for (const eng::Ref<tb::Character>& c : tb::Character::allCharacters())
        if (c && !c->isPlayer) originals.push_back(c->object());
    for (const eng::Ref<tb::ThrowObject>& t : tb::ThrowObject::AllThrowObjects())
        if (t) originals.push_back(t->object());
    for (int k = 1; k < factor; ++k)
        for (eng::SceneObject* o : originals) {
            const float dx = float((k % 3) - 1) * 0.9f, dz = float(k / 3) * 0.7f - 0.7f;
            eng::Transform* parent = o->transform().parent();
            eng::SceneObject* copy = eng::instantiate(o, parent);
            copy->transform().setPosition(o->transform().position() + eng::Vec3(dx, 0, dz));
            copy->setActive(o->activeSelf());
        }
}

void setUp(eng::Engine& engine, int factor) {
    tb::GameSettings::setCurLevel(kHeaviestLevel);
    engine.scenes.loadSceneNow("Level");
    multiply(factor);
    engine.frame(1.0 / 60);
}

void BM_HeaviestLayoutFrame(benchmark::State& state) {
    {
        ShippedEngine shipped;
        if (!shipped.ready(state)) return;
        eng::Engine& engine = shipped.engine;
        engine.input.setScreen(1080, 1920, 420);
        const int factor = int(state.range(0));
        setUp(engine, factor);
        tb::Autoplayer player;
        std::vector<double> micros;
        micros.reserve(1 << 16);
        size_t fighters = 0, throwables = 0;
        for (auto _ : state) {
            tb::GameController* gc = tb::GameController::current();
            if (!gc || gc->gameFinished) {
                state.PauseTiming();
                setUp(engine, factor);
                state.ResumeTiming();
                continue;
            }
            if (tb::Hero* hero = tb::Hero::current(); hero && !hero->isSuperMode) hero->activateSuperMode(1);
            fighters = std::max(fighters, tb::Character::allCharacters().size());
            throwables = std::max(throwables, tb::ThrowObject::AllThrowObjects().size());
            const auto t0 = std::chrono::steady_clock::now();
            player.act(engine);
            engine.frame(1.0 / 60);
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        if (!micros.empty()) {
            std::sort(micros.begin(), micros.end());
            state.counters["p99_us"] =
                micros[std::min(micros.size() - 1, size_t(double(micros.size()) * 0.99))];
        }
        state.counters["fighters"] = double(fighters);
        state.counters["throwables"] = double(throwables);
    }
}
BENCHMARK(BM_HeaviestLayoutFrame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);

} // namespace
