// The world state hash: each part follows its own side of the state and nothing else, and reading
// it changes nothing; visual-only objects stay out of it.
#include "../physics/physics_fixture.h"
#include "engine/loop/world_state_hash.h"

namespace physics_test {

// Changes one thing at a time and checks which of the three hash parts differ afterwards. The
// expected flags say both what must change and what must not.
TEST_F(PhysicsTest, WorldStateHashPartsFollowTheirOwnStateOnly) {
    floor();
    Rigidbody* ball = dynamicSphere("Ball", {0, 2, 0});
    SceneObject* marker = SceneObject::create("Marker");
    marker->addComponent<Recorder>();
    SceneObject* effect = SceneObject::create("Effect");
    effect->setVisualOnly(true);
    // Spark carries no mark of its own; it stays out of the hash because its parent Effect is
    // visual-only.
    SceneObject* spark = SceneObject::create("Spark", &effect->transform());
    spark->addComponent<Recorder>();
    step(5);
    struct Case {
        const char* change;
        std::function<void()> apply;
        bool random, bodies, poses;
    };
    // The order matters, as all cases act on the same world and their changes add up. Effect must
    // keep its mark until the last case, because the two before it rely on it; taking it off
    // brings the objects below it into the poses. A body's new speed leaves the poses alone
    // because no step runs in between.
    const Case cases[] = {
        {"a draw from the generator", [&] { engine.random.nextU32(); }, true, false, false},
        {"a body moved", [&] { ball->setPosition(ball->position() + Vec3(0, 0, 1e-3f)); }, false, true, true},
        {"a body turned", [&] { ball->setRotation(Quat::euler(0, 1, 0)); }, false, true, true},
        {"a body's speed", [&] { ball->setVelocity({0, 0, 1}); }, false, true, false},
        {"a plain object moved", [&] { marker->transform().setPosition({1, 0, 0}); }, false, false, true},
        {"an object below a visual-only one moved", [&] { spark->transform().setPosition({1, 0, 0}); }, false,
         false, false},
        {"a visual-only object added",
         [&] { SceneObject::create("Label", &effect->transform())->addComponent<Recorder>(); }, false, false, false},
        {"a visual-only mark taken off", [&] { effect->setVisualOnly(false); }, false, false, true},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, so a change is measured against the state the previous case
        // left. The second hash would differ in its random part if hashing itself drew from the
        // generator.
        const WorldStateHash before = hashWorldState(engine);
        const WorldStateHash again = hashWorldState(engine);
        EXPECT_TRUE(before.random == again.random && before.bodies == again.bodies && before.poses == again.poses)
            << "hashing twice: " << c.change;
        c.apply();
        const WorldStateHash after = hashWorldState(engine);
        // Compares "did it change" with the expected flag, so a part that moves without cause
        // fails just like one that misses its change.
        EXPECT_EQ(after.random != before.random, c.random) << c.change;
        EXPECT_EQ(after.bodies != before.bodies, c.bodies) << c.change;
        EXPECT_EQ(after.poses != before.poses, c.poses) << c.change;
    }
}

} // namespace physics_test
