// Cost of animating humanoids each frame: the shipped hero controller and avatar, both layers
// playing, every layer 0 held in a cross-fade (three clips sampled per humanoid), the pose written
// into the rig and the hands' world positions read back as the fighters do.
#include "engine/anim/animator.h"
#include "support/shipped_engine.h"
#include <benchmark/benchmark.h>

namespace {

void BM_AnimateHumanoids(benchmark::State& state) {
    ShippedEngine shipped;
    if (!shipped.ready(state)) return;
    eng::Engine& engine = shipped.engine;
    std::vector<std::string> errors;
    eng::LoadContext ctx;
    ctx.errors = &errors;
    ctx.content = &engine.content;
    auto avatar = eng::loadAssetByName<eng::Avatar>("hero_default", ctx);
    auto controller = eng::loadAssetByName<eng::AnimatorController>("Hero", ctx);
    const int n = int(state.range(0));
    std::vector<eng::Animator*> animators;
    for (int i = 0; i < n; ++i) {
        eng::SceneObject* root = eng::SceneObject::create("Fighter" + std::to_string(i));
        root->transform().setLocalPosition({float(i % 5) * 2, 0, float(i / 5) * 2});
        eng::SceneObject* av = eng::SceneObject::create("Avatar", &root->transform());
        auto* a = av->addComponent<eng::Animator>();
        a->avatar = avatar;
        a->controller = controller;
        a->buildRig();
        a->setBool("IsFrowardMove", true);
        a->play("RunForward", 0, float(i) / float(n));
        // A fade that never ends keeps both of its states sampled every frame.
        a->crossFadeInFixedTime("StrafeLeft", 1e9f, 0);
        a->play("DizzyAnim", 1, 0);
        a->setLayerWeight(1, 0.5f);
        animators.push_back(a);
    }
    engine.frame(1.0 / 60);
    float sink = 0;
    for (auto _ : state) {
        engine.animation.step(1.0f / 60);
        for (eng::Animator* a : animators)
            sink += a->getBoneTransform(eng::HumanBone::RightHand)->position().y;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["humanoids"] = n;
    state.counters["per_humanoid"] = benchmark::Counter(
        double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimateHumanoids)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
