// Grow figures: the dodge check against thrown objects, the staggered check timers, the hero
// taking a figure (by walking into it, during a dodge) and the figures taking the hero's skin.
#include "../characters/hero_fixture.h"
#include "engine/physics/character_joint.h"
#include "engine/scene/world.h"
#include "game/powerups/grow_hero_trigger.h"

using eng::Vec2;
using eng::Vec3;

namespace tbtest {

struct GrowTriggerTest : HeroFixture {
    // The files are put in place in the constructor, before a test body can boot the engine and
    // load them.
    GrowTriggerTest() {
        namespace fs = std::filesystem;
        const fs::path shipped = TB_CONTENT_DIR;
        fs::copy(shipped / "templates" / "PowerUps.json", content.dir / "templates" / "PowerUps.json");
        fs::copy(shipped / "fonts", content.dir / "fonts", fs::copy_options::recursive); // the meter's label
        // The two skins share a controller and differ only in their avatar, so the avatar's name
        // tells which one a figure is wearing.
        content.write("templates/Skins.json", R"({"templates": [
            {"name": "Skin1", "components": [{"type": "Animator", "controller": "Hero", "avatar": "hero_default"}]},
            {"name": "Skin2", "components": [{"type": "Animator", "controller": "Hero", "avatar": "hero_ninja"}]}]})");
    }
    // Two skins make 0 and 1 the valid indices.
    void bootSkins() { bootHero("Hero", {0, 0, -5}, R"("heroAvatarsTemplates": ["@Skin1", "@Skin2"])"); }
    tb::GrowHeroTrigger* figure(Vec3 pos) { return spawn("GrowFigure", pos)->getComponent<tb::GrowHeroTrigger>(); }
};

TEST_F(GrowTriggerTest, DodgesALineOfFlightPassingWithinItsRadiusEitherWayAndOnlyFastOnes) {
    bootHero();
    struct Case {
        const char* what;
        Vec3 offset;   // the ball's place from the check centre (figure + half the radius up)
        Vec3 velocity;
        bool kinematic;
        bool dodges;
    };
    // The balls fly along x, so the z offset is exactly how far the line passes from the centre:
    // 2.4 is dodged and 2.6 is not. Reversing the velocity changes nothing, because the whole line
    // counts and not just the part ahead of the ball.
    const Case cases[] = {
        {"coming straight at it", {-4, 0, 0}, {10, 0, 0}, false, true},
        {"flying away along a line through it", {-4, 0, 0}, {-10, 0, 0}, false, true},
        {"flying away, passing at 2.4", {-4, 0, 2.4f}, {-10, 0, 0}, false, true},
        {"passing at 2.6", {-4, 0, 2.6f}, {10, 0, 0}, false, false},
        {"at speed 4", {-4, 0, 0}, {4.01f, 0, 0}, false, true},
        {"below speed 4", {-4, 0, 0}, {3.9f, 0, 0}, false, false},
        {"held still by its owner", {-4, 0, 0}, {10, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tb::GrowHeroTrigger* g = figure({3, 0, 2});
        // Has to match the point the dodge check measures from. If it were off, the 2.4 and 2.6
        // cases could land on the wrong side of the limit.
        const Vec3 centre = g->transform().position() + Vec3(0, g->avoidCheckRadius / 2, 0);
        tb::ThrowObject* ball = throwable("Ball", centre + c.offset);
        ball->body->setIsKinematic(c.kinematic);
        ball->body->setVelocity(c.velocity);
        // Called directly, with no frame run since the ball was placed, so its position and
        // velocity are still exactly those of the case.
        g->checkAvoid();
        EXPECT_EQ(g->isAvoiding, c.dodges);
        // Removed immediately because no frame runs between cases; a ball left behind could make
        // the next figure dodge.
        eng::destroyImmediate(g->object());
        eng::destroyImmediate(ball->object());
    }
}

TEST_F(GrowTriggerTest, ElevenFiguresStaggerTheirFirstChecksOverTenSteps) {
    bootHero();
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        // Figure 0 waits 0.1, figure 9 waits 1.0, and figure 10 wraps round to 0.1 again.
        EXPECT_NEAR(figure({-4.0f + 0.8f * float(i), 0, 4})->timeToCheckAvoid, 0.1f * float(i % 10 + 1), 1e-6f);
    }
}

TEST_F(GrowTriggerTest, TheHeroWalkingIntoAFigureGrowsAndTheFigureShrinksAway) {
    bootHero();
    startLevel();
    tb::GrowHeroTrigger* g = figure(heroPos() + Vec3(0, 0, 2));
    // Decoration only: nothing below its animator collides.
    EXPECT_TRUE(g->animator()->object()->getComponentsInChildren<eng::Collider>(true).empty());
    EXPECT_TRUE(g->animator()->object()->getComponentsInChildren<eng::Rigidbody>(true).empty());

    // Holding a drag makes the hero walk towards the figure 2 units ahead, so the pickup comes
    // from real contact and not from a direct call.
    const Vec2 p(540, 500);
    down(p);
    drag(p, p + Vec2(0, 120), 4);
    ASSERT_TRUE(runUntil([&] { return hero->size() == 2; }, 3));
    EXPECT_TRUE(g->activated());
    // The figure needs some frames to shrink: it ends inactive at a scale of 0.01, not at zero.
    frames(20);
    EXPECT_FALSE(g->object()->activeSelf());
    EXPECT_NEAR(g->transform().localScale().x, 0.01f, 1e-4f);
    EXPECT_EQ(hero->size(), 2); // taken once
}

TEST_F(GrowTriggerTest, AFigureTakenDuringADodgeStopsAtOnceAndNeverMovesAgain) {
    bootHero();
    startLevel();
    tb::GrowHeroTrigger* g = figure({3, 0, 2});
    // Starts the dodge without a ball, so nothing else in the scene can affect the movement being
    // measured.
    g->avoidHit();
    ASSERT_TRUE(g->isAvoiding);
    frames(12);
    const Vec3 moved = g->transform().position();
    // Proves the dodge was really under way; otherwise the later "does not move" checks would pass
    // for a figure that had never moved.
    EXPECT_GT((moved - Vec3(3, 0, 2)).length(), 0.3f);

    g->checkHitHero(hero->object());
    EXPECT_EQ(hero->size(), 2);
    frames(6);
    EXPECT_NEAR((g->transform().position() - moved).length(), 0, 1e-4f);
    g->checkHitHero(hero->object()); // a second touch gives nothing more
    EXPECT_EQ(hero->size(), 2);
    // A much longer wait than the 6 frames above, to catch a dodge that was merely paused and
    // picks up again later.
    frames(60);
    EXPECT_NEAR((g->transform().position() - moved).length(), 0, 1e-4f);
}

TEST_F(GrowTriggerTest, FiguresTakeTheHeroSkinThroughTheLevelControllerAndIgnoreIndicesWithoutOne) {
    bootSkins();
    tb::GrowHeroTrigger* g = figure({3, 0, 2});
    // One below the range, the first past the end of the two skins, and one far beyond it.
    for (int idx : {-1, 2, 9}) {
        SCOPED_TRACE(idx);
        eng::Animator* before = g->animator();
        g->changeAvatar(idx);
        // Gives a replacement put off to the next frame the chance to happen before the animator
        // is compared.
        frames(1);
        EXPECT_EQ(g->animator(), before);
    }
    // "item2" stands for the second skin, index 1, which is the ninja avatar.
    controller().applySelectedItems({"item2"});
    frames(1);
    eng::Animator* a = g->animator();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->avatar);
    EXPECT_NE(a->avatar->name.find("hero_ninja"), std::string::npos);
    EXPECT_EQ(a->controller, g->animatorController); // the figure keeps its own states
    // Inactive objects are counted too, so the old model must be gone and not just hidden under
    // the new one.
    EXPECT_EQ(g->object()->getComponentsInChildren<eng::Animator>(true).size(), 1u);
    EXPECT_TRUE(a->object()->getComponentsInChildren<eng::Collider>(true).empty());
}

} // namespace tbtest
