// The built-in player in a small arena: how it goes for a throwable while an opponent stands ready
// to catch.
#include "../characters/hero_fixture.h"
#include "game/autoplay/autoplayer.h"
#include "game/opponents/enemy.h"
#include <cmath>

using eng::Vec3;
using tb::ThrowObject;

namespace tbtest {

struct AutoplayerTest : HeroFixture {};

// Against an enemy ready to catch, the hero stops short of the throwable to wait for a better
// moment, but not for longer than a moment: then it takes it, even when the throwable creeps away
// meanwhile (a ball rolling slowly along a wall, which once kept the hero stepping after it and
// starting its wait afresh for ever).
TEST_F(AutoplayerTest, WaitsAMomentByAThrowableThenTakesItEvenWhenItCreepsAway) {
    for (float creep : {0.0f, 0.25f}) {
        SCOPED_TRACE(creep);
        bootHero();
        startLevel();
        // Nearer than the idle opponent ahead, so it is the hero's target; it wanders only after
        // ten seconds at the soonest.
        auto* foe = spawn("Enemy", {0, 0, 3}, 180)->getComponent<tb::Enemy>();
        ThrowObject* ball = throwable("Ball", {0, 0.25f, -1});
        frames(2);
        ASSERT_EQ(hero->enemy.get(), foe);

        tb::Autoplayer player;
        double stoppedAt = -1, takenAt = -1;
        for (int i = 0; i < 6 * 60 && takenAt < 0; ++i) {
            if (!ball->owner && !ball->isInFly()) {
                Vec3 away = ball->transform().position() - heroPos();
                away.y = 0;
                ball->body->setVelocity(away.normalized() * creep);
            }
            player.act(*engine);
            frames(1);
            const Vec3 to = ball->transform().position() - heroPos();
            if (stoppedAt < 0 && std::hypot(to.x, to.z) < 1.9f &&
                hero->controller->velocity().length() < 0.1f)
                stoppedAt = engine->time.realtimeSinceStartup;
            if (hero->throwObject.get() == ball) takenAt = engine->time.realtimeSinceStartup;
        }
        ASSERT_GE(stoppedAt, 0) << "never waited by the ball";
        ASSERT_GE(takenAt, 0) << "never took the ball";
        EXPECT_GT(takenAt - stoppedAt, 1.0);
        EXPECT_LT(takenAt - stoppedAt, 2.5);
        engine.reset();
    }
}

} // namespace tbtest
