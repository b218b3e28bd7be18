// Cost of the interface's per-query work: a hit test walks every canvas, and text layout runs
// whenever a label's text or rectangle changes.
#include "engine/loop/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include <benchmark/benchmark.h>

namespace {

// A screen of n elements: panels of ten buttons, like the shop's pages of slots.
eng::Canvas* buildScreen(int n) {
    auto* canvas = eng::SceneObject::create("Canvas")->addComponent<eng::Canvas>();
    eng::Transform* panel = nullptr;
    for (int i = 0; i < n; ++i) {
        bool isPanel = i % 10 == 0;
        eng::SceneObject* o =
            eng::SceneObject::create("e" + std::to_string(i), isPanel ? &canvas->transform() : panel);
        auto* rt = o->addComponent<eng::RectTransform>();
        rt->setSizeDelta(isPanel ? eng::Vec2(1000, 180) : eng::Vec2(90, 90));
        rt->setAnchoredPosition(isPanel ? eng::Vec2(0, float(i / 10 % 10) * 190 - 900)
                                        : eng::Vec2(float(i % 10) * 100 - 450, 0));
        o->addComponent<eng::Image>();
        if (!isPanel)
            o->addComponent<eng::Button>();
        else
            panel = &o->transform();
    }
    return canvas;
}

void BM_UiRaycast(benchmark::State& state) {
    eng::Engine engine{eng::EngineConfig{}};
    buildScreen(int(state.range(0)));
    engine.frame(1.0 / 60);
    float x = 0;
    for (auto _ : state) {
        x = x > 1080 ? 0 : x + 37;
        benchmark::DoNotOptimize(engine.ui.raycast({x, 960}));
    }
    state.counters["elements"] = double(state.range(0));
}
BENCHMARK(BM_UiRaycast)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_UiTextLayout(benchmark::State& state) {
    eng::EngineConfig cfg;
    cfg.contentDir = TB_CONTENT_DIR;
    eng::Engine engine{cfg};
    auto* canvas = eng::SceneObject::create("Canvas")->addComponent<eng::Canvas>();
    eng::SceneObject* o = eng::SceneObject::create("Label", &canvas->transform());
    o->addComponent<eng::RectTransform>()->setSizeDelta({600, 200});
    auto* text = o->addComponent<eng::Text>();
    text->bestFit = state.range(0) != 0;
    text->fontSize = 80;
    int n = 0;
    for (auto _ : state) {
        // A new text every time, as a counter does.
        text->text = "WATCH AN ADVERT TO GET " + std::to_string(100 + n++ % 900) + " DIAMONDS";
        benchmark::DoNotOptimize(text->layout().glyphs.size());
    }
}
BENCHMARK(BM_UiTextLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
