// The render path allocates nothing once warm: gathering, batching, instancing and the interface
// reuse their buffers while meshes move, switch on and off and particles come and go.
#include "../../support/allocation_count.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "render_fixture.h"
#include <gtest/gtest.h>

using namespace eng;
using namespace rendertest;

namespace {

TEST(RenderAllocationTest, AWarmFrameAllocatesNothing) {
    EngineConfig config;
    config.contentDir = TB_CONTENT_DIR; // the shipped font
    Engine engine(config);
    Fixture f(engine);
    engine.renderer.staticBatch().combine({f.floor});
    auto glass = colorMaterial(Color(0.4f, 0.6f, 1, 0.5f));
    std::vector<MeshRenderer*> movers;
    for (int i = 0; i < 12; ++i) {
        auto* r = SceneObject::create("Mover")->addComponent<MeshRenderer>();
        r->mesh = i % 3 ? PrimitiveMesh::Sphere : PrimitiveMesh::Capsule;
        r->sharedMaterial = i % 4 ? f.cube->sharedMaterial : glass;
        movers.push_back(r);
    }
    auto* fx = SceneObject::create("Sparks")->addComponent<ParticleSystem>();
    fx->rateOverTime = 60;
    fx->startLifetime = 0.5f;
    auto* canvas = SceneObject::create("Canvas")->addComponent<Canvas>();
    canvas->refresh();
    auto* label = SceneObject::create("Label", &canvas->transform());
    label->addComponent<RectTransform>()->setSizeDelta({300, 60});
    label->addComponent<Image>()->shape = ImageShape::RoundedRectangle;
    auto* title = SceneObject::create("Title", &label->transform());
    title->addComponent<RectTransform>()->setSizeDelta({300, 60});
    title->addComponent<Text>()->text = "LEVEL 12: THE LAST STAND"; // longer than a short string keeps inline
    std::string why;
    if (!engine.renderer.startOffscreen(why)) GTEST_SKIP() << "no offscreen GL: " << why;
    ASSERT_TRUE(testsupport::allocationsAreCounted());

    // Near and far, on and off: the movers change their levels of detail and their runs.
    auto step = [&](int frame) {
        for (size_t i = 0; i < movers.size(); ++i) {
            float a = float(frame) * 0.05f + float(i);
            movers[i]->transform().setPosition({std::cos(a) * 3, 1, 2 + std::sin(a) * 6});
            movers[i]->setEnabled((frame + int(i)) % 7 != 0);
        }
        engine.frame(1.0 / 60);
    };
    for (int frame = 0; frame < 120; ++frame)
        step(frame);
    testsupport::AllocationCount count;
    for (int frame = 120; frame < 180; ++frame)
        step(frame);
    EXPECT_EQ(count.stop(), 0);
    EXPECT_GT(engine.renderer.stats().drawCalls, 3);
}

} // namespace
