/*
 * Drives rigid bodies through their setters, forces and transforms, steps the simulation at 0.02 s
 * and checks where the bodies end up and how fast they move. Expected values are worked out by
 * hand from mass, time and distance, with tolerances for the solver. Several tests carry a
 * control, such as a solid ball beside a ghost or a discrete shot before the continuous ones, to
 * show that the setup itself works. Raycasts measure collider shapes from outside, which reveals
 * whether a scale change reached the simulation.
 */
#include "physics_fixture.h"
#include <functional>

namespace physics_test {

TEST_F(PhysicsTest, FreezePositionYKeepsHeightUnderGravityAndPushes) {
    Rigidbody* rb = dynamicSphere("Ball", {0, 3, 0}, 0.25f);
    rb->setConstraints(RigidbodyConstraints::FreezePositionY);
    // The constraint is set first, so the velocity's y part of 5 has to be discarded on entry; x
    // then covers 2 m/s for 1 s.
    rb->setVelocity({2, 5, 0}); // the frozen part is dropped
    step(50);
    EXPECT_FLOAT_EQ(rb->transform().position().y, 3.0f);
    EXPECT_NEAR(rb->transform().position().x, 2.0f, 0.05f);
    EXPECT_EQ(rb->velocity().y, 0.0f);
}

TEST_F(PhysicsTest, ForceModesScaleWithMassOnlyWhereTheyShould) {
    // Acceleration and velocity change ignore the mass; force and impulse divide by it.
    struct Case {
        ForceMode mode;
        bool massIndependent;
        bool overOneStep; // spread over the step (times dt) rather than at once
    };
    const Case cases[] = {{ForceMode::VelocityChange, true, false},
                          {ForceMode::Impulse, false, false},
                          {ForceMode::Acceleration, true, true},
                          {ForceMode::Force, false, true}};
    const float masses[] = {0.5f, 2, 8};
    const float dt = engine.time.fixedDeltaTime;
    for (const Case& c : cases)
        for (float m : masses) {
            Rigidbody* rb = dynamicSphere("Ball", {0, 10, 0}, 0.25f, m);
            rb->setUseGravity(false);
            // Drag would take a little off the speed within the step and blur the comparison with
            // the exact value.
            rb->setDrag(0);
            rb->addForce({3, 0, 0}, c.mode);
            // Force and Acceleration need a step to act over; the two immediate modes are read
            // after the same step so that one formula serves all four.
            step();
            // For example, Force on 0.5 kg gives 3 * 0.02 / 0.5 = 0.12 m/s, and Impulse on 8 kg
            // gives 3 / 8 = 0.375 m/s.
            float expected = 3 * (c.overOneStep ? dt : 1) / (c.massIndependent ? 1 : m);
            EXPECT_NEAR(rb->velocity().x, expected, 1e-4f) << "mode " << int(c.mode) << " mass " << m;
            // The next ball is created at the same spot, so this one has to go at once or the two
            // would overlap.
            destroyImmediate(rb->object());
        }
}

TEST_F(PhysicsTest, AngularAccelerationIgnoresInertia) {
    Rigidbody* small = dynamicSphere("Small", {0, 10, 0}, 0.2f, 1);
    // Far heavier and wider than the sphere, so any influence of inertia would set the two results
    // apart; both must reach 10 * 0.02 = 0.2 rad/s.
    Rigidbody* big = dynamicBox("Big", {5, 10, 0}, {3, 1, 2}, 40);
    for (Rigidbody* rb : {small, big}) {
        rb->setUseGravity(false);
        rb->setAngularDrag(0);
        rb->addTorque({0, 10, 0}, ForceMode::Acceleration);
    }
    step();
    EXPECT_NEAR(small->angularVelocity().y, 10 * engine.time.fixedDeltaTime, 1e-4f);
    EXPECT_NEAR(big->angularVelocity().y, 10 * engine.time.fixedDeltaTime, 1e-4f);
}

TEST_F(PhysicsTest, MassChangeAtRunTimeChangesImpulseResponse) {
    Rigidbody* rb = dynamicSphere("Ball", {0, 10, 0}, 0.25f, 1);
    rb->setUseGravity(false);
    rb->setMass(4);
    rb->addForce({8, 0, 0}, ForceMode::Impulse);
    // Read without a step, as an impulse changes the velocity at once: 8 / 4 = 2, where the mass
    // given at creation would yield 8.
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-5f);
}

TEST_F(PhysicsTest, BodyThatDetectsNoCollisionsFallsThroughTheFloor) {
    floor();
    Rigidbody* ghost = dynamicSphere("Ghost", {0, 1, 0});
    // The control: it shows that the floor does hold a body that still collides.
    Rigidbody* solid = dynamicSphere("Solid", {3, 1, 0});
    ghost->setDetectCollisions(false);
    step(60);
    EXPECT_LT(ghost->transform().position().y, -1.0f);
    EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.05f);
    RaycastHit hit;
    EXPECT_TRUE(Physics::raycast(ghost->transform().position() + Vec3{0, 5, 0}, Vec3::down(), hit, 10))
        << "queries still see it";
}

TEST_F(PhysicsTest, KinematicBodySwitchedDynamicFalls) {
    floor();
    Rigidbody* rb = dynamicBox("Crate", {0, 3, 0}, {1, 1, 1});
    rb->setIsKinematic(true);
    step(30);
    EXPECT_FLOAT_EQ(rb->transform().position().y, 3.0f);
    rb->setIsKinematic(false);
    // Ten steps of free fall are about 0.2 m, so the body must start falling right after the
    // switch, with no push to wake it.
    step(10);
    float y = rb->transform().position().y;
    EXPECT_LT(y, 2.9f);
    step(100);
    EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.05f); // resting on the floor
}

TEST_F(PhysicsTest, KinematicBodyFollowsTransformAndPushesDynamicOnes) {
    floor();
    Rigidbody* pusher = dynamicBox("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
    pusher->setIsKinematic(true);
    Rigidbody* crate = dynamicBox("Crate", {0, 0.5f, 0}, {1, 1, 1});
    step(5);
    for (int i = 0; i < 60; ++i) {
        // Moves 0.05 m per step, or 2.5 m/s, and ends at -3 + 0.05 * 60 = 0. The pose is set
        // before each step so that the step sees the move.
        pusher->transform().setPosition({-3 + 0.05f * float(i + 1), 0.5f, 0});
        step();
    }
    // The pusher reached x = 0 and shoved the crate ahead of it.
    EXPECT_NEAR(pusher->transform().position().x, 0.0f, 1e-4f);
    // Two 1 m boxes side by side have their centres 1 m apart, so the crate should be near x = 1
    // or beyond; 0.9 leaves room for slight penetration.
    EXPECT_GT(crate->transform().position().x, 0.9f);
    // movePosition: the body reaches the target in the next step, with the velocity of the move.
    pusher->movePosition({0.5f, 0.5f, 0});
    step();
    EXPECT_NEAR(pusher->transform().position().x, 0.5f, 1e-4f);
    // 0.5 m within one step of 0.02 s is 25 m/s.
    EXPECT_NEAR(pusher->velocity().x, 0.5f / engine.time.fixedDeltaTime, 0.01f);
}

TEST_F(PhysicsTest, DynamicBodyWritesPoseAndTeleportsWhenItsTransformIsSet) {
    Rigidbody* rb = dynamicSphere("Ball", {0, 10, 0});
    step(10);
    float y = rb->transform().position().y;
    EXPECT_LT(y, 10.0f);
    EXPECT_NEAR(rb->position().y, y, 1e-5f);
    rb->transform().setPosition({5, 20, 0});
    step();
    EXPECT_NEAR(rb->transform().position().x, 5, 1e-4f);
    // Ten steps of fall build up about 2 m/s, which is some 0.04 m in the step after the teleport,
    // so 19.5 holds even if the speed carries over.
    EXPECT_GT(rb->transform().position().y, 19.5f);
}

TEST_F(PhysicsTest, ContinuousDetectionStopsSmallFastSphereAtThinWall) {
    // 30 m/s covers 0.6 m per step: more than the 0.2 m wall plus the 0.3 m ball, so discrete
    // detection steps over the wall from this start and continuous detection must not.
    const CollisionDetectionMode modes[] = {CollisionDetectionMode::Discrete,
                                            CollisionDetectionMode::Continuous,
                                            CollisionDetectionMode::ContinuousDynamic};
    SceneObject* wall = staticBox("Wall", {0, 1, 0}, {0.2f, 4, 4});
    for (CollisionDetectionMode mode : modes) {
        // In steps of 0.6 m the centre goes from -3.3 to -0.3 and then to 0.3. With radius 0.15
        // and wall faces at -0.1 and 0.1, the ball clears the wall by 0.05 m on either side, so
        // changing the start, speed or radius can spoil the discrete case.
        Rigidbody* rb = dynamicSphere("Shot", {-3.3f, 1, 0}, 0.15f, 0.2f);
        rb->setUseGravity(false);
        rb->setCollisionDetectionMode(mode);
        rb->setVelocity({30, 0, 0});
        step(15);
        float x = rb->transform().position().x;
        if (mode == CollisionDetectionMode::Discrete)
            EXPECT_GT(x, 0.5f) << "the fixture no longer tunnels";
        else
            EXPECT_LT(x, -0.2f) << "mode " << int(mode);
        // Clears the path, so that the next shot meets the wall and not an earlier ball.
        destroyImmediate(rb->object());
    }
    (void)wall;
}

TEST_F(PhysicsTest, BouncyFrictionlessMaximumMaterialKeepsBallSpeedOffWall) {
    floor();
    staticBox("Wall", {5, 1, 0}, {1, 4, 8});
    auto bouncy = std::make_shared<PhysicMaterial>();
    bouncy->bounciness = 1;
    bouncy->staticFriction = bouncy->dynamicFriction = 0;
    // Maximum lets the ball's bounciness of 1 win over a lower value on the wall, and Minimum
    // below does the same for its zero friction.
    bouncy->bounceCombine = PhysicMaterialCombine::Maximum;
    bouncy->frictionCombine = PhysicMaterialCombine::Minimum;
    Rigidbody* ball = dynamicSphere("Ball", {0, 0.5f, 0}, 0.5f);
    ball->getComponent<SphereCollider>()->setMaterial(bouncy);
    // Holding y keeps the ball at its height whatever the bounce off the floor does; rotation
    // about y stays free.
    ball->setConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX |
                         RigidbodyConstraints::FreezeRotationZ);
    ball->setVelocity({8, 0, 0});
    // The ball's centre reaches x = 4, touching the wall's face at 4.5, after 0.5 s or 25 steps;
    // the rest of the 60 covers the way back.
    step(60);
    EXPECT_LT(ball->velocity().x, 0) << "the ball came back off the wall";
    EXPECT_NEAR(ball->velocity().length(), 8.0f, 0.4f);

    // The default material on both sides takes most of the speed.
    Rigidbody* dull = dynamicSphere("Dull", {0, 0.5f, 4}, 0.5f);
    // The same constraints as the first ball, so that the difference in speed comes from the
    // material and not from a different freedom to move.
    dull->setConstraints(ball->constraints());
    dull->setVelocity({8, 0, 0});
    step(60);
    EXPECT_LT(std::fabs(dull->velocity().x), 2.0f);
}

TEST_F(PhysicsTest, ChildCollidersJoinNearestBodyAndScaleReachesShapes) {
    SceneObject* root = SceneObject::create("Root");
    auto* rb = root->addComponent<Rigidbody>();
    rb->setUseGravity(false);
    SceneObject* arm = SceneObject::create("Arm", &root->transform());
    arm->transform().setLocalPosition({2, 0, 0});
    auto* armBox = arm->addComponent<BoxCollider>();
    SceneObject* loose = staticBox("Loose", {0, -5, 0}, {1, 1, 1});
    EXPECT_EQ(armBox->attachedRigidbody(), rb);
    EXPECT_EQ(loose->getComponent<BoxCollider>()->attachedRigidbody(), nullptr);

    // The body turns about its centre of mass, which sits in the arm's box.
    rb->setAngularVelocity({0, 1, 0});
    // The body turns by about 0.2 rad. About the root's origin the arm would swing to x = 2 *
    // cos(0.2) = 1.96, well outside the tolerance below.
    step(10);
    EXPECT_NEAR(rb->worldCenterOfMass().x, 2.0f, 1e-3f);
    EXPECT_NEAR(arm->transform().position().x, 2.0f, 1e-3f);

    // Detaching the arm leaves its collider static.
    arm->transform().setParent(nullptr);
    // The attachment is read after a step, which gives the simulation a chance to take in the new
    // hierarchy.
    step();
    EXPECT_EQ(armBox->attachedRigidbody(), nullptr);

    // Growing the object grows the shape.
    SceneObject* ballObj = SceneObject::create("Grow");
    ballObj->addComponent<SphereCollider>()->setRadius(0.5f);
    ballObj->transform().setPosition({0, 0, 10});
    RaycastHit hit;
    // No step has run since the sphere was created and moved, so the query itself has to see its
    // current position.
    ASSERT_TRUE(Physics::raycast(Vec3{-5, 0, 10}, Vec3::right(), hit));
    EXPECT_NEAR(hit.point.x, -0.5f, 1e-3f);
    ballObj->transform().setLocalScale(Vec3::one() * 3);
    step();
    ASSERT_TRUE(Physics::raycast(Vec3{-5, 0, 10}, Vec3::right(), hit));
    EXPECT_NEAR(hit.point.x, -1.5f, 1e-3f);
}

} // namespace physics_test

namespace physics_test {

// The step looks at world scales only when some local scale or the hierarchy changed: each way a
// collider's world scale can change reaches its shape, after steps in which nothing changed.
TEST_F(PhysicsTest, AStaticColliderFollowsEveryChangeOfItsWorldScale) {
    SceneObject* holder = SceneObject::create("Holder");
    SceneObject* big = SceneObject::create("Big");
    big->transform().setLocalScale(Vec3::one() * 4);
    SceneObject* ball = SceneObject::create("Ball", &holder->transform());
    ball->addComponent<SphereCollider>()->setRadius(0.5f);
    ball->transform().setPosition({0, 0, 10});
    struct Change {
        const char* what;
        std::function<void()> apply;
        float radius;
    };
    // Each row builds on the ones before it. The radius is 0.5 times the parent's scale times the
    // ball's own: 0.5 * 2 = 1, then 0.5 * 2 * 1.5 = 1.5, under the new parent 0.5 * 4 * 1.5 = 3,
    // and finally 0.5 * 1 * 1.5 = 0.75.
    const Change changes[] = {
        {"the parent's scale", [&] { holder->transform().setLocalScale(Vec3::one() * 2); }, 1},
        {"its own scale", [&] { ball->transform().setLocalScale(Vec3::one() * 1.5f); }, 1.5f},
        {"a new parent, local pose kept", [&] { ball->transform().setParent(&big->transform(), false); }, 3},
        {"the new parent's scale", [&] { big->transform().setLocalScale(Vec3::one()); }, 0.75f},
    };
    for (const Change& c : changes) {
        // Quiet steps first, so that a change is noticed even after the simulation has settled
        // into skipping the scales.
        step(3);
        c.apply();
        step();
        RaycastHit hit;
        // Read again for each change, because a parent's scale also moves the child: local z 10
        // becomes 20 under scale 2 and 40 under scale 4.
        Vec3 centre = ball->transform().position();
        ASSERT_TRUE(Physics::raycast(centre - Vec3{20, 0, 0}, Vec3::right(), hit)) << c.what;
        EXPECT_NEAR(hit.point.x, centre.x - c.radius, 1e-3f) << c.what;
    }
}

} // namespace physics_test
