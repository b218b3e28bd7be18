// Towers and cannons: the wood and the distance it takes to build one, the built and not-built
// looks, the cannon's shot timing, the ballistic launch and the shots it skips.
#include "engine/physics/physics_world.h"
#include "woodwork_fixture.h"
#include <cmath>

using eng::Vec3;
using tb::TowerCannon;

namespace tbtest {

struct TowerTest : WoodworkFixture {
    // The shipped cannon tower at `pos`, scaled by `scaleX` on X.
    TowerCannon* cannonTower(Vec3 pos, float scaleX = 1) {
        eng::SceneObject* o = spawn("CannonTower", pos);
        o->transform().setLocalScale({scaleX, 1, 1});
        return o->getComponent<TowerCannon>();
    }
    eng::SceneObject* look(TowerCannon* t, const char* name) {
        return tb::SceneObjectHelper::getChildByName(t->object(), name);
    }
    // Live copies of the cannonball template that are out of the template's place.
    int balls() {
        int n = 0;
        for (const auto& t : tb::ThrowObject::AllThrowObjects())
            n += t && t->object()->name == "Cannonball" && t->object()->activeInHierarchy();
        return n;
    }
};

TEST_F(TowerTest, TheHeroBuildsATowerWithEnoughWoodWithinTheScaledRadius) {
    bootWoodwork();
    struct Case {
        float scaleX, distance;
        int wood;
        bool builds;
    } cases[] = {
        {1, 3, 9, false},     {1, 3, 10, true},     {1, 5.7f, 12, true},
        {1, 5.9f, 10, false}, {2, 11.5f, 10, true}, {2, 11.7f, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scaleX << " " << c.distance << " " << c.wood);
        TowerCannon* t = cannonTower(heroPos() + Vec3(c.distance, 0, 0), c.scaleX);
        hero->addWoodOnBack(c.wood);
        frames(2);
        EXPECT_EQ(t->wasBuilt(), c.builds);
        EXPECT_EQ(hero->numWoodsOnBack, c.builds ? c.wood - 10 : c.wood);
        EXPECT_EQ(look(t, "BuiltState")->activeSelf(), c.builds);
        EXPECT_EQ(look(t, "NotBuiltState")->activeSelf(), !c.builds);
        EXPECT_EQ(t->baseCannonball.get(), tb::SceneObjectHelper::findInChildren(t->object(), "Cannonball"));
        EXPECT_FALSE(t->baseCannonball->activeSelf()) << "the template stays hidden";
        hero->removeWoodOnBack(hero->numWoodsOnBack);
        eng::destroy(t->object());
        frames(1);
    }
}

TEST_F(TowerTest, ABuiltCannonFiresAfterOneToOneAndAHalfSecondsThenEveryFiveToSeven) {
    bootWoodwork();
    startLevel();
    frames(5);
    ASSERT_EQ(hero->enemy.get(), opponent);
    TowerCannon* t = cannonTower(heroPos() + Vec3(-2, 0, 0));
    frames(1);
    hero->addWoodOnBack(10);
    frames(1);
    ASSERT_TRUE(t->wasBuilt());
    std::vector<double> shots;
    double now = 0;
    int seen = 0;
    while (shots.size() < 3 && now < 20) {
        frames(1);
        now += kFightFrame;
        if (tb::WoodworkReport::counts().cannonShots > seen) {
            seen = tb::WoodworkReport::counts().cannonShots;
            shots.push_back(now);
        }
    }
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_GE(shots[0], 1.0 - kFightFrame);
    EXPECT_LE(shots[0], 1.5 + kFightFrame);
    for (int i = 1; i < 3; ++i) {
        EXPECT_GE(shots[i] - shots[i - 1], 5.0 - kFightFrame);
        EXPECT_LE(shots[i] - shots[i - 1], 7.0 + kFightFrame);
    }
    EXPECT_EQ(balls(), 3);
}

TEST_F(TowerTest, TheBallisticLaunchLandsOnItsTarget) {
    bootWoodwork();
    const float g = -eng::Physics::gravity().y;
    // Level ground: the launch speed is sqrt(g d / sin 70).
    for (float d : {4.0f, 9.0f}) {
        const auto v = TowerCannon::calcBallisticVelocityVector({0, 1, 0}, {d, 1, 0}, 35);
        ASSERT_TRUE(v);
        EXPECT_NEAR(v->length(), std::sqrt(g * d / std::sin(70 * eng::kDeg2Rad)), 1e-3f);
        EXPECT_NEAR(std::atan2(v->y, v->x) * eng::kRad2Deg, 35, 1e-3f);
    }
    // A real ball launched with it comes down on targets below, level and above the launch point.
    for (Vec3 target : {Vec3(5, 0.5f, 7), Vec3(-6, 3, 2), Vec3(2, 4, -8)}) {
        SCOPED_TRACE(target.y);
        const Vec3 source(0, 3, 0);
        const auto v = TowerCannon::calcBallisticVelocityVector(source, target, 35);
        ASSERT_TRUE(v);
        eng::SceneObject* o = eng::SceneObject::create("Probe");
        o->transform().setPosition(source);
        o->addComponent<eng::SphereCollider>()->setRadius(0.05f);
        auto* b = o->addComponent<eng::Rigidbody>();
        b->setDrag(0);
        b->setAngularDrag(0);
        frames(1);
        b->setPosition(source);
        b->setVelocity(*v);
        Vec3 prev = b->position();
        while (!(b->velocity().y < 0 && b->position().y <= target.y)) {
            prev = b->position();
            engine->frame(0.02);
        }
        // Where the path crossed the target's height, between the last two steps.
        const Vec3 now = b->position();
        const float k = (prev.y - target.y) / (prev.y - now.y);
        const Vec3 hit = prev + (now - prev) * k;
        // Within the physics step's own error (a few centimetres per metre of flight).
        EXPECT_LT(horizontal(hit, target), 0.03f * horizontal(source, target));
        eng::destroyImmediate(o);
    }
    // No arc at 35 degrees reaches a point on or above that line, nor the launch point itself.
    EXPECT_FALSE(
        TowerCannon::calcBallisticVelocityVector({0, 0, 0}, {10, 10 * std::tan(35 * eng::kDeg2Rad), 0}, 35));
    EXPECT_FALSE(TowerCannon::calcBallisticVelocityVector({0, 0, 0}, {1, 5, 0}, 35));
    EXPECT_FALSE(TowerCannon::calcBallisticVelocityVector({0, 0, 0}, {0, 0, 0}, 35));
}

TEST_F(TowerTest, AShotWithNoOpponentOrNoArcIsSkippedSilentlyAndAShotThatFliesHitsTheOpponent) {
    std::filesystem::copy(std::filesystem::path(TB_CONTENT_DIR) / "sounds", content.dir / "sounds");
    bootWoodwork();
    TowerCannon* t = cannonTower(heroPos() + Vec3(-2, 0, 0));
    frames(1);
    hero->addWoodOnBack(10);
    frames(1);
    ASSERT_TRUE(t->wasBuilt());

    hero->enemy.reset();
    t->shoot();
    EXPECT_EQ(balls(), 0);
    EXPECT_GE(t->timeToNextShoot, 5);
    EXPECT_LE(t->timeToNextShoot, 7);
    EXPECT_EQ(engine->audio.plays("tower_shot"), 0) << "a skipped shot is silent";

    // A target on high ground, above the launch line.
    hero->enemy = opponent;
    opponent->transform().setPosition(t->baseCannonball->transform().position() + Vec3(0, 20, 1));
    t->shoot();
    EXPECT_EQ(balls(), 0);
    EXPECT_EQ(engine->audio.plays("tower_shot"), 0);

    opponent->transform().setPosition({0, 0, 7});
    opponent->canCatchThrownObjects = false;
    t->shoot();
    EXPECT_EQ(balls(), 1);
    EXPECT_EQ(tb::WoodworkReport::counts().cannonShots, 1);
    EXPECT_EQ(engine->audio.plays("tower_shot"), 1);
    // The ball flies as the hero's throw: it knocks the standing opponent down.
    EXPECT_TRUE(runUntil([&] { return opponent->isDead; }, 3));
}

} // namespace tbtest
