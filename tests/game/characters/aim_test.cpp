// The aim line of aim-mode levels and the hero's aim input: its length towards the target, drags
// turning it during a throw, the throw leaving towards its end, and the hero's controls coming back
// after every throw.
#include "game/characters/aim.h"
#include "hero_fixture.h"
#include <cmath>

using eng::Vec2;
using eng::Vec3;

namespace tbtest {

struct AimTest : HeroFixture {
    tb::Aim* aim = nullptr;
    const Vec2 finger{540, 900};

    void bootAim() {
        bootHero();
        tb::GameController::run().isAimMode = true;
        opponent->canCatchThrownObjects = false;
        aim = hero->aim.get();
        ASSERT_NE(aim, nullptr);
        startLevel();
    }
    // A ball in the hand; returns once the throw has begun and the hero aims.
    tb::ThrowObject* startThrow() {
        tb::ThrowObject* ball = throwable("Ball", heroPos() + Vec3(0, 1, 0.5f));
        hero->putThrowObjectInClosestHand(ball, ball->body.get(), true);
        EXPECT_TRUE(runUntil([&] { return hero->canAim; }, 2));
        return ball;
    }
    float lineLength() const { return aim->transform().localScale().z * aim->initAimBounds.size().z; }
};

TEST_F(AimTest, TheLineStopsShortOfTheTargetButNeverShrinksBelowAMillimetre) {
    bootAim();
    EXPECT_FALSE(aim->activeInHierarchy()); // hidden until a throw
    EXPECT_NEAR(aim->initAimBounds.size().z, 1, 1e-4f);
    eng::SceneObject* marker = aim->aimEndObject.get();
    ASSERT_NE(marker, nullptr);
    struct Case {
        float distance;
        float length;
    };
    for (Case c : {Case{12, 12 - aim->offsetLineFromTarget}, Case{0.3f, 0.001f}, Case{0, 0.001f}}) {
        SCOPED_TRACE(c.distance);
        const Vec3 linePos = aim->transform().position();
        opponent->transform().setPosition(Vec3(linePos.x, 0, linePos.z + c.distance));
        aim->onAiming(*opponent->object());
        EXPECT_TRUE(aim->activeInHierarchy());
        EXPECT_TRUE(marker->activeInHierarchy());
        EXPECT_NEAR(lineLength(), c.length, 1e-4f);
        EXPECT_NEAR(aim->curAimDist, c.distance, 1e-4f);
        const float markerAt = std::max(0.001f, c.distance - aim->aimEndObjectOffset);
        EXPECT_NEAR((marker->transform().position() - (linePos + aim->transform().forward() * markerAt)).length(),
                    0, 1e-3f);
    }
    aim->onAimingEnd();
    EXPECT_FALSE(aim->activeInHierarchy());
    EXPECT_FALSE(marker->activeInHierarchy());
}

TEST_F(AimTest, DragsTurnTheLineSidewaysAndUpOnlyWhereTheLevelAimsOnAllAxes) {
    bootAim();
    for (bool allAxis : {false, true}) {
        SCOPED_TRACE(allAxis);
        tb::GameController::run().isAimAllAxis = allAxis;
        tb::ThrowObject* ball = startThrow();
        const float yaw0 = aim->curAimRot, pitch0 = aim->curAimRotX;
        down(finger);
        EXPECT_TRUE(hero->isAiming);
        drag(finger, finger + Vec2(0, 100), 4); // up the screen
        EXPECT_NEAR(aim->curAimRotX, allAxis ? pitch0 - 10 : pitch0, 1e-3f);
        EXPECT_NEAR(aim->curAimRot, yaw0, 1e-3f);
        drag(finger + Vec2(0, 100), finger + Vec2(150, 100), 3); // to the right
        EXPECT_NEAR(aim->curAimRot, yaw0 + 15, 1e-3f);
        EXPECT_TRUE(aim->activeInHierarchy());
        up(finger + Vec2(150, 100));
        EXPECT_FALSE(hero->isAiming);
        EXPECT_FALSE(aim->activeInHierarchy());
        EXPECT_NEAR(aim->curAimRot, yaw0 + 15, 1e-3f); // the release keeps the last turn
        ASSERT_TRUE(runUntil([&] { return ball->isInFly() && !hero->canAim; }, 3));
        frames(30);
    }
}

TEST_F(AimTest, TheThrowFliesToTheLineEndAndTheHeroWalksAgainAfterTenThrows) {
    bootAim();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        tb::ThrowObject* ball = startThrow();
        const Vec3 toTarget = opponent->transform().position() - heroPos();
        // Turned 35 degrees to the right: the ball misses the opponent, so the level goes on.
        down(finger);
        drag(finger, finger + Vec2(350, 0), 5);
        const Vec3 end = aim->getThrowPos();
        ASSERT_TRUE(runUntil([&] { return ball->isInFly(); }, 3));
        up(finger + Vec2(350, 0));
        const Vec3 v = ball->body->velocity();
        const float turned = eng::Vec3::signedAngle(Vec3(toTarget.x, 0, toTarget.z), Vec3(v.x, 0, v.z), Vec3::up());
        EXPECT_NEAR(turned, 35, 6);
        const Vec3 toEnd = end - ball->transform().position();
        EXPECT_NEAR(eng::Vec3::angle(Vec3(toEnd.x, 0, toEnd.z), Vec3(v.x, 0, v.z)), 0, 6);
        ASSERT_TRUE(runUntil([&] { return !hero->canAim; }, 1));
        frames(30);
    }
    ASSERT_FALSE(controller().gameFinished);
    // The controls are the hero's again: the joystick walks it.
    const Vec3 before = heroPos();
    down(finger);
    drag(finger, finger + Vec2(0, 120), 4);
    frames(30);
    EXPECT_GT((heroPos() - before).length(), 1.0f);
}

} // namespace tbtest
