/*
 * Places trigger zones, floors and bodies in a scene, steps the simulation and compares the
 * messages that came out with the ones expected. Recorder components on the objects turn each
 * message into a string such as "tenter:Ball", so a test can check the order and number of
 * messages as well as their presence. Body positions after the steps show whether a pair really
 * blocked or let through. One step is 0.02 s, which fixes the step counts used here.
 */
#include "physics_fixture.h"

namespace physics_test {

TEST_F(PhysicsTest, TriggerEnterAndExitOnceEachForBodyPassingThrough) {
    SceneObject* gate = staticBox("Gate", {0, 0, 0}, {1, 4, 4}, 0, true);
    auto* gateLog = gate->addComponent<Recorder>();
    Rigidbody* ball = dynamicSphere("Ball", {-4, 0, 0}, 0.3f);
    ball->setUseGravity(false);
    auto* ballLog = ball->object()->addComponent<Recorder>();
    ball->setVelocity({4, 0, 0});
    // The gate spans x -0.5 to 0.5 and the ball's radius is 0.3, so they touch from x = -0.8 to
    // 0.8: at 4 m/s roughly steps 40 to 60 of the 100.
    step(100); // 8 m: in, through, out
    EXPECT_GT(ball->transform().position().x, 3.0f) << "a trigger never blocks";
    // Comparing the whole log also catches a repeated enter or a stray collision message, which a
    // count of one kind would miss.
    EXPECT_EQ(gateLog->log, (std::vector<std::string>{"tenter:Ball", "texit:Ball"}));
    EXPECT_EQ(ballLog->log, (std::vector<std::string>{"tenter:Gate", "texit:Gate"}));
}

// One step's messages come in the order of the pairs' colliders (by when each joined the
// simulation), exits and entries interleaved, whatever order the simulation found them in.
TEST_F(PhysicsTest, AStepsMessagesComeInTheOrderOfTheirPairs) {
    // Four zones at the corners of a square; the ball spans two sides of it at a time.
    staticBox("A", {0, 0, 0}, {1, 1, 1}, 0, true);
    staticBox("B", {3, 0, 0}, {1, 1, 1}, 0, true);
    staticBox("C", {0, 0, 3}, {1, 1, 1}, 0, true);
    staticBox("D", {3, 0, 3}, {1, 1, 1}, 0, true);
    // With half extents of 1.1 the box covers z 0.4 to 2.6 and overlaps A (up to 0.5) and C (from
    // 2.5) by 0.1 each. In x it ends at 1.1, short of B and D at 2.5.
    Rigidbody* ball = dynamicBox("Ball", {0, 0, 1.5f}, {2.2f, 0.5f, 2.2f});
    ball->setUseGravity(false);
    auto* log = ball->object()->addComponent<Recorder>();
    struct Move {
        Vec3 to;
        std::vector<std::string> messages;
    };
    // Each move starts from where the last one ended, so the rows can't be reordered. At x 1.5, z
    // 1.5 the ball touches all four zones; coming from B and D it enters A and C.
    const Move moves[] = {
        {{3, 0, 1.5f}, {"texit:A", "tenter:B", "texit:C", "tenter:D"}},
        {{1.5f, 0, 1.5f}, {"tenter:A", "tenter:C"}},
        {{1.5f, 0, 0}, {"texit:C", "texit:D"}},
        {{0, 0, 1.5f}, {"texit:B", "tenter:C"}},
    };
    // The first step reports the zones the ball was created in, before any move.
    step();
    EXPECT_EQ(log->log, (std::vector<std::string>{"tenter:A", "tenter:C"}));
    for (const Move& m : moves) {
        log->log.clear();
        ball->setPosition(m.to);
        step();
        EXPECT_EQ(log->log, m.messages) << "after the move to x " << m.to.x << ", z " << m.to.z;
    }
}

TEST_F(PhysicsTest, StaticTriggersIgnoreStaticColliders) {
    SceneObject* zone = staticBox("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
    auto* log = zone->addComponent<Recorder>();
    staticBox("Rock", {0, 0, 0}, {1, 1, 1});
    step(5);
    EXPECT_TRUE(log->log.empty());
}

TEST_F(PhysicsTest, ContactBeginsOncePerColliderPairAndReachesBodyAndColliderObjects) {
    SceneObject* ground = floor();
    auto* groundLog = ground->addComponent<Recorder>();
    // A body of two child boxes lands flat: two pairs with the floor.
    SceneObject* cart = SceneObject::create("Cart");
    cart->transform().setPosition({0, 2, 0});
    auto* cartLog = cart->addComponent<Recorder>();
    Recorder* wheelLogs[2];
    const char* names[] = {"WheelL", "WheelR"};
    for (int i = 0; i < 2; ++i) {
        SceneObject* w = SceneObject::create(names[i], &cart->transform());
        w->transform().setLocalPosition({i ? 1.0f : -1.0f, 0, 0});
        w->addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
        wheelLogs[i] = w->addComponent<Recorder>();
    }
    // The body is added after both child boxes exist, so it has to pick up colliders already below
    // it.
    cart->addComponent<Rigidbody>();
    // The boxes' undersides fall 1.75 m in about 0.6 s, or 30 steps; the remaining steps let the
    // cart rest, where a flickering contact would show up as extra messages.
    step(150);
    EXPECT_EQ(groundLog->count("enter:WheelL"), 1);
    EXPECT_EQ(groundLog->count("enter:WheelR"), 1);
    EXPECT_EQ(cartLog->count("enter:Floor"), 2);
    EXPECT_EQ(wheelLogs[0]->log, std::vector<std::string>{"enter:Floor"});
    EXPECT_EQ(wheelLogs[1]->log, std::vector<std::string>{"enter:Floor"});
    EXPECT_EQ(groundLog->count("exit:WheelL") + groundLog->count("exit:WheelR"), 0)
        << "resting contact holds";

    // The message carries the other side, the pre-impact speed and contact points facing this side.
    ASSERT_FALSE(wheelLogs[0]->collisions.empty());
    const Collision& c = wheelLogs[0]->collisions[0];
    EXPECT_EQ(c.rigidbody, nullptr);
    // A fall of 1.75 m ends at nearly 5.9 m/s. The sign is positive because, seen from the wheel,
    // the floor comes up; a speed read after the impact would be near zero and fail.
    EXPECT_GT(c.relativeVelocity.y, 3.0f);
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_GT(c.contacts[0].normal.y, 0.9f);
    EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
    const Collision& g = groundLog->collisions[0];
    EXPECT_EQ(g.rigidbody, cart->getComponent<Rigidbody>());
    EXPECT_LT(g.contacts[0].normal.y, -0.9f);
}

TEST_F(PhysicsTest, LayerMatrixFromContentAndIgnoreLayerCollisionAtRunTime) {
    Layers layers;
    std::vector<std::string> errors;
    ASSERT_TRUE(layers.parse(R"({"layers": {"8": "Ghost", "9": "Ground", "10": "Prop"},
                               "ignoreCollisions": [["Ghost", "Ground"]]})",
                             "layers.json", errors));
    engine.physics.setLayerMatrix(layers);
    // The file names the layers, while the queries take their numbers: Ghost is 8 and Ground is 9.
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(8, 9));
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(10, 9));

    staticBox("Ground", {0, -0.5f, 0}, {20, 1, 20}, 9);
    Rigidbody* ghost = dynamicSphere("Ghost", {0, 1, 0}, 0.5f, 1, 8);
    Rigidbody* prop = dynamicSphere("Prop", {3, 1, 0}, 0.5f, 1, 10);
    step(60);
    EXPECT_LT(ghost->transform().position().y, -2.0f);
    EXPECT_NEAR(prop->transform().position().y, 0.5f, 0.05f);

    // Switching the pair off drops the resting prop through at the next steps...
    Physics::ignoreLayerCollision(10, 9);
    // 30 steps are 0.6 s, enough for a fall of well over 1 m, so the prop's centre drops from 0.5
    // to below the floor's surface.
    step(30);
    EXPECT_LT(prop->transform().position().y, 0.0f);
    // ... and so does a layer change of a resting object.
    Physics::ignoreLayerCollision(10, 9, false);
    // The earlier prop is already below the floor, so a new body is needed to show that the
    // restored pair holds again.
    Rigidbody* other = dynamicSphere("Other", {-3, 1, 0}, 0.5f, 1, 10);
    step(60);
    EXPECT_NEAR(other->transform().position().y, 0.5f, 0.05f);
    // Layer 8 still ignores layer 9 from the parsed matrix, so no further switch is needed for the
    // fall.
    other->object()->setLayer(8);
    step(30);
    EXPECT_LT(other->transform().position().y, 0.0f);
}

// Destroys another object's recorder target when it hears of a trigger.
struct Destroyer : Component {
    Ref<SceneObject> victim;
    bool immediate = false;
    void onTriggerEnter(Collider&) override {
        // The victim may be gone already, in which case the reference yields null and nothing is
        // destroyed.
        if (SceneObject* v = victim.get()) immediate ? destroyImmediate(v) : destroy(v);
    }
};

TEST_F(PhysicsTest, NoMessageReachesAComponentDestroyedMeanwhile) {
    for (bool immediate : {false, true}) {
        SceneObject* zone = staticBox("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
        auto* d = zone->addComponent<Destroyer>();
        d->immediate = immediate;
        Rigidbody* ball = dynamicSphere("Ball", {0, 0, 0}, 0.3f);
        ball->setUseGravity(false);
        auto* ballLog = ball->object()->addComponent<Recorder>();
        d->victim = ball->object();
        // The recorder may die during the step, so it is watched through a reference that turns
        // false instead of through the raw pointer.
        Ref<Recorder> logRef(ballLog);
        step();
        // After an immediate destroy the recorder is gone here; after a queued one it may still
        // exist, and then its log must be empty. That requires the zone's side of the pair to be
        // told first.
        if (logRef) {
            EXPECT_TRUE(logRef->log.empty()) << "queued for destruction: no message";
        }
        step();
        EXPECT_FALSE(logRef);
        // Removes the zone so that the second round's ball meets just its own.
        destroyImmediate(zone);
    }
}

TEST_F(PhysicsTest, DisabledColliderLeavesItsPairsWithoutMessagesAndComesBack) {
    SceneObject* zone = staticBox("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
    auto* log = zone->addComponent<Recorder>();
    Rigidbody* ball = dynamicSphere("Ball", {0, 0, 0}, 0.3f);
    ball->setUseGravity(false);
    step(2);
    EXPECT_EQ(log->log, std::vector<std::string>{"tenter:Ball"});
    ball->getComponent<SphereCollider>()->setEnabled(false);
    step(2);
    // Still the one enter from before: disabling produced no exit.
    EXPECT_EQ(log->log.size(), 1u);
    ball->getComponent<SphereCollider>()->setEnabled(true);
    step(2);
    // The second enter follows the first with no exit between them, so a listener that counts
    // enters against exits would drift here.
    EXPECT_EQ(log->log, (std::vector<std::string>{"tenter:Ball", "tenter:Ball"}));
}

} // namespace physics_test
