// The scene's time and 2D physics settings: a new component starts from the engine's values, and
// what it sets is applied when it is created.
#include "../characters/fight_fixture.h"
#include "game/powerups/addon_config.h"

namespace tbtest {

struct AddonConfigTest : FightFixture {};

TEST_F(AddonConfigTest, StartsFromTheEnginesValuesAndAppliesWhatItSets) {
    boot();
    eng::Engine& e = *engine;
    const float maxStep = e.time.maximumDeltaTime;
    const eng::Physics2DSettings defaults;
    e.time.timeScale = 0.5f;

    eng::SceneObject* o = eng::SceneObject::create("AddonConfig");
    o->setActive(false);
    auto* cfg = o->addComponent<tb::AddonConfig>();
    EXPECT_TRUE(cfg->inited);
    cfg->fixedTimestep = 0.01f;
    cfg->velocityIteration = 5;
    cfg->baumgarteScale = 0.3f;
    cfg->useMultithreading = true;
    o->setActive(true);

    EXPECT_EQ(e.time.fixedDeltaTime, 0.01f);
    EXPECT_EQ(e.time.maximumDeltaTime, maxStep);
    EXPECT_EQ(e.time.timeScale, 0.5f);
    EXPECT_EQ(e.physics2D.velocityIterations, 5);
    EXPECT_EQ(e.physics2D.positionIterations, defaults.positionIterations);
    EXPECT_EQ(e.physics2D.baumgarteScale, 0.3f);
    EXPECT_EQ(e.physics2D.timeToSleep, defaults.timeToSleep);
    EXPECT_TRUE(e.physics2D.useMultithreading);

    // A change while the game runs goes in at once; a step of zero would stall the clock and is refused.
    cfg->timeScale = 1;
    cfg->fixedTimestep = 0;
    cfg->apply();
    EXPECT_EQ(e.time.timeScale, 1);
    EXPECT_EQ(e.time.fixedDeltaTime, 0.01f);
}

} // namespace tbtest
