// Offscreen renders of a small scene, checked by pixel statistics. They need Mesa's surfaceless
// EGL; without it they skip and say why.
#include "engine/render/interface_draw.h"
#include "engine/render/render_system.h"
#include "engine/services/fakes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "render_fixture.h"
#include <algorithm>
#include <gtest/gtest.h>

using namespace eng;
using namespace rendertest;

namespace {

EngineConfig withContent() {
    EngineConfig c;
    c.contentDir = TB_CONTENT_DIR; // the shipped font
    return c;
}

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper and the test would run on. The do-while makes it one statement.
#define REQUIRE_OFFSCREEN(engine)                                                                            \
    do {                                                                                                     \
        std::string why_;                                                                                    \
        if (!startOffscreen(engine, why_)) GTEST_SKIP() << "no offscreen GL: " << why_;                      \
    } while (0)


// The floor's red is 120/255 = 0.47, below the first limit, so only the cubes' material passes,
// even somewhat darkened by the lighting.
bool isRed(Color c) { return c.r > 0.5f && c.g < 0.25f && c.b < 0.25f; }

// Counts the pixels of r that satisfy pred. The right and top edges are exclusive, so a rectangle
// 80 wide and 40 high from (20, 20) covers x 20 to 99 and y 20 to 59, exactly 3200 pixels. Parts
// outside the image are skipped, which keeps Pixels::at within its range.
int countPixels(const Pixels& p, Rect r, bool (*pred)(Color)) {
    int n = 0;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
        for (int x = int(r.x); x < int(r.x + r.width); ++x)
            if (x >= 0 && y >= 0 && x < p.w && y < p.h && pred(p.at(x, y))) ++n;
    return n;
}

// Drops the depth and keeps x and y, which count from the bottom left as Pixels::at expects. The
// point must be in front of the camera for the result to mean anything.
Vec2 projected(Camera* cam, Vec3 world) {
    Vec3 s = cam->worldToScreenPoint(world);
    return {s.x, s.y};
}

// Places an element so that it covers a rectangle given in screen pixels. The centre is converted
// into the parent's space, but the size is passed on unscaled, so it fits only where one canvas
// unit is one pixel.
RectTransform* uiElement(Component* parent, const char* name, Rect screen) {
    SceneObject* o = SceneObject::create(name, &parent->transform());
    auto* rt = o->addComponent<RectTransform>();
    rt->setSizeDelta(screen.size());
    Vec3 c = parent->transform().inverseTransformPoint({screen.center().x, screen.center().y, 0});
    o->transform().setLocalPosition({c.x, c.y, 0});
    return rt;
}

} // namespace

TEST(RenderOffscreen, SkyCubeInterfaceImageAndText) {
    Engine engine(withContent());
    Fixture f(engine);
    auto* canvas = SceneObject::create("Canvas")->addComponent<Canvas>();
    // The same size as the fixture's screen, which keeps canvas units equal to pixels for
    // uiElement.
    canvas->referenceResolution = {360, 640};
    canvas->refresh();
    const Rect imageRect(20, 20, 80, 40), textRect(140, 560, 200, 60);
    auto* image = uiElement(canvas, "Badge", imageRect)->object()->addComponent<Image>();
    image->color = Color::rgb8(255, 200, 0);
    auto* text = uiElement(canvas, "Title", textRect)->object()->addComponent<Text>();
    text->text = "Toss!";
    text->fontSize = 40;
    text->color = Color::rgb8(20, 20, 60);
    REQUIRE_OFFSCREEN(engine);
    Pixels p = grab(engine);
    ASSERT_EQ(p.w, 360);
    ASSERT_EQ(p.h, 640);

    // The sky's tint overhead: clearly blue, lighter towards the horizon.
    Color top = p.at(40, 635);
    EXPECT_GT(top.b, top.r + 0.3f) << top.r << " " << top.g << " " << top.b;
    // Both samples lie in the same column, so only the height in the sky differs.
    EXPECT_GT(luminance(p.at(40, 430)), luminance(top));

    // The red cube at its projected centre, lit (not black).
    Vec2 c = projected(f.camera, {0, 1, -1}); // the face towards the camera
    Color cube = p.at(int(c.x), int(c.y));
    EXPECT_TRUE(isRed(cube)) << cube.r << " " << cube.g << " " << cube.b;

    // The interface image is drawn in its own colour over its rectangle and nowhere else.
    Color img = p.at(int(imageRect.center().x), int(imageRect.center().y));
    EXPECT_NEAR(img.r, 1.0f, 2 / 255.0f);
    EXPECT_NEAR(img.g, 200 / 255.0f, 2 / 255.0f);
    EXPECT_NEAR(img.b, 0.0f, 2 / 255.0f);
    // The count must be exact: a soft edge or an offset of one pixel would leave fewer than 3200
    // matching pixels.
    EXPECT_EQ(countPixels(p, imageRect, [](Color k) { return k.r > 0.98f && k.b < 0.02f; }), 80 * 40);
    EXPECT_FALSE(p.at(int(imageRect.x + imageRect.width + 2), int(imageRect.center().y)).b < 0.02f);

    // Text ink: dark pixels inside the text rectangle, none in the sky just beside it.
    auto dark = [](Color k) { return luminance(k) < 0.2f; };
    int inside = countPixels(p, textRect, dark);
    // The ink's own luminance is about 0.1, well under the limit of 0.2. The upper bound of 6000,
    // half the rectangle, fails if a filled block is drawn in place of letters.
    EXPECT_GT(inside, 300);
    EXPECT_LT(inside, int(textRect.width * textRect.height) / 2);
    // This strip ends at x = 130, ten pixels left of the text's rectangle.
    EXPECT_EQ(countPixels(p, Rect(20, 560, 110, 60), dark), 0);
}

TEST(RenderOffscreen, RunTimeChangesShowNextFrame) {
    Engine engine(EngineConfig{});
    Fixture f(engine);
    // A second cube on the same shared material stays red while the first one is retinted.
    auto* other = SceneObject::create("Other")->addComponent<MeshRenderer>();
    other->transform().setPosition({-1.2f, 0.25f, -4});
    other->transform().setLocalScale({0.5f, 0.5f, 0.5f});
    other->sharedMaterial = f.cube->sharedMaterial;
    REQUIRE_OFFSCREEN(engine);

    Vec2 c = projected(f.camera, {0, 1, -1});
    // The small cube is 0.5 deep around z = -4, so the face towards the camera is at -4.25.
    Vec2 o = projected(f.camera, {-1.2f, 0.25f, -4.25f});
    auto red = [](Color k) { return isRed(k); };
    Pixels before = grab(engine);
    ASSERT_TRUE(isRed(before.at(int(c.x), int(c.y))));
    ASSERT_TRUE(isRed(before.at(int(o.x), int(o.y))));
    int redBefore = countPixels(before, Rect(0, 0, 360, 640), red);

    // material() gives this renderer a copy of its own; writing through sharedMaterial would turn
    // the other cube blue as well.
    f.cube->material().color = Color(0.1f, 0.2f, 0.9f);
    Pixels tinted = grab(engine);
    Color t = tinted.at(int(c.x), int(c.y));
    EXPECT_GT(t.b, t.r + 0.3f);
    EXPECT_TRUE(isRed(tinted.at(int(o.x), int(o.y)))) << "the shared material must stay untouched";

    f.cube->setEnabled(false);
    Pixels hidden = grab(engine);
    EXPECT_FALSE(isRed(hidden.at(int(c.x), int(c.y))));
    Color behind = hidden.at(int(c.x), int(c.y));
    // Green over blue tells the floor from the sky: the floor has 200 against 100, while both sky
    // colours have more blue than green.
    EXPECT_GT(behind.g, behind.b) << "the floor shows where the cube was";

    f.cube->setEnabled(true);
    f.cube->setSharedMaterial(f.cube->sharedMaterial); // drops the own copy: red again
    f.camera->fieldOfView = 40;                        // a narrower view: the cube grows on screen
    Pixels zoomed = grab(engine);
    EXPECT_GT(countPixels(zoomed, Rect(0, 0, 360, 640), red), redBefore * 3 / 2);

    // The sky follows a changed "_Tint" of the installed sky material.
    auto dusk = std::make_shared<Material>(*f.sky);
    dusk->setColor("_Tint", Color::rgb8(75, 25, 42));
    f.camera->skyMaterial = dusk;
    // Taken from the zoomed picture because it has the same field of view as the next one, which
    // leaves the tint as the only difference. The tints' luminances are about 0.42 and 0.16, far
    // more than 0.05 apart.
    Color blue = zoomed.at(20, 636);
    Color top = grab(engine).at(20, 636);
    EXPECT_GT(top.r, top.b);
    EXPECT_LT(luminance(top), luminance(blue) - 0.05f);
}

TEST(RenderOffscreen, ShadowsDarkenTheFloorAwayFromTheLight) {
    Engine engine(EngineConfig{});
    Fixture f(engine);
    // Light from the left: the cube's shadow falls to its right on the floor.
    f.light->transform().setEulerAngles({50, 90, 0});
    f.light->shadowStrength = 0.8f;
    REQUIRE_OFFSCREEN(engine);
    Pixels p = grab(engine);
    Vec2 shade = projected(f.camera, {2.0f, 0, 0});
    Vec2 lit = projected(f.camera, {-2.0f, 0, 0});
    float ls = luminance(p.at(int(shade.x), int(shade.y))), ll = luminance(p.at(int(lit.x), int(lit.y)));
    EXPECT_LT(ls, ll * 0.85f) << "shadowed " << ls << " lit " << ll;

    // The control: with no shadow the same two points must match, so the difference above came
    // from the shadow and not from the view or the floor's shading.
    f.light->shadowStrength = 0;
    Pixels flat = grab(engine);
    EXPECT_NEAR(luminance(flat.at(int(shade.x), int(shade.y))), luminance(flat.at(int(lit.x), int(lit.y))),
                0.03f);
}

TEST(RenderOffscreen, ParticlesDrawWhereTheyFly) {
    Engine engine(EngineConfig{});
    Fixture f(engine);
    // The cube surrounds the emitter and would hide the particles.
    f.cube->setEnabled(false);
    auto* fx = SceneObject::create("Burst");
    fx->transform().setPosition({0, 1, 0});
    auto* ps = fx->addComponent<ParticleSystem>();
    // One burst of 40 at time 0 and no steady rate makes the count exact after a single frame.
    // With no speed and a life of 5 s the particles are still near the emitter when the picture is
    // taken.
    ps->rateOverTime = 0;
    ps->bursts = {{0, 40}};
    ps->startSpeed = 0;
    ps->shape = ParticleEmitShape::Sphere;
    ps->radius = 0.3f;
    ps->startSize = 0.8f;
    ps->startLifetime = 5;
    ps->startColor = ps->startColor2 = Color(1, 0.95f, 0.2f);
    ps->particleShape = ParticleShape::Square;
    REQUIRE_OFFSCREEN(engine);
    Pixels p = grab(engine);
    ASSERT_EQ(ps->particleCount(), 40);
    Vec2 c = projected(f.camera, {0, 1, 0});
    auto yellow = [](Color k) { return k.r > 0.9f && k.g > 0.85f && k.b < 0.35f; };
    // The box holds 3600 pixels, so at least a sixth of it must be yellow.
    EXPECT_GT(countPixels(p, Rect(c.x - 30, c.y - 30, 60, 60), yellow), 600);
    EXPECT_EQ(countPixels(p, Rect(0, 0, 360, 100), yellow), 0);

    ps->clear();
    // The grab runs another frame, so this also checks that the burst does not fire again after
    // clear().
    EXPECT_EQ(countPixels(grab(engine), Rect(c.x - 30, c.y - 30, 60, 60), yellow), 0);
}

// Offscreen drawing is never started here, so the test needs no GL: frames run, yet the renderer
// stays inactive and its frame count stays at 0.
TEST(RenderSystemTest, NullRendererDrawsNothingUntilAScreenshotIsDue) {
    Engine engine(EngineConfig{});
    Fixture f(engine);
    for (int i = 0; i < 5; ++i)
        engine.frame(1.0 / 60);
    EXPECT_FALSE(engine.renderer.active());
    EXPECT_EQ(engine.renderer.stats().frames, 0);
}

TEST(RenderSystemTest, GatherSortsSeeThroughMeshesFarToNearAfterOpaqueOnes) {
    Engine engine(EngineConfig{});
    Fixture f(engine);
    auto glass = colorMaterial(Color(1, 1, 1, 0.5f));
    // Made in neither sorted order, so the expected 6, 4, 2 cannot come from keeping or reversing
    // the order of creation. The camera is at z = -8 looking towards +z, so a larger z is further
    // away.
    for (float z : {2.0f, 6.0f, 4.0f}) {
        auto* r = SceneObject::create("Glass")->addComponent<MeshRenderer>();
        r->transform().setPosition({0, 1, z});
        r->sharedMaterial = glass;
    }
    engine.frame(1.0 / 60);
    DrawList list;
    engine.renderer.gather(list, 360, 640);
    // The floor, the cube and the three panes; the two opaque ones come first, in no order the
    // test relies on.
    ASSERT_EQ(list.meshes.size(), 5u);
    EXPECT_FALSE(list.meshes[0].transparent);
    EXPECT_FALSE(list.meshes[1].transparent);
    float zs[3];
    for (int i = 0; i < 3; ++i)
        zs[i] = list.meshes[size_t(2 + i)].model.translation().z;
    EXPECT_FLOAT_EQ(zs[0], 6);
    EXPECT_FLOAT_EQ(zs[1], 4);
    EXPECT_FLOAT_EQ(zs[2], 2);
    EXPECT_GT(list.shadowStrength, 0);
    EXPECT_TRUE(list.shadowBounds.contains({0, 1, 0}));
}

// Projects points to the screen and casts rays back through the results. A dot product above
// 0.99999 allows an error of about a quarter of a degree.
TEST(RenderSystemTest, CameraRaysAndProjectionAgree) {
    Engine engine(EngineConfig{});
    Fixture f(engine);
    const Vec3 points[] = {{0, 1, 0}, {3, 0, 5}, {-4, 2, 10}};
    for (Vec3 pt : points) {
        Vec3 s = f.camera->worldToScreenPoint(pt);
        ASSERT_GT(s.z, 0);
        Ray ray = f.camera->screenPointToRay({s.x, s.y});
        Vec3 toPoint = (pt - ray.origin).normalized();
        EXPECT_GT(Vec3::dot(toPoint, ray.direction), 0.99999f);
    }
    // Screen centre looks straight along the camera's forward.
    Ray centre = f.camera->screenPointToRay({180, 320});
    EXPECT_GT(Vec3::dot(centre.direction, f.camera->transform().forward()), 0.99999f);
}

TEST(RenderSystemTest, AdvertOverlayCoversTheScreenAndItsCloseControlCloses) {
    Engine engine(withContent());
    Fixture f(engine);
    auto fake = std::make_unique<FakeAdMediation>();
    // The pointer is taken before install receives ownership; the test steers the fake through it
    // while the engine's services hold it.
    FakeAdMediation* ads = fake.get();
    engine.services.install(std::move(fake));
    engine.frame(1.0 / 60);
    DrawList list;
    engine.renderer.gather(list, 360, 640);
    EXPECT_TRUE(list.ui.empty());

    ads->screen = FullScreenAdState{AdKind::Rewarded, "reward", 1, 5, 4};
    // No frame runs in between: gather reads the advert's state directly, so a change to it shows
    // in the next list.
    engine.renderer.gather(list, 360, 640);
    ASSERT_FALSE(list.ui.empty());
    const UiQuad& page = list.ui.front();
    EXPECT_EQ(page.corners[0], Vec2(0, 0));
    EXPECT_EQ(page.corners[2], Vec2(360, 640));
    EXPECT_GT(page.color.a, 0.9f);

    // The countdown shows the whole seconds left, rounded up, as glyphs inside its circle.
    Rect countdown = advertCountdownRect(360, 640);
    EXPECT_FALSE(countdown.overlaps(advertCloseRect(360, 640)));
    // Counts the glyph quads whose centre, midway between opposite corners, lies in the
    // countdown's rectangle, so other text on the page is left out. Each digit is one quad: 0.01 s
    // rounds up to "1" and gives 1.
    auto glyphsIn = [&](double remaining) {
        ads->screen->remainingSeconds = remaining;
        engine.renderer.gather(list, 360, 640);
        int n = 0;
        for (const UiQuad& q : list.ui)
            n += q.shape == UiShape::Glyphs && countdown.contains((q.corners[0] + q.corners[2]) * 0.5f);
        return n;
    };
    EXPECT_EQ(glyphsIn(4), 1);
    EXPECT_EQ(glyphsIn(9.2), 2); // "10"
    EXPECT_EQ(glyphsIn(0.01), 1);

    // A tap beside the close control does nothing; one on it closes the advert.
    Rect close = advertCloseRect(360, 640);
    engine.input.queuePointerDown({close.x - 40, close.center().y});
    engine.frame(1.0 / 60);
    // The release gets a frame of its own, so the press on the control below counts as a new tap.
    engine.input.queuePointerUp({close.x - 40, close.center().y});
    engine.frame(1.0 / 60);
    EXPECT_EQ(std::count(ads->calls.begin(), ads->calls.end(), "closeFullScreenAd"), 0);
    engine.input.queuePointerDown(close.center());
    engine.frame(1.0 / 60);
    // The advert closes on the press itself: no release has been queued yet.
    EXPECT_EQ(std::count(ads->calls.begin(), ads->calls.end(), "closeFullScreenAd"), 1);
}
