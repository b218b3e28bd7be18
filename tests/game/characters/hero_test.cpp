// The hero: size and speed, super mode, the camera, the joystick walk and the swipe rolls.
#include "game/characters/hero_direct_controls.h"
#include "hero_fixture.h"
#include <cmath>

using eng::Vec2;
using eng::Vec3;

namespace tbtest {

struct HeroTest : HeroFixture {};

TEST_F(HeroTest, SizeStepsScaleOverTheirTimeAndAddSpeed) {
    bootHero();
    const Vec3 s0 = hero->transform().localScale();
    struct Step {
        int size;
        float tweenSeconds; // growStepAnimTime 0.3 per step
        float speedMul;     // growAddSpeedMul 0.3 per step above 1
    };
    for (Step st : {Step{3, 0.6f, 1.6f}, Step{2, 0.3f, 1.3f}, Step{5, 0.9f, 2.2f}, Step{1, 1.2f, 1.0f}}) {
        SCOPED_TRACE(st.size);
        hero->setSize(st.size);
        EXPECT_NEAR(hero->sizeTween().duration(), st.tweenSeconds, 1e-5f);
        EXPECT_NEAR(hero->speedMul, st.speedMul, 1e-5f);
        frames(int(st.tweenSeconds * 60) + 2);
        EXPECT_NEAR(hero->transform().localScale().x, s0.x * (0.1f * float(st.size - 1) + 1), 1e-4f);
    }
    // The same size again changes nothing and starts no animation.
    const eng::TweenKey last = hero->sizeTween().key();
    hero->setSize(1);
    EXPECT_EQ(hero->sizeTween().key(), last);
}

TEST_F(HeroTest, SuperModeSpeedStacksWithSizeAndMakesTheHeroUnkillable) {
    bootHero();
    startLevel();
    hero->setSize(3);
    hero->activateSuperMode(2);
    EXPECT_NEAR(hero->speedMul, 2.6f, 1e-5f);
    hero->activateSuperMode(5); // already on: unchanged
    EXPECT_NEAR(hero->speedMul, 2.6f, 1e-5f);
    hero->kill(nullptr);
    EXPECT_FALSE(hero->isDead);

    hero->deactivateSuperMode();
    EXPECT_NEAR(hero->speedMul, 1.6f, 1e-5f);
    hero->kill(nullptr);
    EXPECT_TRUE(hero->isDead);
}

TEST_F(HeroTest, CameraFollowsTheAnchorButNeverGoesBelowHalfAUnit) {
    bootHero();
    startLevel();
    frames(60);
    const Vec3 anchor = hero->cameraFollowObj->transform().position();
    EXPECT_NEAR(Vec3::distance(camera->transform().position(), anchor), 0, 1e-2f);

    hero->cameraFollowObj->transform().setPosition({0, -3, -9});
    for (int i = 0; i < 90; ++i) {
        frames(1);
        ASSERT_GE(camera->transform().position().y, tb::Hero::kMinCameraHeight - 1e-6f) << "frame " << i;
    }
    EXPECT_NEAR(camera->transform().position().y, 0.5f, 1e-4f);
}

// Holds the joystick pushed straight up for one second and returns the distance walked.
float walkOneSecond(HeroFixture& f) {
    f.down({540, 800});
    f.move({540, 1000}); // past the knob's travel: a full push forward
    const Vec3 from = f.heroPos();
    f.frames(60);
    const Vec3 to = f.heroPos();
    f.up({540, 1000});
    return std::hypot(to.x - from.x, to.z - from.z);
}

TEST_F(HeroTest, StandardHeroWalksAtItsSpeedWhateverItsSizeOrSuperMode) {
    bootHero();
    startLevel();
    EXPECT_NEAR(walkOneSecond(*this), hero->speed, 0.1f);
    hero->setSize(4);
    hero->activateSuperMode(2);
    frames(60);
    EXPECT_NEAR(walkOneSecond(*this), hero->speed, 0.1f);
}

TEST_F(HeroTest, DirectControlsRunWhereTheStickPointsAtSpeedTimesItsMultiplier) {
    bootHero("DirectHero");
    startLevel();
    auto* direct = dynamic_cast<tb::HeroDirectControls*>(hero);
    ASSERT_NE(direct, nullptr);
    direct->setSize(2); // speedMul 1.3
    frames(30);
    down({540, 800});
    move({740, 800}); // full push to the right: the camera looks along +z, so towards +x
    frames(30);       // the avatar container turns to the heading first
    const Vec3 from = heroPos();
    frames(30);
    const Vec3 d = heroPos() - from;
    // The heading is the camera's, which turns a little as the hero leaves its target's line.
    const float walked = std::hypot(d.x, d.z);
    EXPECT_NEAR(walked, direct->speed * 1.3f * 0.5f, 0.1f);
    EXPECT_GT(d.x, 0.95f * walked);
}

// Stands in for the shop, which puts the selected skins on when the level controller first becomes
// active, before the fighters do.
struct SkinsAtControllerStart : eng::Component {
    void start() override {
        if (tb::GameController* gc = tb::GameController::current()) gc->applySelectedItems({"item2"});
    }
};
ENG_COMPONENT(SkinsAtControllerStart, tb::GameController::kExecutionOrder);

TEST_F(HeroTest, TheSelectedSkinGoesOnTheHeroTheLevelIsBuiltWith) {
    content.write("templates/Skins.json", R"({"templates": [
        {"name": "Skin1", "components": [{"type": "Animator", "controller": "Hero", "avatar": "hero_default"}]},
        {"name": "Skin2", "components": [{"type": "Animator", "controller": "Hero", "avatar": "hero_ninja"}]}]})");
    // The shipped hero as a child of the layout, as the levels hold it.
    std::ifstream in(std::filesystem::path(TB_CONTENT_DIR) / "templates" / "Hero.json");
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string heroObject = file.substr(file.find('[') + 1, file.rfind(']') - file.find('[') - 1);
    // Paths inside the hero now start at the layout.
    for (size_t at = heroObject.find("\"Hero/"); at != std::string::npos; at = heroObject.find("\"Hero/", at + 8))
        heroObject.replace(at, 6, "\"Level1/Hero/");
    boot(R"("heroAvatarsTemplates": ["@Skin1", "@Skin2"])",
         heroObject + R"(, {"name": "Shop", "components": [{"type": "SkinsAtControllerStart"}]})");
    frames(1);
    tb::Hero* h = tb::Hero::current();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(controller().initedHeroAvatarIdx, 1);
    ASSERT_TRUE(h->animator);
    EXPECT_EQ(h->animator->object()->name, "Skin2");
}

// ---------------------------------------------------------------------------------------------
// Swipes

struct SwipeTest : HeroFixture {
    void SetUp() override {
        bootHero();
        startLevel();
        ASSERT_TRUE(tb::GameController::run().useRolls);
    }
    // 2.4 cm at 165 pixels per centimetre, over `frames` frames.
    void swipe(Vec2 from, Vec2 dir, int steps) { drag(from, from + dir * 400.0f, steps); }
};

TEST_F(SwipeTest, AQuickSwipeRollsAlongTheGroundInItsDirection) {
    struct Case {
        const char* name;
        Vec2 screenDir;
        Vec3 worldDir;
    };
    for (Case c : {Case{"up", {0, 1}, {0, 0, 1}}, Case{"right", {1, 0}, {1, 0, 0}},
                   Case{"down-left", {-0.7071f, -0.7071f}, {-0.7071f, 0, -0.7071f}}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runUntil([&] { return !hero->isRolling; }, 2));
        down({540, 900});
        swipe({540, 900}, c.screenDir, 3);
        EXPECT_TRUE(hero->isRolling);
        // The plane through the ground takes the camera's perspective out: the roll is horizontal.
        EXPECT_EQ(hero->rollDir.y, 0.0f);
        EXPECT_GT(Vec3::dot(hero->rollDir, c.worldDir), 0.95f);
        up({540, 900});
    }
}

TEST_F(SwipeTest, ASlowSwipeNeverRolls) {
    down({540, 900});
    swipe({540, 900}, {0, 1}, 30); // half a second for the stroke; 0.4 s is the most a swipe takes
    frames(10);
    EXPECT_FALSE(hero->isRolling);
    EXPECT_EQ(hero->rollDir, Vec3());
}

TEST_F(SwipeTest, OneRollPerTouch) {
    down({540, 700});
    swipe({540, 700}, {0, 1}, 2);
    EXPECT_TRUE(hero->isRolling);
    ASSERT_TRUE(runUntil([&] { return !hero->isRolling; }, 2));
    // A second quick stroke without lifting the finger.
    swipe({540, 1100}, {1, 0}, 2);
    frames(2);
    EXPECT_FALSE(hero->isRolling);
    up({940, 1100});
    down({540, 900});
    swipe({540, 900}, {1, 0}, 2);
    EXPECT_TRUE(hero->isRolling);
}

TEST_F(SwipeTest, ALongPressThenASwipeRollsOnlyWithTheInMoveDetector) {
    for (bool inMove : {false, true}) {
        SCOPED_TRACE(inMove ? "in-move detector" : "simple detector");
        ASSERT_TRUE(runUntil([&] { return !hero->isRolling; }, 2));
        hero->useRollsInMove = inMove;
        down({540, 900});
        frames(60); // a second's press, the finger still
        swipe({540, 900}, {0, 1}, 3);
        frames(1);
        EXPECT_EQ(hero->isRolling, inMove);
        up({540, 1300});
    }
}

} // namespace tbtest
