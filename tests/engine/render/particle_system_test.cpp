// Particle simulation semantics, without drawing.
#include "engine/loop/engine.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include <gtest/gtest.h>

using namespace eng;

namespace {

// Steps particle systems through whole engine frames of a sixtieth of a second, then reads the
// outcome from their counts, play states or emitted sprites. GoogleTest builds a new fixture, and
// so a new engine, for each test. A test sets a system's fields before the first run, because
// bursts at time zero go off in its first frames. Sprites are collected by handing the system a
// DrawList, so no renderer has to be started.
struct ParticleTest : ::testing::Test {
    Engine engine{EngineConfig{}};
    // Speed and lifetime are pinned to one so that travel and death can be reckoned in seconds.
    ParticleSystem* make(const char* name = "Fx", Transform* parent = nullptr) {
        auto* ps = SceneObject::create(name, parent)->addComponent<ParticleSystem>();
        ps->startSpeed = 1;
        ps->startLifetime = 1;
        return ps;
    }
    void run(float seconds) {
        // Rounds to the nearest frame, since truncating a product just under a whole number would
        // drop one: 0.3 s gives 18 frames.
        int n = int(std::lround(seconds * 60));
        for (int i = 0; i < n; ++i)
            engine.frame(1.0 / 60);
    }
};

} // namespace

TEST_F(ParticleTest, RateBurstsAndOneShotEnd) {
    struct Case {
        float rate;
        std::vector<ParticleBurst> bursts;
        float after;
        int low, high;
    };
    // Each run ends before the one-second lives do, so the live count equals the emitted count.
    // Steady rates allow one particle either way: 20 a second for 0.5 s is 10, plus a burst of 5
    // makes 15, hence 14 to 16.
    const Case cases[] = {
        {10, {}, 0.5f, 4, 6},         // ten a second
        {0, {{0, 25}}, 0.1f, 25, 25}, // a burst at the start
        {0, {{0.3f, 7}}, 0.2f, 0, 0}, // not yet
        {0, {{0.3f, 7}}, 0.4f, 7, 7}, // now
        {20, {{0, 5}}, 0.5f, 14, 16}, // both
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = make();
        ps->rateOverTime = c.rate;
        ps->bursts = c.bursts;
        ps->looping = false;
        ps->duration = 2;
        run(c.after);
        EXPECT_GE(ps->particleCount(), c.low) << c.rate << " after " << c.after;
        EXPECT_LE(ps->particleCount(), c.high) << c.rate << " after " << c.after;
        destroyImmediate(ps->object());
    }
}

// Emission ends at 0.5 s, between the checks at 0.4 and 0.6. A particle born just before that
// lives to about 1.5 s, so by 1.7 s none is left.
TEST_F(ParticleTest, OneShotStopsAfterDurationAndLastLife) {
    ParticleSystem* ps = make();
    ps->looping = false;
    ps->duration = 0.5f;
    ps->rateOverTime = 20;
    run(0.4f);
    EXPECT_TRUE(ps->isEmitting());
    run(0.2f);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "still alive while particles live";
    EXPECT_GT(ps->particleCount(), 0);
    run(1.1f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
}

// Bursts fall at 0.5, 1.5 and 2.5 s, three of three particles by 2.6 s. The ten-second lives keep
// the earlier ones in the count.
TEST_F(ParticleTest, LoopingRepeatsBurstsEachCycle) {
    ParticleSystem* ps = make();
    ps->rateOverTime = 0;
    ps->duration = 1;
    ps->startLifetime = 10;
    ps->bursts = {{0.5f, 3}};
    run(2.6f);
    EXPECT_EQ(ps->particleCount(), 9);
}

TEST_F(ParticleTest, StartDelayAndSimulationSpeed) {
    ParticleSystem* delayed = make("Delayed");
    delayed->rateOverTime = 0;
    delayed->bursts = {{0, 4}};
    delayed->startDelay = 0.5f;
    ParticleSystem* fast = make("Fast");
    fast->rateOverTime = 0;
    fast->bursts = {{0, 4}};
    fast->simulationSpeed = 2; // one-second lives end after half a second
    // At 0.3 s the fast system has simulated 0.6 s and its particles live; at 0.6 s it has
    // simulated 1.2 s and they are gone, while the other's delay has just passed.
    run(0.3f);
    EXPECT_EQ(delayed->particleCount(), 0);
    EXPECT_EQ(fast->particleCount(), 4);
    run(0.3f);
    EXPECT_EQ(delayed->particleCount(), 4);
    EXPECT_EQ(fast->particleCount(), 0);
}

TEST_F(ParticleTest, StopClearAndPlayWithChildren) {
    ParticleSystem* root = make("Root");
    ParticleSystem* child = make("Child", &root->transform());
    for (ParticleSystem* p : {root, child})
        p->rateOverTime = 50;
    run(0.2f);
    ASSERT_GT(child->particleCount(), 0);

    root->stop(); // with children: emission ends, particles live on
    // Counted before another frame runs, as the number may only fall from here. The stopped child
    // reports not playing although particles remain, unlike a one-shot system that merely reached
    // its duration.
    int left = child->particleCount();
    EXPECT_FALSE(child->isPlaying());
    run(0.1f);
    EXPECT_LE(child->particleCount(), left);
    EXPECT_GT(child->particleCount(), 0);

    root->clear(false);
    EXPECT_EQ(root->particleCount(), 0);
    EXPECT_GT(child->particleCount(), 0);
    root->clear();
    EXPECT_EQ(child->particleCount(), 0);

    root->play(false);
    run(0.2f);
    EXPECT_GT(root->particleCount(), 0);
    EXPECT_EQ(child->particleCount(), 0);
    root->play();
    run(0.2f);
    EXPECT_GT(child->particleCount(), 0);

    root->stop(true, true);
    EXPECT_TRUE(root->isStopped());
    EXPECT_TRUE(child->isStopped());
}

TEST_F(ParticleTest, WorldParticlesStayBehindLocalOnesFollow) {
    ParticleSystem* world = make("World");
    ParticleSystem* local = make("Local");
    for (ParticleSystem* p : {world, local}) {
        p->rateOverTime = 0;
        p->bursts = {{0, 1}};
        p->startSpeed = 0;
        p->shape = ParticleEmitShape::Point;
        p->startLifetime = 10;
    }
    world->simulationSpace = ParticleSpace::World;
    run(0.1f);
    // No frame runs after the move, so the local particle's shift to x = 5 comes from emitSprites
    // applying the current transform.
    for (ParticleSystem* p : {world, local})
        p->transform().setPosition({5, 0, 0});
    DrawList list;
    world->emitSprites(list);
    local->emitSprites(list);
    ASSERT_EQ(list.particles.size(), 2u);
    EXPECT_NEAR(list.particles[0].position.x, 0, 1e-4f);
    EXPECT_NEAR(list.particles[1].position.x, 5, 1e-4f);
}

TEST_F(ParticleTest, GravityColourAndSizeOverLife) {
    ParticleSystem* ps = make();
    ps->rateOverTime = 0;
    ps->bursts = {{0, 1}};
    ps->startSpeed = 0;
    ps->shape = ParticleEmitShape::Point;
    ps->startLifetime = 2;
    ps->gravityModifier = 1;
    ps->colorStart = Color(1, 1, 1, 1);
    ps->colorEnd = Color(1, 0, 0, 0);
    ps->sizeStart = 1;
    ps->sizeEnd = 3;
    ps->startSize = 1;
    // One second is half the life, so each value is midway: size 1 to 3 gives 2, green and alpha 1
    // to 0 give 0.5. The fall is about 4.9, with a tolerance for the error of stepping.
    run(1.0f);
    DrawList list;
    ps->emitSprites(list);
    ASSERT_EQ(list.particles.size(), 1u);
    const ParticleSprite& s = list.particles[0];
    EXPECT_NEAR(s.position.y, -0.5f * 9.81f * 1.0f, 0.3f); // fell about half g t squared
    EXPECT_NEAR(s.size, 2, 0.1f);
    EXPECT_NEAR(s.color.g, 0.5f, 0.05f);
    EXPECT_NEAR(s.color.a, 0.5f, 0.05f);
}

TEST_F(ParticleTest, EffectsDoNotShiftTheGameRandomSequence) {
    Engine::current().random.setSeed(7);
    uint32_t expected = Engine::current().random.nextU32();
    // Reseeded so that the next draw should equal the one just taken; a single draw by the effect
    // from this generator would shift it.
    Engine::current().random.setSeed(7);
    ParticleSystem* ps = make();
    ps->rateOverTime = 200;
    run(0.5f);
    ASSERT_GT(ps->particleCount(), 50);
    EXPECT_EQ(Engine::current().random.nextU32(), expected);
}

TEST_F(ParticleTest, LoadsFromContentFields) {
    // Ranges read as a number or {min, max}; bursts and enums by name.
    Json j = Json::parse(
        R"({"startSpeed": {"min": 2, "max": 4}, "startSize": 0.5, "bursts": [{"time": 0.1, "count": 3}],
                             "shape": "Hemisphere", "simulationSpace": "World", "particleShape": "Star"})");
    const TypeInfo* t = TypeRegistry::find("ParticleSystem");
    ASSERT_NE(t, nullptr);
    ParticleSystem ps;
    std::vector<std::string> errors;
    LoadContext ctx;
    ctx.file = "fx.json";
    ctx.errors = &errors;
    loadFields(t->fields, static_cast<Component*>(&ps), j, ctx);
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(ps.startSpeed.min, 2);
    EXPECT_EQ(ps.startSpeed.max, 4);
    EXPECT_EQ(ps.startSize.min, 0.5f);
    ASSERT_EQ(ps.bursts.size(), 1u);
    EXPECT_EQ(ps.bursts[0].count, 3);
    EXPECT_EQ(ps.shape, ParticleEmitShape::Hemisphere);
    EXPECT_EQ(ps.simulationSpace, ParticleSpace::World);
    EXPECT_EQ(ps.particleShape, ParticleShape::Star);

    // The context still points at this vector, so it must be empty before a count of one means
    // anything.
    errors.clear();
    loadFields(t->fields, static_cast<Component*>(&ps), Json::parse(R"({"startSpeed": "fast"})"), ctx);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("startSpeed"), std::string::npos) << errors[0];
}

TEST_F(ParticleTest, NoSystemOutgrowsTheEngineCapWhateverItIsAskedFor) {
    struct Case {
        int maxParticles;
        float rate;
        int burst;
    };
    // Two bursts of 2,000,000,000 add up past the largest int, and 1e38 a second is beyond int
    // range even for one frame.
    const Case cases[] = {
        {2147483647, 0, 2000000000},
        {2147483647, 1e9f, 0},
        {2147483647, 1e38f, 2147483647},
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = make();
        ps->maxParticles = c.maxParticles;
        ps->rateOverTime = c.rate;
        ps->bursts = {{0, c.burst}, {0, c.burst}};
        // Nothing dies within the half second, so the count must sit exactly at the cap.
        ps->startLifetime = 100;
        ps->play();
        run(0.5f);
        EXPECT_EQ(ps->particleCount(), ParticleSystem::kMaxParticles) << c.rate << " " << c.burst;
        destroyImmediate(ps->object());
    }
}
