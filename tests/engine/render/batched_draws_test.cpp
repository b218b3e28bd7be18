// Instanced and batched drawing: many meshes in a few calls, each instance with its own pose and
// tint, depth deciding what is in front whatever the order of submission, the interface in a call
// or a few.
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "render_fixture.h"
#include <gtest/gtest.h>

using namespace eng;
using namespace rendertest;

namespace {

#define REQUIRE_OFFSCREEN(engine)                                                                            \
    do {                                                                                                     \
        std::string why_;                                                                                    \
        if (!startOffscreen(engine, why_)) GTEST_SKIP() << "no offscreen GL: " << why_;                      \
    } while (0)

Vec2 projected(Camera* cam, Vec3 world) {
    Vec3 s = cam->worldToScreenPoint(world);
    return {s.x, s.y};
}

MeshRenderer* cube(const char* name, Vec3 pos, float size, std::shared_ptr<Material> m) {
    auto* r = SceneObject::create(name)->addComponent<MeshRenderer>();
    r->transform().setPosition(pos);
    r->transform().setLocalScale({size, size, size});
    r->sharedMaterial = std::move(m);
    return r;
}

TEST(BatchedDraws, ManyMeshesTakeAFewCallsAndKeepTheirOwnTints) {
    Engine engine(EngineConfig{});
    Fixture f(engine);
    f.cube->setEnabled(false);
    f.light->shadowStrength = 0;
    auto shared = colorMaterial(Color::white());
    // A row of cubes on one shared material, each tinted through its own copy.
    const Color tints[] = {Color(0.9f, 0.1f, 0.1f), Color(0.1f, 0.9f, 0.1f), Color(0.1f, 0.1f, 0.9f),
                           Color(0.9f, 0.9f, 0.1f)};
    std::vector<MeshRenderer*> row;
    for (int i = 0; i < 40; ++i) {
        auto* r = cube("Cube", {float(i % 4) * 1.6f - 2.4f, 0.5f + float(i / 4) * 0.01f, float(i / 4) * 2.0f}, 0.6f,
                       shared);
        r->material().color = tints[i % 4];
        r->material().emission = tints[i % 4]; // flat colour, so the pixel test reads the tint
        row.push_back(r);
    }
    REQUIRE_OFFSCREEN(engine);
    Pixels p = grab(engine);
    // Sky, the floor and one call for every cube: nowhere near one call per cube.
    EXPECT_LE(engine.renderer.stats().drawCalls, 4);
    for (int i = 0; i < 4; ++i) {
        Vec2 c = projected(f.camera, row[size_t(i)]->transform().position() + Vec3(0, 0, -0.3f));
        Color k = p.at(int(c.x), int(c.y));
        EXPECT_EQ(k.r > 0.6f, tints[i].r > 0.5f) << i;
        EXPECT_EQ(k.g > 0.6f, tints[i].g > 0.5f) << i;
        EXPECT_EQ(k.b > 0.6f, tints[i].b > 0.5f) << i;
    }
}

TEST(BatchedDraws, TheNearerMeshHidesTheFartherWhateverTheirOrder) {
    Engine engine(EngineConfig{});
    Fixture f(engine);
    f.cube->setEnabled(false);
    // Same mesh, same material: one call, the near cube first in it and the big far one after.
    auto m = colorMaterial(Color::white());
    auto* nearCube = cube("Near", {0, 1, -3}, 0.8f, m);
    auto* farCube = cube("Far", {0, 1, 2}, 3.0f, m);
    nearCube->material().color = Color(0.9f, 0.1f, 0.1f);
    farCube->material().color = Color(0.1f, 0.1f, 0.9f);
    REQUIRE_OFFSCREEN(engine);
    Pixels p = grab(engine);
    Vec2 c = projected(f.camera, {0, 1, -3.4f});
    Color k = p.at(int(c.x), int(c.y));
    EXPECT_GT(k.r, k.b + 0.3f) << k.r << " " << k.g << " " << k.b;
}

// What the camera cannot see costs it nothing, yet a caster out of view still shades what is in it.
TEST(BatchedDraws, MeshesOutOfViewAreLeftOutButStillCastIntoIt) {
    Engine engine(EngineConfig{});
    Fixture f(engine);
    f.cube->setEnabled(false);
    f.light->transform().setEulerAngles({90, 0, 0}); // straight down
    f.light->shadowStrength = 0.8f;
    REQUIRE_OFFSCREEN(engine);
    const Vec2 spot = projected(f.camera, {0, 0, 4});
    Pixels before = grab(engine);
    const long long floorOnly = engine.renderer.stats().triangles;

    // Behind the camera and far from the shadowed ground: in neither pass.
    cube("Behind", {0, 1, -30}, 2, colorMaterial(Color::white()));
    grab(engine);
    EXPECT_EQ(engine.renderer.stats().triangles, floorOnly);

    // High above the top of the view, over the spot: its 12 triangles go to the shadow map only.
    cube("Above", {0, 12, 4}, 2, colorMaterial(Color::white()));
    Pixels after = grab(engine);
    EXPECT_EQ(engine.renderer.stats().triangles, floorOnly + 12);
    EXPECT_LT(luminance(after.at(int(spot.x), int(spot.y))), 0.85f * luminance(before.at(int(spot.x), int(spot.y))));
}

EngineConfig shippedFont() {
    EngineConfig config;
    config.contentDir = TB_CONTENT_DIR;
    return config;
}

// A 360 x 640 canvas over the fixture's sky alone.
Canvas* bareCanvas(Fixture& f) {
    f.cube->setEnabled(false);
    f.floor->setEnabled(false);
    auto* canvas = SceneObject::create("Canvas")->addComponent<Canvas>();
    canvas->referenceResolution = {360, 640};
    canvas->refresh();
    return canvas;
}

TEST(BatchedDraws, TheInterfaceShapesAndTextsTakeOneCall) {
    Engine engine(shippedFont());
    Fixture f(engine);
    Canvas* canvas = bareCanvas(f);
    // Shapes and texts interleaved, as a heads-up display has them.
    for (int i = 0; i < 6; ++i) {
        auto* o = SceneObject::create("Badge", &canvas->transform());
        auto* rt = o->addComponent<RectTransform>();
        rt->setSizeDelta({120, 40});
        o->transform().setLocalPosition({0, float(i) * 90 - 250, 0});
        auto* image = o->addComponent<Image>();
        image->shape = i % 2 ? ImageShape::RoundedRectangle : ImageShape::Circle;
        image->color = Color::rgb8(255, 200, 0);
        auto* label = SceneObject::create("Label", &o->transform());
        label->addComponent<RectTransform>()->setSizeDelta({120, 40});
        auto* text = label->addComponent<Text>();
        text->text = "Go " + std::to_string(i);
        text->fontSize = 24;
    }
    REQUIRE_OFFSCREEN(engine);
    Pixels p = grab(engine);
    EXPECT_GE(engine.renderer.stats().uiQuads, 6 + 6 * 3);
    EXPECT_EQ(engine.renderer.stats().drawCalls, 3); // the sky, the edge filter, then the whole interface
    Color badge = p.at(180 - 50, 320 - 250 + 90); // beside the label of the second badge
    EXPECT_NEAR(badge.g, 200 / 255.0f, 2 / 255.0f);
    EXPECT_NEAR(badge.b, 0.0f, 2 / 255.0f);
}

// A large plain rectangle (a dimming layer) is drawn by a program of its own, without the shapes;
// what lies under and over it looks as it did, texts over it included.
TEST(BatchedDraws, ALargePlainLayerTakesACallOfItsOwnAndBlendsAsBefore) {
    Engine engine(shippedFont());
    Fixture f(engine);
    Canvas* canvas = bareCanvas(f);
    auto* badge = SceneObject::create("Badge", &canvas->transform());
    badge->addComponent<RectTransform>()->setSizeDelta({120, 120});
    auto* badgeImage = badge->addComponent<Image>();
    badgeImage->shape = ImageShape::Circle;
    badgeImage->color = Color::rgb8(255, 200, 0);
    auto* dim = SceneObject::create("Dim", &canvas->transform());
    auto* dimRect = dim->addComponent<RectTransform>();
    dimRect->setAnchors({0, 0}, {1, 1});
    dimRect->setSizeDelta({0, 0});
    dim->addComponent<Image>()->color = Color(0, 0, 0, 0.5f);
    auto* label = SceneObject::create("Label", &canvas->transform());
    label->addComponent<RectTransform>()->setSizeDelta({300, 80});
    label->transform().setLocalPosition({0, 200, 0});
    auto* text = label->addComponent<Text>();
    text->text = "WWWW";
    text->fontSize = 60;
    text->color = Color::white();
    REQUIRE_OFFSCREEN(engine);
    dim->setActive(false);
    Pixels open = grab(engine);
    dim->setActive(true);
    Pixels dimmed = grab(engine);
    EXPECT_EQ(engine.renderer.stats().drawCalls, 4); // the sky, the edge filter, the badge, the layer and the text
    for (Vec2 spot : {Vec2(180, 320), Vec2(20, 20)}) { // the badge's centre, the sky
        const Color a = open.at(int(spot.x), int(spot.y)), b = dimmed.at(int(spot.x), int(spot.y));
        EXPECT_NEAR(b.r, a.r * 0.5f, 2 / 255.0f);
        EXPECT_NEAR(b.g, a.g * 0.5f, 2 / 255.0f);
    }
    float brightest = 0;
    for (int y = 320 + 160; y < 320 + 240; ++y)
        for (int x = 30; x < 330; ++x)
            brightest = std::max(brightest, dimmed.at(x, y).g);
    EXPECT_GT(brightest, 0.95f) << "the text over the layer";
}

} // namespace
