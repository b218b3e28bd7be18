#include "physics_fixture.h"

namespace physics_test {

class CharacterControllerTest : public PhysicsTest {
protected:
    // A 2 m capsule standing with its feet at the origin.
    CharacterController* fighter(Vec3 feet = {0, 0, 0}) {
        SceneObject* o = SceneObject::create("Fighter");
        o->transform().setPosition(feet);
        auto* cc = o->addComponent<CharacterController>();
        // With the half height of 1 m that the tests assume, this centre puts the capsule's lower
        // end 0.08 m above the transform position.
        cc->setCenter({0, 1.08f, 0});
        log = o->addComponent<Recorder>();
        return cc;
    }
    // Moves once per 60 Hz frame with the game's usual gravity on top of `walk` (per second).
    void walk(CharacterController* cc, Vec3 walk, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The frame runs before the move, so both lines below work with its deltaTime.
            engine.frame(1.0 / 60);
            // On the ground the speed is reset to a small downward push, about 0.033 m per move,
            // so the next move touches the floor again and stays grounded. In the air it builds up
            // from frame to frame, and it carries over between calls of walk.
            fall = cc->isGrounded() ? -2.0f : fall - 9.81f * engine.time.deltaTime;
            cc->move((walk + Vec3{0, fall, 0}) * engine.time.deltaTime);
        }
    }
    // Filled in by fighter, so a test has to call that before reading the log.
    Recorder* log = nullptr;
    float fall = 0;
};

TEST_F(CharacterControllerTest, DoesNotFallThroughTheFloorAt60Hz) {
    floor();
    CharacterController* cc = fighter({0, 3, 0});
    walk(cc, {}, 300); // 5 s, landing at 3 m drop speed and then standing
    EXPECT_TRUE(cc->isGrounded());
    float bottom = cc->worldCenter().y - 1;
    EXPECT_GE(bottom, 0.0f);
    EXPECT_LT(bottom, cc->skinWidth() + 0.02f);
    EXPECT_GT(log->count("hit:Floor"), 0);
}

TEST_F(CharacterControllerTest, SlidesAlongAWallAndReportsTheHitWithItsMoveDirection) {
    floor();
    staticBox("Wall", {0, 1, 2}, {20, 2, 1}); // face at z = 1.5
    CharacterController* cc = fighter();
    walk(cc, {}, 10);
    // Settling has already recorded hits on the floor. Both lists are emptied so that what follows
    // comes from the diagonal moves.
    log->controllerHits.clear();
    log->log.clear();
    Vec3 start = cc->transform().position();
    CollisionFlags flags = CollisionFlags::None;
    // Forty moves of 0.1 m make 4 m, or about 2.83 m along each axis. The wall's face at z = 1.5
    // less the 0.5 m radius holds the centre near z = 1, while x is free to cover its full share.
    // No frame runs in between, so each move has to resolve its own contacts.
    for (int i = 0; i < 40; ++i)
        flags = cc->move(Vec3{1, 0, 1}.normalized() * 0.1f);
    Vec3 end = cc->transform().position();
    EXPECT_TRUE(any(flags & CollisionFlags::Sides));
    EXPECT_LT(end.z, 1.5f - 0.5f + 1e-3f) << "never inside the wall";
    EXPECT_GT(end.z, 1.5f - 0.5f - cc->skinWidth() - 0.05f) << "stays at the wall";
    EXPECT_GT(end.x - start.x, 2.0f) << "slides along it";
    ASSERT_GT(log->count("hit:Wall"), 0);
    // The loop keeps the last wall hit. The pointer leads into the recorder's vector, so no
    // further move may be made while it is in use.
    const ControllerColliderHit* wallHit = nullptr;
    for (auto& h : log->controllerHits)
        if (h.collider->name() == "Wall") wallHit = &h;
    ASSERT_NE(wallHit, nullptr);
    EXPECT_EQ(wallHit->controller, cc);
    EXPECT_EQ(wallHit->rigidbody, nullptr);
    // The reported direction is the one asked for, still diagonal, and not the direction left
    // after sliding.
    EXPECT_NEAR(wallHit->moveDirection.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(wallHit->moveDirection.z, 0.7071f, 1e-3f);
    EXPECT_NEAR(wallHit->normal.z, -1.0f, 1e-2f);
    EXPECT_LE(log->count("hit:Wall"), 40) << "once per touched collider per move";
}

TEST_F(CharacterControllerTest, StopsAtABoxClimbsASmallStepAndReportsTheBoxBody) {
    floor();
    Rigidbody* crate = dynamicBox("Crate", {3, 0.75f, 0}, {1, 1.5f, 1}, 5);
    staticBox("Step", {0, 0.1f, 3}, {2, 0.2f, 2}); // 0.2 m high, below the step offset
    CharacterController* cc = fighter();
    walk(cc, {}, 10);
    walk(cc, {3, 0, 0}, 90);
    Vec3 crateNow = crate->transform().position();
    // The crate's near face is at 3 - 0.5 = 2.5, and the radius keeps the centre at about 2.
    // Unblocked, 90 frames at 3 m/s would have covered 4.5 m.
    EXPECT_LT(cc->transform().position().x, 2.5f - 0.5f + 1e-3f);
    EXPECT_NEAR(crateNow.x, 3.0f, 0.01f) << "the controller never pushes bodies itself";
    bool sawCrate = false;
    for (auto& h : log->controllerHits)
        if (h.collider->name() == "Crate") sawCrate = h.rigidbody == crate && h.moveDirection.x > 0.7f;
    EXPECT_TRUE(sawCrate);

    cc->transform().setPosition({0, 0, 0});
    walk(cc, {}, 5);
    walk(cc, {0, 0, 2}, 90);
    // Three metres of walking end near z = 3, in the middle of the step, which spans z = 2 to 4.
    EXPECT_GT(cc->transform().position().z, 2.5f);
    EXPECT_NEAR(cc->worldCenter().y - 1, 0.2f + cc->skinWidth(), 0.03f) << "stands on the step";
    EXPECT_NEAR(cc->velocity().z, 2.0f, 0.05f);
}

TEST_F(CharacterControllerTest, AHitCarriesTheDirectionOfThePassThatMadeIt) {
    // The fighters walk with a pull to the ground far larger than the walk (gravity x 1000 per
    // frame): a body walked into must still read as walked into, not as stepped down onto, or
    // nobody ever shoves a fallen body out of the way.
    floor();
    dynamicBox("Crate", {1.5f, 0.75f, 0}, {1, 1.5f, 1}, 5);
    CharacterController* cc = fighter();
    const float dt = 1.0f / 60;
    for (int i = 0; i < 40; ++i) {
        engine.frame(dt);
        cc->move(Vec3{4.2f * dt, -9.8f * 1000 * dt * dt, 0});
    }
    const ControllerColliderHit* crate = nullptr;
    const ControllerColliderHit* ground = nullptr;
    for (auto& h : log->controllerHits)
        (h.collider->name() == "Crate" ? crate : ground) = &h;
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(ground, nullptr);
    EXPECT_NEAR(crate->moveDirection.x, 1.0f, 1e-3f);
    EXPECT_NEAR(crate->moveDirection.y, 0.0f, 1e-3f);
    EXPECT_NEAR(crate->moveLength, 4.2f * dt, 1e-3f);
    EXPECT_NEAR(ground->moveDirection.y, -1.0f, 1e-3f) << "standing on the floor is stepping down onto it";
}

TEST_F(CharacterControllerTest, FiresTriggersAndBodiesCollideWithItUnlessSwitchedOff) {
    floor();
    SceneObject* pickup = staticBox("Pickup", {2, 1, 0}, {1, 2, 1}, 0, true);
    auto* pickupLog = pickup->addComponent<Recorder>();
    CharacterController* cc = fighter();
    walk(cc, {}, 5);
    // The zone spans x = 1.5 to 2.5, so 4.5 m of walking goes in one side and out of the other,
    // which gives one enter and one exit.
    walk(cc, {3, 0, 0}, 90);
    EXPECT_EQ(pickupLog->count("tenter:Fighter"), 1);
    EXPECT_EQ(log->count("tenter:Pickup"), 1);
    EXPECT_EQ(pickupLog->count("texit:Fighter"), 1);
    EXPECT_EQ(log->count("hit:Pickup"), 0) << "triggers do not stop the controller";

    // A ball dropped on the controller lands on it, or passes through once switched off.
    Vec3 head = cc->worldCenter() + Vec3{0, 2, 0};
    Rigidbody* ball = dynamicSphere("Ball", head, 0.2f);
    step(40);
    // The capsule's top is 1 m above its centre and the ball adds its own 0.2 m radius, so a ball
    // resting on top sits near 1.2. The bound leaves room for settling.
    EXPECT_GT(ball->transform().position().y, cc->worldCenter().y + 0.9f);
    cc->setDetectCollisions(false);
    ball->transform().setPosition(head);
    step(60);
    // With the controller switched off, the ball ends on the floor, its centre at about its 0.2 m
    // radius.
    EXPECT_LT(ball->transform().position().y, 0.3f);
}

} // namespace physics_test
