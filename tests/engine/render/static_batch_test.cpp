// The static batch: combined scenery draws the same picture in fewer calls, and a member that
// moves, changes or goes away leaves the batch and is drawn as it is now.
#include "engine/render/render_system.h"
#include "render_fixture.h"
#include <gtest/gtest.h>

using namespace eng;
using namespace rendertest;

namespace {

int differingPixels(const Pixels& a, const Pixels& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4)
        for (size_t k = 0; k < 3; ++k)
            if (std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])) > 8) {
                ++n;
                break;
            }
    return n;
}

bool isRed(Color c) { return c.r > 0.5f && c.g < 0.25f && c.b < 0.25f; }

TEST(StaticBatchTest, CombinedSceneryLooksTheSameAndLeavesTheBatchWhenItChanges) {
    Engine engine(EngineConfig{});
    Fixture f(engine);
    // A ring of posts on textured and plain materials, one of them mirrored.
    std::vector<MeshRenderer*> posts;
    auto stone = colorMaterial(Color::rgb8(150, 150, 170), "bricks"), wood = colorMaterial(Color::rgb8(160, 110, 60));
    for (int i = 0; i < 8; ++i) {
        auto* r = SceneObject::create("Post")->addComponent<MeshRenderer>();
        r->mesh = i % 2 ? PrimitiveMesh::Cylinder : PrimitiveMesh::Cube;
        r->transform().setPosition({float(i % 4) * 2.2f - 3.3f, 0.6f, i < 4 ? 3.0f : 5.5f});
        r->transform().setLocalScale({i == 3 ? -0.6f : 0.6f, 0.6f, 0.6f});
        r->sharedMaterial = i % 3 ? stone : wood;
        posts.push_back(r);
    }
    std::string why;
    if (!engine.renderer.startOffscreen(why)) GTEST_SKIP() << "no offscreen GL: " << why;
    Pixels single = grab(engine);
    const int singleCalls = engine.renderer.stats().drawCalls;

    std::vector<MeshRenderer*> scenery = posts;
    scenery.push_back(f.floor);
    engine.renderer.staticBatch().combine(scenery);
    EXPECT_EQ(engine.renderer.staticBatch().memberCount(), 9u);
    Pixels combined = grab(engine);
    EXPECT_LT(differingPixels(single, combined), single.w * single.h / 500) << "edges may round apart";
    EXPECT_LT(engine.renderer.stats().meshes, 2); // only the red cube is drawn on its own
    EXPECT_LE(engine.renderer.stats().drawCalls, singleCalls + 1);

    // Moved, switched off, destroyed: each leaves, and the picture follows.
    posts[0]->transform().setPosition({0, 1, -1.5f}); // in front of the red cube
    posts[1]->setEnabled(false);
    destroyImmediate(posts[2]->object());
    Pixels changed = grab(engine);
    EXPECT_EQ(engine.renderer.staticBatch().memberCount(), 6u);
    EXPECT_FALSE(posts[0]->staticallyBatched());
    Vec3 s = f.camera->worldToScreenPoint({0, 1, -1.8f});
    EXPECT_FALSE(isRed(changed.at(int(s.x), int(s.y)))) << "the moved post hides the cube";
    posts[0]->setEnabled(false);
    posts[1]->setEnabled(true); // back on: drawn on its own now
    Pixels restored = grab(engine);
    EXPECT_TRUE(isRed(restored.at(int(s.x), int(s.y))));
    EXPECT_LT(differingPixels(restored, combined), single.w * single.h / 50) << "post 2 is gone, post 0 hidden";
}

} // namespace
