// Cost of a rendered frame, drawn offscreen by the software renderer at a phone's full resolution
// and at the window's default size, multisampled, filtered or neither, the scene at the screen's
// resolution or scaled down from it:
//  - a busy arena: the shipped level scene, six humanoid fighters, trees, crates, two particle
//    effects and a heads-up display;
//  - the heaviest shipped layout (the one drawing the most meshes, see heaviest_layout.h) played by
//    the built-in player.
// The time is the whole frame (game, physics, animation, gathering and drawing, GPU finish); the
// CPU column is the main thread's. Counters: draw calls and triangles of the last frame. Set
// TB_BENCH_SHOT=dir to also write the last frame of each case as a PNG.
#include "engine/anim/animator.h"
#include "engine/render/particle_system.h"
#include "engine/render/png_write.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/autoplay/autoplayer.h"
#include "game/characters/hero.h"
#include "game/level/game_controller.h"
#include "game/settings/game_settings.h"
#include "support/heaviest_layout.h"
#include "support/shipped_engine.h"
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

using namespace eng;

// Draws two scenes offscreen and times whole frames, waiting for the GPU after each one. One
// benchmark adds fighters, props, effects and interface to a loaded level; the other loads a level
// and lets the built-in player run it. Both open the engine, call startRendering() before any
// frame is drawn, run untimed frames to warm up, and call report() while the engine still exists.
// The small helpers create scene objects and hand back plain pointers to their components for
// further set-up.
std::shared_ptr<Material> mat(Color c, const char* tex = "") {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->texture = tex;
    return m;
}

// The material is shared, not copied, so a change to it through one prop shows on the others that
// use it: the six trees have just two materials between them.
MeshRenderer* prop(const char* name, PrimitiveMesh mesh, Vec3 pos, Vec3 scale, std::shared_ptr<Material> m) {
    auto* o = SceneObject::create(name);
    o->transform().setPosition(pos);
    o->transform().setLocalScale(scale);
    auto* r = o->addComponent<MeshRenderer>();
    r->mesh = mesh;
    r->sharedMaterial = std::move(m);
    return r;
}

// Both anchors get the same point, which pins the element to one spot of its parent instead of
// stretching it. Anchor (0.5, 1) is the middle of the top edge and (0, 0) the bottom left corner,
// so offsets from the top are negative.
RectTransform* element(Component* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
    auto* o = SceneObject::create(name, &parent->transform());
    auto* rt = o->addComponent<RectTransform>();
    rt->setAnchors(anchor, anchor);
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(pos);
    return rt;
}

// Adds its objects to the scene that is already loaded. It needs the engine's content for avatars
// and the animation controller, so the engine must be ready first.
void buildArena(Engine& engine) {
    LoadContext ctx;
    std::vector<std::string> errors;
    ctx.errors = &errors;
    ctx.content = &engine.content;
    const char* avatars[] = {"hero_default", "enemy_default", "enemy_pirate",
                             "enemy_robot",  "enemy_viking",  "bot"};
    auto controller = loadAssetByName<AnimatorController>("Hero", ctx);
    for (int i = 0; i < 6; ++i) {
        auto* root = SceneObject::create(std::string("Fighter") + avatars[i]);
        // Two rows of three, turned opposite ways. The columns are at -3, 0 and 3, so fighter 4
        // stands at x = 0, z = 4.
        float x = float(i % 3) * 3 - 3, z = i < 3 ? -1.5f : 4.0f;
        root->transform().setPosition({x, 0.1f, z});
        root->transform().setEulerAngles({0, i < 3 ? 0.0f : 180.0f, 0});
        auto* a = root->addComponent<Animator>();
        a->avatar = loadAssetByName<Avatar>(avatars[i], ctx);
        a->controller = controller;
        // The rig is built after the avatar and controller are set, and before play starts.
        a->buildRig();
        // Each fighter starts a sixth further into the clip than the one before, so the six do not
        // show the same pose in a frame.
        a->play("RunForward", 0, float(i) / 6);
    }
    auto trunk = mat(Color::rgb8(150, 100, 60), "wood"), leaves = mat(Color::rgb8(80, 190, 90), "noise");
    for (int i = 0; i < 6; ++i) {
        // Pairs of trees left and right; the integer division gives both of a pair the same depth,
        // -2, 2 or 6.
        float x = i % 2 ? 5.0f : -5.0f, z = float(i / 2) * 4 - 2;
        prop("Trunk", PrimitiveMesh::Cylinder, {x, 0.8f, z}, {0.4f, 0.7f, 0.4f}, trunk);
        prop("Crown", PrimitiveMesh::Cone, {x, 2.4f, z}, {1.8f, 2.2f, 1.8f}, leaves);
    }
    auto crate = mat(Color::rgb8(240, 170, 70), "grid");
    for (int i = 0; i < 5; ++i)
        prop("Crate", PrimitiveMesh::Cube, {float(i) * 1.5f - 3, 0.5f, 1.2f}, {0.8f, 0.8f, 0.8f}, crate);
    prop("Ball", PrimitiveMesh::Sphere, {0.8f, 1.6f, 0.2f}, {0.5f, 0.5f, 0.5f},
         mat(Color::rgb8(250, 80, 90)));

    auto* fx = SceneObject::create("Confetti");
    fx->transform().setPosition({0, 3, 2});
    auto* confetti = fx->addComponent<ParticleSystem>();
    // With lifetimes of 1.5 to 2.5 seconds, this rate keeps between 120 and 200 particles alive
    // once the effect has filled up.
    confetti->rateOverTime = 80;
    confetti->startLifetime = {1.5f, 2.5f};
    confetti->startSpeed = {3, 6};
    confetti->startSize = {0.15f, 0.3f};
    confetti->gravityModifier = 0.4f;
    confetti->angle = 35;
    confetti->startColor = Color::rgb8(255, 90, 120);
    confetti->startColor2 = Color::rgb8(90, 200, 255);
    confetti->angularVelocity = {-360, 360};
    confetti->particleShape = ParticleShape::Square;
    confetti->simulationSpace = ParticleSpace::World;
    auto* sparkObj = SceneObject::create("Sparkle");
    sparkObj->transform().setPosition({-3, 1.2f, -1.5f});
    auto* spark = sparkObj->addComponent<ParticleSystem>();
    spark->rateOverTime = 30;
    spark->shape = ParticleEmitShape::Sphere;
    spark->startSpeed = {0.5f, 1.5f};
    spark->startSize = {0.2f, 0.5f};
    spark->startColor = Color::rgb8(255, 240, 140);
    spark->colorEnd = Color(1, 1, 1, 0);
    spark->particleShape = ParticleShape::Star;

    auto* canvas = SceneObject::create("Canvas")->addComponent<Canvas>();
    canvas->refresh();
    auto* bar = element(canvas, "LevelBar", {0.5f, 1}, {0, -150}, {640, 44})->object()->addComponent<Image>();
    bar->shape = ImageShape::RoundedRectangle;
    bar->cornerRadius = 22;
    bar->color = Color(1, 1, 1, 0.85f);
    // Smaller than the bar by 12 in both directions and centred on the same point, which leaves a
    // rim of 6 around it. Each corner radius is half the element's height, giving fully round
    // ends.
    auto* fill =
        element(canvas, "LevelFill", {0.5f, 1}, {0, -150}, {628, 32})->object()->addComponent<Image>();
    fill->shape = ImageShape::RoundedRectangle;
    fill->cornerRadius = 16;
    fill->color = Color::rgb8(90, 200, 110);
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0.6f;
    auto* level = element(canvas, "Level", {0.5f, 1}, {0, -90}, {600, 70})->object()->addComponent<Text>();
    level->text = "LEVEL 12";
    level->fontSize = 56;
    level->color = Color::white();
    level->outline = true;
    level->outlineColor = Color::rgb8(40, 60, 110);
    level->outlineWidth = 3;
    auto* gem = element(canvas, "Gem", {1, 1}, {-250, -80}, {70, 70})->object()->addComponent<Image>();
    gem->shape = ImageShape::Icon;
    gem->icon = ImageIcon::Gem;
    gem->color = Color::rgb8(90, 200, 255);
    auto* gems = element(canvas, "Diamonds", {1, 1}, {-120, -80}, {180, 70})->object()->addComponent<Text>();
    gems->text = "1250";
    gems->fontSize = 52;
    gems->alignment = TextAlignment::MiddleLeft;
    gems->color = Color::white();
    gems->outline = true;
    gems->outlineColor = Color::rgb8(40, 60, 110);
    auto* button = element(canvas, "Play", {0.5f, 0}, {0, 260}, {560, 150})->object()->addComponent<Image>();
    button->shape = ImageShape::RoundedRectangle;
    button->cornerRadius = 75;
    button->color = Color::rgb8(255, 185, 40);
    // A sibling of the button and not its child, so moving the button means changing both
    // positions.
    auto* label =
        element(canvas, "PlayText", {0.5f, 0}, {0, 260}, {520, 130})->object()->addComponent<Text>();
    label->text = "TAP TO PLAY";
    label->fontSize = 64;
    label->color = Color::white();
    label->outline = true;
    label->outlineColor = Color::rgb8(190, 110, 20);
    const ImageIcon icons[] = {ImageIcon::Shop, ImageIcon::Gift, ImageIcon::Lock, ImageIcon::Restart,
                               ImageIcon::Advert};
    // Runs over the five entries of icons, so the bound must change with the array. The centres go
    // from 140 to 940 in steps of 200.
    for (int i = 0; i < 5; ++i) {
        auto* back = element(canvas, "IconBack", {0, 0}, {140 + float(i) * 200, 520}, {150, 150})
                         ->object()
                         ->addComponent<Image>();
        back->shape = ImageShape::Circle;
        back->color = Color(1, 1, 1, 0.9f);
        auto* ic = element(canvas, "Icon", {0, 0}, {140 + float(i) * 200, 520}, {100, 100})
                       ->object()
                       ->addComponent<Image>();
        ic->shape = ImageShape::Icon;
        ic->icon = icons[i];
        ic->color = Color::rgb8(80, 110, 200);
    }
}

// The size, edge smoothing and scene scale of the case; false (the case skipped) without an offscreen context.
bool startRendering(Engine& engine, benchmark::State& state) {
    engine.renderer.scale().fix({float(state.range(3)) / 100.0f, EdgeSmoothing(state.range(2))});
    engine.input.setScreen(int(state.range(0)), int(state.range(1)), 420);
    std::string why;
    if (!engine.renderer.startOffscreen(why)) {
        state.SkipWithError(("no offscreen GL: " + why).c_str());
        return false;
    }
    return true;
}

void report(Engine& engine, benchmark::State& state, const char* name) {
    const RenderStats& s = engine.renderer.stats();
    state.counters["draws"] = s.drawCalls;
    state.counters["triangles"] = double(s.triangles);
    state.counters["meshes"] = s.meshes;
    state.counters["particles"] = s.particles;
    state.counters["ui_quads"] = s.uiQuads;
    if (const char* dir = std::getenv("TB_BENCH_SHOT")) {
        std::vector<uint8_t> rgba;
        int pw = 0, ph = 0;
        if (engine.renderer.readPixels(rgba, pw, ph))
            writePng(std::string(dir) + "/" + name + "_" + std::to_string(state.range(0)) + "x" +
                         std::to_string(state.range(1)) + "_" + std::to_string(state.range(2)) + "_" +
                         std::to_string(state.range(3)) + ".png",
                     pw, ph, rgba);
    }
}

void BM_RenderArena(benchmark::State& state) {
    ShippedEngine shipped("Level");
    if (!shipped.ready(state)) return;
    Engine& engine = shipped.engine;
    if (!startRendering(engine, state)) return;
    buildArena(engine);
    for (int i = 0; i < 30; ++i)
        engine.frame(1.0 / 60); // effects fill up, shaders are compiled
    engine.renderer.finish();
    for (auto _ : state) {
        engine.frame(1.0 / 60);
        engine.renderer.finish();
    }
    report(engine, state, "arena");
}
// Arguments: width, height, edge smoothing (2 multisampling, 1 the filter, 0 none) and the scene's
// scale in percent of the screen's pixels along each axis: the window's default size and a phone's,
// the phone's at every step the automatic scale takes.
void renderCases(benchmark::internal::Benchmark* b) {
    b->Args({1080, 2340, 2, 100})->Args({1080, 2340, 0, 100})->Args({1080, 2340, 1, 100});
    for (int scale : {85, 75, 65, 50}) b->Args({1080, 2340, 1, scale});
    b->Args({540, 1170, 2, 100})->Args({540, 1170, 0, 100})->Args({540, 1170, 1, 100});
}
BENCHMARK(BM_RenderArena)
    ->Apply(renderCases)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void startHeaviestLayout(Engine& engine) {
    tb::GameSettings::setCurLevel(heaviestShippedLayout());
    engine.scenes.loadSceneNow("Level");
    engine.frame(1.0 / 60);
}

// The heaviest layout played by the built-in player; the hero is kept in super mode so that it
// cannot lose, and a won level starts over outside the timing. Counter "layout": its level.
void BM_RenderHeaviestLayout(benchmark::State& state) {
    heaviestShippedLayout(); // surveyed before this case's engine exists
    {
        ShippedEngine shipped;
        if (!shipped.ready(state)) return;
        Engine& engine = shipped.engine;
        if (!startRendering(engine, state)) return;
        startHeaviestLayout(engine);
        tb::Autoplayer player;
        auto step = [&] {
            if (tb::Hero* hero = tb::Hero::current(); hero && !hero->isSuperMode) hero->activateSuperMode(1);
            player.act(engine);
            engine.frame(1.0 / 60);
            engine.renderer.finish();
        };
        for (int i = 0; i < 90; ++i)
            step(); // the level starts, shaders are compiled
        for (auto _ : state) {
            tb::GameController* gc = tb::GameController::current();
            if (!gc || gc->gameFinished) {
                state.PauseTiming();
                startHeaviestLayout(engine);
                state.ResumeTiming();
                continue;
            }
            step();
        }
        report(engine, state, "heaviest");
        state.counters["layout"] = heaviestShippedLayout();
    }
}
BENCHMARK(BM_RenderHeaviestLayout)
    ->Apply(renderCases)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
