// Cost of a frame of a busy arena: a player and enemies in a ring (shipped templates, avatars,
// controllers), each throwing crates at the other side, catching, dying and being revived, with
// physics, triggers, animation events and tweens all running.
#include "engine/content/instantiate.h"
#include "game/characters/character.h"
#include "game/characters/throw_object.h"
#include "game/level/game_controller.h"
#include "support/shipped_engine.h"
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

void BM_FightFrame(benchmark::State& state) {
    ShippedEngine shipped;
    if (!shipped.ready(state)) return;
    eng::Engine& engine = shipped.engine;
    auto spawn = [&](const char* name, eng::Vec3 p, float yaw) {
        return eng::instantiate(engine.content.findTemplate(name), p, eng::Quat::euler(0, yaw, 0));
    };
    spawn("FightArena", {}, 0);
    eng::SceneObject::create("GameController")->addComponent<tb::GameController>();
    tb::GameController::current()->gameStarted = true;

    const int enemies = int(state.range(0));
    std::vector<tb::Character*> fighters;
    tb::Character* player = spawn("Enemy", {0, 0, -5}, 0)->getComponent<tb::Character>();
    player->setIsPlayer();
    fighters.push_back(player);
    for (int i = 0; i < enemies; ++i) {
        float a = (float(i) / float(enemies) - 0.5f) * 2.2f;
        fighters.push_back(
            spawn("Enemy", {std::sin(a) * 5, 0, std::cos(a) * 5}, 180)->getComponent<tb::Character>());
    }
    std::vector<tb::ThrowObject*> crates;
    for (size_t i = 0; i < fighters.size() * 2; ++i)
        crates.push_back(spawn("Crate", {float(i % 6) - 2.5f, 0.4f, float(i / 6) - 1.5f}, 0)
                             ->getComponent<tb::ThrowObject>());
    engine.frame(1.0 / 60);

    // Keeps the fight going: the fallen get up, empty hands get a crate lying free.
    auto resupply = [&] {
        for (tb::Character* f : fighters) {
            if (f->isDead) f->revive();
            if (f->throwObject) continue;
            for (tb::ThrowObject* c : crates)
                if (!c->owner && !c->isInFly() && c->body) {
                    f->putThrowObjectInClosestHand(c, c->body.get(), true);
                    break;
                }
        }
    };
    uint64_t frames = 0;
    for (auto _ : state) {
        if (frames++ % 30 == 0) resupply();
        engine.frame(1.0 / 60);
    }
    int flying = 0;
    for (tb::ThrowObject* c : crates)
        flying += c->throwedOnce ? 1 : 0;
    state.counters["fighters"] = double(fighters.size());
    state.counters["crates_thrown"] = flying;
}
BENCHMARK(BM_FightFrame)->Arg(7)->Unit(benchmark::kMicrosecond);

} // namespace
