// Super mode: the meter filled by hero throws and drained over time, the timed super mode it
// starts, its end with the level or the fatality offer, and its effect on the hero's throws.
#include "../characters/hero_fixture.h"
#include "game/powerups/super_mode.h"

using eng::Vec3;

namespace tbtest {

struct SuperModeTest : HeroFixture {
    tb::SuperMode* sm = nullptr;
    eng::Image* meter = nullptr;
    eng::Image* timeOut = nullptr;
    eng::SceneObject* frame = nullptr;
    eng::SceneObject* effect = nullptr;

    // The hero arena with a super-mode meter (its frame shown only during play), optionally a
    // time-out bar, and an effect object.
    void bootSuperMode(bool withTimeOutBar = true) {
        bootHero();
        opponent->canCatchThrownObjects = false;
        eng::SceneObject* root = eng::SceneObject::create("SuperMode");
        root->setActive(false);
        frame = eng::SceneObject::create("Frame", &root->transform());
        meter = eng::SceneObject::create("Fill", &frame->transform())->addComponent<eng::Image>();
        if (withTimeOutBar) timeOut = eng::SceneObject::create("TimeOut", &frame->transform())->addComponent<eng::Image>();
        effect = eng::SceneObject::create("Effect");
        sm = root->addComponent<tb::SuperMode>();
        sm->progressBarImage = meter;
        sm->progressBarTimeOutImage = timeOut;
        sm->superModeEffectObject = effect;
        sm->hidedObjectsBeforeGameStarted = {eng::Ref<eng::SceneObject>(frame)};
        root->setActive(true);
    }
    void throws(int n) {
        for (int i = 0; i < n; ++i)
            tb::SuperMode::OnHeroThrow();
    }
    // Puts a ball in the hero's hand and waits for the throw to leave it.
    tb::ThrowObject* heroThrows() {
        tb::ThrowObject* ball = throwable("Ball", heroPos() + Vec3(0, 1, 0.5f));
        hero->putThrowObjectInClosestHand(ball, ball->body.get(), true);
        EXPECT_TRUE(runUntil([&] { return !hero->throwObject && ball->isInFly(); }, 3));
        return ball;
    }
};

TEST_F(SuperModeTest, ThreeQuickThrowsStartItForItsDurationAndTheMeterThenRestartsFromZero) {
    bootSuperMode();
    EXPECT_FALSE(frame->activeSelf()); // shown only once the level is played
    EXPECT_FALSE(effect->activeSelf());
    startLevel();
    frames(1);
    EXPECT_TRUE(frame->activeSelf());

    // Two throws (90) never get there: a meter below 100 drains.
    throws(2);
    for (int i = 0; i < 30 * 60; ++i) {
        frames(1);
        ASSERT_FALSE(sm->isSuperMode()) << "after " << i << " frames";
    }
    EXPECT_EQ(sm->targetPerc, 0);
    EXPECT_NEAR(meter->fillAmount, 0, 0.01f);

    // Three (135) start it as soon as the shown meter passes 99.4.
    throws(3);
    ASSERT_TRUE(runUntil([&] { return sm->isSuperMode(); }, 2));
    EXPECT_TRUE(tb::SuperMode::IsSuperMode());
    EXPECT_TRUE(hero->isSuperMode);
    EXPECT_NEAR(hero->speedMul, 2, 1e-5f);
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_TRUE(timeOut->object()->activeSelf());
    EXPECT_FALSE(meter->object()->activeSelf());
    throws(2); // nothing is earned during super mode
    EXPECT_EQ(sm->targetPerc, 100);

    frames(150);
    EXPECT_NEAR(timeOut->fillAmount, 0.5f, 0.03f);
    for (int i = 0; i < 10; ++i)
        frames(1); // the effect follows the hero
    EXPECT_NEAR((effect->transform().position() - heroPos()).length(), 0, 1e-4f);

    ASSERT_TRUE(runUntil([&] { return !sm->isSuperMode(); }, 3));
    EXPECT_FALSE(hero->isSuperMode);
    EXPECT_NEAR(hero->speedMul, 1, 1e-5f);
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_FALSE(timeOut->object()->activeSelf());
    EXPECT_TRUE(meter->object()->activeSelf());
    // The 35 earned beyond 100 are gone: the meter starts again from nothing.
    EXPECT_EQ(sm->curPerc, 0);
    EXPECT_EQ(sm->targetPerc, 0);
    frames(30);
    EXPECT_NEAR(meter->fillAmount, 0, 1e-5f);
}

TEST_F(SuperModeTest, TheFatalityOfferEndsItAtOnceAndPlayChargesAgainAfterIt) {
    bootSuperMode();
    startLevel();
    frames(1);
    throws(3);
    ASSERT_TRUE(runUntil([&] { return sm->isSuperMode(); }, 2));

    controller().startFatalityDialog();
    frames(1);
    EXPECT_FALSE(sm->isSuperMode());
    EXPECT_FALSE(hero->isSuperMode);
    EXPECT_NEAR(hero->speedMul, 1, 1e-5f);
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_FALSE(frame->activeSelf());
    EXPECT_EQ(sm->curPerc, 0);

    // The offer answered, the level runs again and throws fill the meter again.
    controller().onFatalityCancel();
    frames(1);
    EXPECT_TRUE(frame->activeSelf());
    throws(3);
    EXPECT_TRUE(runUntil([&] { return sm->isSuperMode(); }, 2));
}

TEST_F(SuperModeTest, WithoutATimeOutBarTheMeterShowsTheTimeLeft) {
    bootSuperMode(false);
    startLevel();
    frames(1);
    throws(3);
    ASSERT_TRUE(runUntil([&] { return sm->isSuperMode(); }, 2));
    EXPECT_TRUE(meter->object()->activeSelf());
    frames(75);
    EXPECT_NEAR(meter->fillAmount, 0.75f, 0.03f);
}

TEST_F(SuperModeTest, HeroThrowsFillTheMeterAndInSuperModeHitGiantsHarder) {
    bootSuperMode();
    fighter(heroPos() + Vec3(10, 0, 14), 180); // the level goes on once the first opponent is down
    startLevel();
    frames(1);
    heroThrows();
    EXPECT_NEAR(sm->targetPerc, 45, 2);

    throws(2);
    ASSERT_TRUE(runUntil([&] { return sm->isSuperMode(); }, 2));
    tb::ThrowObject* ball = heroThrows();
    const float own = 1; // the ball's authored giant damage
    EXPECT_NEAR(ball->hitDamage(), own * sm->damageMultiplier, 1e-5f);
    EXPECT_TRUE(ball->isSuperModeThrow); // which no enemy can catch

    // The multiplier is that throw's: the same ball thrown again in super mode hits as hard, not
    // harder, and taken again after super mode it hits with its own damage.
    ball->removeLevitationConstraints();
    hero->putThrowObjectInClosestHand(ball, ball->body.get(), true);
    ASSERT_TRUE(runUntil([&] { return !hero->throwObject && ball->isInFly(); }, 3));
    ASSERT_TRUE(sm->isSuperMode());
    EXPECT_NEAR(ball->hitDamage(), own * sm->damageMultiplier, 1e-5f);
    EXPECT_FLOAT_EQ(ball->giantDammage, own);
    ASSERT_TRUE(runUntil([&] { return !sm->isSuperMode(); }, 10));
    ball->removeLevitationConstraints();
    hero->putThrowObjectInClosestHand(ball, ball->body.get(), true);
    EXPECT_FLOAT_EQ(ball->hitDamage(), own);
}

} // namespace tbtest
