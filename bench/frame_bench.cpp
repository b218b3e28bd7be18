// Cost of one idle frame: the frame loop over a scene of many objects whose components do nothing.
#include "engine/loop/engine.h"
#include <benchmark/benchmark.h>

namespace {
struct Idle : eng::Component {
    int counter = 0;
    void update() override { ++counter; }
};

void BM_IdleFrame(benchmark::State& state) {
    eng::Engine engine{eng::EngineConfig{}};
    const int n = int(state.range(0));
    // A shallow hierarchy, like a level: groups of ten objects under a parent object.
    eng::SceneObject* group = nullptr;
    for (int i = 0; i < n; ++i) {
        eng::Transform* parent = i % 10 == 0 ? nullptr : &group->transform();
        eng::SceneObject* o = eng::SceneObject::create("o" + std::to_string(i), parent);
        if (i % 10 == 0) group = o;
        o->addComponent<Idle>();
    }
    engine.frame(1.0 / 60); // starts
    for (auto _ : state) engine.frame(1.0 / 60);
    state.counters["objects"] = n;
}
BENCHMARK(BM_IdleFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);
} // namespace
