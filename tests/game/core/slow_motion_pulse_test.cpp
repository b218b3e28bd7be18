// The slow-motion pulses of a fight: the kill effect, the hero's threat focus and its aim-mode throw,
// alone and overlapping in every order, always end at time scale 1 and the camera's own field of view.
#include "../characters/hero_fixture.h"
#include "game/core/slow_motion_pulse.h"
#include "game/level/game_controller.h"
#include <algorithm>
#include <array>

using eng::Vec3;

namespace tbtest {

namespace {
enum class Kind { Kill, ThreatFocus, AimThrow };
const char* name(Kind k) {
    return k == Kind::Kill ? "kill" : k == Kind::ThreatFocus ? "threat focus" : "aim throw";
}
} // namespace

struct SlowMotionPulseTest : HeroFixture {
    float restingFov = 0;

    void fresh() {
        engine.reset();
    }

    void bootArena() {
        bootHero("Hero", {0, 0, -5}, R"("useFocusOnThreat": true)");
        tb::GameController::run().isAimMode = true;
        opponent->canCatchThrownObjects = false;
        camera->fieldOfView = restingFov = 52.5f; // the camera's own value, not the default
        startLevel();
        frames(1);
    }
    void trigger(Kind k) {
        switch (k) {
        case Kind::Kill:
            hero->onEnemyKill();
            break;
        case Kind::ThreatFocus:
            hero->threat = throwable("Ball", {3, 0.5f, 0});
            hero->updateThreatFocus();
            break;
        case Kind::AimThrow: {
            tb::ThrowObject* ball = throwable("Ball", hero->transform().position() + Vec3(0, 1, 0.5f));
            hero->putThrowObjectInClosestHand(ball, ball->body.get(), true);
            hero->startThrowing(1);
            break;
        }
        }
    }
    // Runs `n` frames, checking that both values stay inside the pulse's range.
    void framesInRange(int n) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            ASSERT_GE(eng::time().timeScale, tb::SlowMotionPulse::kTimeScale - 1e-5f);
            ASSERT_LE(eng::time().timeScale, 1.0f);
            ASSERT_GE(camera->fieldOfView, restingFov - tb::SlowMotionPulse::kFieldOfViewDrop - 1e-4f);
            ASSERT_LE(camera->fieldOfView, restingFov);
        }
    }
};

TEST_F(SlowMotionPulseTest, APulseDipsToItsDepthHalfWayAndComesBackExactly) {
    bootArena();
    trigger(Kind::Kill);
    frames(21); // 0.35 s: the bottom of the dip
    EXPECT_NEAR(eng::time().timeScale, 0.4f, 0.01f);
    EXPECT_NEAR(camera->fieldOfView, restingFov - 10, 0.2f);
    EXPECT_TRUE(tb::SlowMotionPulse::running());
    frames(25);
    EXPECT_FALSE(tb::SlowMotionPulse::running());
    EXPECT_EQ(eng::time().timeScale, 1.0f);
    EXPECT_EQ(camera->fieldOfView, restingFov);
}

// Each pulse starts 0.2 s after the one before, while it still runs.
TEST_F(SlowMotionPulseTest, OverlappingPulsesInEveryOrderEndAtTimeScaleOneAndTheCamerasOwnFieldOfView) {
    std::array<Kind, 3> order{Kind::Kill, Kind::ThreatFocus, Kind::AimThrow};
    do {
        SCOPED_TRACE(std::string(name(order[0])) + ", " + name(order[1]) + ", " + name(order[2]));
        fresh();
        bootArena();
        for (Kind k : order) {
            trigger(k);
            framesInRange(12);
        }
        framesInRange(60);
        // The throw may kill the opponent: its own pulse follows; then all is still.
        ASSERT_TRUE(runUntil([] { return !tb::SlowMotionPulse::running(); }, 5));
        EXPECT_FALSE(hero->isThreatFocusAnim) << "the focus pulse reported its end";
        EXPECT_EQ(eng::time().timeScale, 1.0f);
        EXPECT_EQ(camera->fieldOfView, restingFov);
    } while (std::next_permutation(order.begin(), order.end()));
}

} // namespace tbtest
