// The on-screen joystick: showing up under the finger, knob travel, the trailing base, dead zone.
#include "../../engine/ui/ui_fixture.h"
#include "game/characters/joystick.h"

namespace {

using namespace eng;
using tb::Joystick;

// The three pointers are set by build(), which each test calls first with the kind of base it
// wants; the objects belong to the scene.
struct JoystickTest : uitest::UiTest {
    Joystick* stick = nullptr;
    RectTransform* base = nullptr;
    RectTransform* knob = nullptr;

    // A 200-pixel base: with range 0.5 the knob travels 100 pixels.
    void build(bool fixed) {
        Canvas* c = canvas("Canvas");
        SceneObject* root = SceneObject::create("Joystick", &c->transform());
        root->addComponent<RectTransform>();
        base = element(root->getComponent<RectTransform>(), "Center", {0, 0, 200, 200});
        knob = element(base, "Knob", {60, 60, 80, 80});
        stick = root->addComponent<Joystick>();
        stick->center = base;
        stick->knob = knob;
        stick->range = 0.5f;
        stick->fixedJoystick = fixed;
        // The stick's fields are set before this first frame runs. After it, a free stick has
        // hidden its base until a finger comes down.
        engine.frame(1.0 / 60);
    }
    void move(Vec2 p) {
        // The move is only queued here; the joystick reacts to it during the frame that follows.
        engine.input.queuePointerMove(p);
        engine.frame(1.0 / 60);
    }
    // World positions on this canvas are compared directly with pointer positions in pixels; z is
    // dropped.
    static Vec2 at(RectTransform* rt) {
        Vec3 p = rt->transform().position();
        return {p.x, p.y};
    }
};

TEST_F(JoystickTest, AppearsUnderTheFingerAndHidesOnRelease) {
    build(false);
    EXPECT_FALSE(base->object()->activeInHierarchy());
    down({500, 700});
    EXPECT_TRUE(base->object()->activeInHierarchy());
    EXPECT_TRUE(knob->object()->activeInHierarchy());
    EXPECT_EQ(at(base), Vec2(500, 700));
    EXPECT_EQ(at(knob), Vec2(500, 700));
    EXPECT_EQ(stick->startPos, Vec2(500, 700));
    // A press alone gives no direction, because the finger is still at the start position.
    EXPECT_EQ(stick->direction, Vec2());

    move({530, 740}); // 50 pixels up-right: inside the travel
    EXPECT_EQ(at(knob), Vec2(530, 740));
    EXPECT_EQ(at(base), Vec2(500, 700));
    // The finger moved by (30, 40), which is 50 long: the direction is (30/50, 40/50) = (0.6,
    // 0.8). It has unit length, and the strength of the push is separate: 50 of 100 pixels gives
    // 0.5.
    EXPECT_NEAR(stick->direction.x, 0.6f, 1e-5f);
    EXPECT_NEAR(stick->direction.y, 0.8f, 1e-5f);
    EXPECT_NEAR(stick->speedCoef(), 0.5f, 1e-5f);

    up({530, 740});
    EXPECT_FALSE(base->object()->activeInHierarchy());
    EXPECT_EQ(stick->direction, Vec2());
    EXPECT_EQ(stick->speedCoef(), 0.0f);
}

TEST_F(JoystickTest, FreeBaseTrailsTheFingerBeyondTheRange) {
    build(false);
    down({500, 700});
    move({800, 700}); // 300 pixels right, travel is 100
    EXPECT_EQ(at(knob), Vec2(800, 700));
    // The base follows until the finger is exactly one travel away: 800 - 100 = 700.
    EXPECT_NEAR(at(base).x, 700, 1e-3f);
    EXPECT_NEAR(at(base).y, 700, 1e-3f);
    EXPECT_NEAR(stick->direction.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(stick->speedCoef(), 1.0f, 1e-4f);

    // Measured from the new base at (700, 700) the finger is 300 up, so the base moves to 1000 -
    // 100 = 900. Measured from the first touch at (500, 700), the direction would have been
    // diagonal.
    move({700, 1000}); // straight up from the dragged base
    EXPECT_NEAR(at(base).x, 700, 1e-3f);
    EXPECT_NEAR(at(base).y, 900, 1e-3f);
    EXPECT_NEAR(stick->direction.y, 1.0f, 1e-5f);
}

TEST_F(JoystickTest, FixedBaseStaysAndTheKnobStopsAtTheRange) {
    build(true);
    down({500, 700});
    move({500, 300});
    EXPECT_EQ(at(base), Vec2(500, 700));
    // The finger is 400 pixels below the base, but the knob stops at 700 - 100 = 600.
    EXPECT_NEAR(at(knob).y, 600, 1e-3f);
    EXPECT_NEAR(stick->direction.y, -1.0f, 1e-5f);
    EXPECT_NEAR(stick->direction.length(), 1.0f, 1e-5f);
}

TEST_F(JoystickTest, SmallPushesAreInTheDeadZone) {
    build(false);
    down({500, 700});
    move({514, 700}); // 14 % of the travel
    EXPECT_EQ(stick->speedCoef(), 0.0f);
    EXPECT_NEAR(stick->direction.x, 1.0f, 1e-5f); // the direction itself has no dead zone
    move({516, 700});
    // The coefficient is not rescaled from the edge of the dead zone: 16 of 100 pixels gives 0.16,
    // so it jumps from zero once the edge is passed.
    EXPECT_NEAR(stick->speedCoef(), 0.16f, 1e-4f);
}

TEST_F(JoystickTest, ResetHidesAndZeroes) {
    build(false);
    down({500, 700});
    move({560, 700});
    // The finger is still down here; reset() has to give the released state without waiting for
    // the pointer to go up.
    stick->reset();
    EXPECT_FALSE(knob->object()->activeInHierarchy());
    EXPECT_EQ(stick->direction, Vec2());
    EXPECT_EQ(stick->speedCoef(), 0.0f);
}

} // namespace
