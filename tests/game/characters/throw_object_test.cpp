// Throwables: hand poses, the re-take and self-kill windows, flight, contacts, mass boost, size
// activation, breaking and duel balls.
#include "../characters/fight_fixture.h"
#include "engine/physics/character_controller.h"
#include "game/characters/part_throw_object.h"
#include "game/characters/to_pos.h"
#include <cmath>
#include <limits>

using eng::Vec3;
using tb::ThrowObject;

namespace tbtest {

// Takes throwables through simulated fights and checks the state they end in. A typical test boots
// a level, spawns fighters and an object, lets some frames run so it settles, and then calls
// onHanded before throwAtTheEnemy. After that it reads the owner, layer, constraints, mass and
// speed from the object. The contact rule is checked by passing hand-built collisions to
// onColliderHit, while the duel ball tests let the physics make the contacts. The pose test at the
// start needs no world.
TEST(TOPosTest, APoseIsSetOnlyWhenNoneOfItsSixNumbersIsNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A default pose counts as unset, so it has to start with a NaN somewhere. Zeros would not do,
    // because the first case below treats them as a real pose.
    EXPECT_FALSE(tb::TOPos{}.isSet());
    struct Case {
        Vec3 position, rotation;
        bool set;
    } cases[] = {{{0, 0, 0}, {0, 0, 0}, true},
                 {{1, 2, 3}, {90, 0, -90}, true},
                 {{0, nan, 0}, {0, 0, 0}, false},
                 {{0, 0, 0}, {0, 0, nan}, false}};
    // One NaN in either vector is enough: a NaN in position y spoils a pose with a good rotation,
    // and a NaN in rotation z spoils one with a good position.
    for (const Case& c : cases) {
        tb::TOPos p;
        p.position = c.position;
        p.rotation = c.rotation;
        EXPECT_EQ(p.isSet(), c.set);
    }
}

struct ThrowObjectTest : FightFixture {};

TEST_F(ThrowObjectTest, TheThrowerWaitsToRetakeAndCannotBeHurtByItsOwnThrowForAWhile) {
    boot();
    TestFighter* thrower = fighter({0, 0, -3}, 0, true);
    TestFighter* other = fighter({0, 0, 3});
    ThrowObject* t = throwable("Crate", {0, 0.35f, 0});
    frames(1);
    // Thrower and elapsed time are written directly, so both windows can be probed without a real
    // flight.
    t->lastThrower = thrower;
    struct Case {
        float elapsed;
        // The three times lie on either side of two limits: the re-take opens between 0.5 and 1.01
        // s, the self-kill between 1.01 and 1.51 s. At 1.01 s the thrower may therefore pick the
        // crate up again but still cannot be killed by it.
        bool handed, kills;
    } cases[] = {{0.5f, false, false}, {1.01f, true, false}, {1.51f, true, true}};
    for (const Case& c : cases) {
        t->lastThrowElapsed = c.elapsed;
        EXPECT_EQ(t->canBeHanded(thrower), c.handed) << c.elapsed;
        EXPECT_EQ(t->canKill(thrower), c.kills) << c.elapsed;
        // The waiting applies to the last thrower alone. Another fighter can take the crate, or be
        // killed by it, at each of the three times.
        EXPECT_TRUE(t->canBeHanded(other));
        EXPECT_TRUE(t->canKill(other));
    }
    // This flag outranks the elapsed time: at 1.51 s the other fighter passed canKill in the loop,
    // and now is refused.
    t->kinematicUntillGiantThrowHit = true;
    EXPECT_FALSE(t->canKill(other));
}

TEST_F(ThrowObjectTest, AThrowFliesLevelAtItsReleaseHeightUntilItsTimerEnds) {
    // With this limit the throw is looked at twice: 32 frames in it must still fly, and 67 frames
    // in it must be over.
    boot(R"("maxTimeThrowObjFlying": 1)");
    arena->setActive(false); // open ground: nothing to hit but the floor below
    eng::SceneObject* ground = spawn("FightArena", {0, 0, 0});
    // Keeps the floor and switches off its siblings, so no wall can end the flight before the
    // timer does.
    for (eng::Transform* ch : ground->transform().children())
        if (ch->object()->name != "Floor") ch->object()->setActive(false);
    // The floor is taken by index here, so this depends on the child order of the arena template.
    // It is widened to keep ground under the whole flight.
    ground->transform().child(0)->setLocalScale({200, 0.2f, 200});
    // The target is out of reach on purpose: at about 10 units per second a one-second flight
    // covers 10 of the 50 units, so the timer ends it and not a hit.
    TestFighter* e = fighter({0, 0, 50});
    ThrowObject* t = throwable("Crate", {0, 0.36f, 0});
    frames(30);
    // No owner and no hand are given; the pick-up by itself must move the object to its throw
    // layer.
    t->onHanded(nullptr, t->body.get(), nullptr);
    EXPECT_EQ(t->object()->layer(), t->throwLayer);
    const float height = 1.2f; // as from a hand
    // The height is set after the pick-up and before the throw, because the flight is expected to
    // hold the height of its release.
    t->body->setPosition({0, height, 0});
    t->throwAtTheEnemy(e, std::nullopt, false);
    frames(2);
    EXPECT_NEAR(t->body->velocity().z, 500 * 0.02f, 0.5f); // power 1 x 500 for one 0.02 s step
    frames(30);
    EXPECT_TRUE(t->isInFly());
    EXPECT_TRUE(t->throwed);
    EXPECT_NEAR(t->body->position().y, height, 0.02f);
    EXPECT_EQ(t->object()->layer(), t->throwLayer);
    frames(35);
    EXPECT_FALSE(t->isInFly());
    EXPECT_FALSE(t->throwed);
    // A value of -1 means that no flight is being timed. The end of a flight must also undo what
    // the throw changed: layer, gravity and constraints. If one were left behind, the crate would
    // hang in the air or keep colliding as a thrown object.
    EXPECT_EQ(t->leftTimeToEndFlying, -1);
    EXPECT_EQ(t->object()->layer(), t->defaultLayer);
    EXPECT_TRUE(t->body->useGravity());
    EXPECT_FALSE(any(t->body->constraints()));
}

// The hit handling rule, contact by contact, on one flying object.
TEST_F(ThrowObjectTest, ContactsWithFloorFightersCapsulesAndTheThrowerFollowTheHitRule) {
    boot();
    TestFighter* thrower = fighter({0, 0, -4}, 0, true);
    TestFighter* victim = fighter({3, 0, 4}, 180);
    frames(1);
    // Floor and wall are picked by child index, so the table below holds as long as the arena
    // template keeps that order.
    eng::Collider* floor = arena->transform().child(0)->object()->getComponent<eng::Collider>();
    eng::Collider* wall = arena->transform().child(1)->object()->getComponent<eng::Collider>();
    // A fighter has two sorts of collider, the controller's capsule and those on its bones. The
    // same victim must give different results depending on which of them reports the contact.
    eng::Collider* victimCapsule = victim->controller.get();
    eng::Collider* victimBone = victim->allBodies.front()->object()->getComponent<eng::Collider>();

    struct Case {
        const char* name;
        const char* templ;
        eng::Collider* other;
        bool throwerSwinging;
        // Owner and flight are separate outcomes. A breakable or a duel ball loses its owner on a
        // counted contact though isInFly stays true, while a plain crate loses both together.
        bool ownerKept, stillFlying, broken;
    } cases[] = {
        {"floor keeps a crate flying", "Crate", floor, false, true, true, false},
        {"a capsule is ignored", "Crate", victimCapsule, false, true, true, false},
        {"nothing counts while the thrower swings", "Crate", wall, true, true, true, false},
        {"a wall ends the flight", "Crate", wall, false, false, false, false},
        {"a fighter ends the flight", "Crate", victimBone, false, false, false, false},
        {"a breakable breaks on the floor", "BreakableCrate", floor, false, false, true, true},
        {"a breakable survives a fighter", "BreakableCrate", victimBone, false, false, true, false},
        {"a duel ball never lands", "DuelBall", wall, false, false, true, false},
    };
    for (const Case& c : cases) {
        // A contact changes the object, so each case gets a new one. The Ref lets the clean-up ask
        // whether it still exists before touching it.
        eng::Ref<ThrowObject> t = throwable(c.templ, {0, 1, 0});
        frames(1);
        t->onHanded(thrower, t->body.get(), nullptr);
        t->throwAtTheEnemy(victim, std::nullopt, false);
        // Set after the throw and cleared after the contact, so the flag covers this one contact
        // and does not leak into the next case.
        thrower->isThrowing = c.throwerSwinging;
        eng::Collision hit;
        hit.collider = c.other;
        hit.rigidbody = c.other->attachedRigidbody();
        // The handler is called directly, so the outcome depends on the rule alone and not on
        // where the physics would have carried the object.
        t->onColliderHit(hit);
        thrower->isThrowing = false;
        EXPECT_EQ(t->owner.get() == thrower, c.ownerKept) << c.name;
        EXPECT_EQ(t->isInFly(), c.stillFlying) << c.name;
        EXPECT_EQ(t->object()->isDestroying(), c.broken) << c.name;
        // A broken crate is already being destroyed and must not be destroyed again. The frame
        // that follows lets the removal finish before the next object spawns in the same place.
        if (t && !t->object()->isDestroying()) eng::destroy(t->object());
        frames(1);
    }

    // The thrower's own body and a thrown fighter's own ragdoll do not end a flight.
    ThrowObject* t = throwable("Crate", {0, 1, 0});
    frames(1);
    t->onHanded(thrower, t->body.get(), nullptr);
    t->throwAtTheEnemy(victim, std::nullopt, false);
    eng::Collision own;
    // The rigidbody is left unset here, so the thrower has to be recognised from the collider.
    own.collider = thrower->allBodies.front()->object()->getComponent<eng::Collider>();
    t->onColliderHit(own);
    EXPECT_EQ(t->owner.get(), thrower);
    EXPECT_TRUE(t->isInFly());

    TestFighter* ragdoll = fighter({-3, 0, 0});
    frames(1);
    ragdoll->kill();
    // The fighter is killed before the component is added. Adding it is enough to link it to the
    // character on the same object, with no frame in between.
    auto* thrown = ragdoll->object()->addComponent<ThrowObject>();
    EXPECT_EQ(thrown->thisCharacter.get(), ragdoll);
    thrown->onHanded(thrower, ragdoll->allBodies.front().get(), nullptr);
    thrown->throwAtTheEnemy(victim, std::nullopt, false);
    eng::Collision limb;
    // Held by its first body and struck by its last, so the contact is between parts of one thrown
    // ragdoll.
    limb.collider = ragdoll->allBodies.back()->object()->getComponent<eng::Collider>();
    thrown->onColliderHit(limb);
    EXPECT_EQ(thrown->owner.get(), thrower);
    EXPECT_TRUE(thrown->isInFly());
}

TEST_F(ThrowObjectTest, ABreakableFallsApartIntoFreePiecesCarryingItsSpeed) {
    boot();
    TestFighter* e = fighter({0, 0, 5}, 180);
    ThrowObject* whole = throwable("BreakableCrate", {0, 1.5f, 0});
    frames(2);
    EXPECT_EQ(whole->bodies.size(), 1u); // the pieces gave their bodies up
    // The speed to be inherited. The pieces are later asked for more than 3, half of it, which
    // leaves room for what the break and a frame of physics change.
    whole->body->setVelocity({0, 0, 6});
    frames(1);
    // Collected before the break, because breaking takes the pieces out of this hierarchy and a
    // later search would miss them.
    std::vector<tb::PartThrowObject*> parts = whole->object()->getComponentsInChildren<tb::PartThrowObject>();
    ASSERT_EQ(parts.size(), 4u);
    whole->breakByParts();
    frames(1);
    for (tb::PartThrowObject* p : parts) {
        EXPECT_TRUE(p->isActive);
        EXPECT_TRUE(p->throwedOnce);
        // The pieces must be roots by now; one still parented to the whole would be destroyed
        // along with it.
        EXPECT_EQ(p->transform().parent(), nullptr);
        ASSERT_TRUE(p->body);
        EXPECT_GT(p->body->velocity().z, 3);
    }
    // The broken whole has to leave the shared list, or code walking that list would still meet
    // it.
    for (const auto& t : ThrowObject::AllThrowObjects())
        EXPECT_NE(t.get(), whole);
    (void)e;
}

TEST_F(ThrowObjectTest, OnlyThePlayersThrowsBoostTheMassAndCatchingRestoresIt) {
    boot(R"("throwObjMassMulOnThrow": 3, "throwObjMassRestoreTime": 0.5)");
    TestFighter* player = fighter({0, 0, -4}, 0, true);
    TestFighter* e = fighter({0, 0, 4}, 180);
    ThrowObject* t = throwable("Crate", {0, 1, 0});
    frames(1);
    const float m = t->body->mass();

    // The opponent throws first, while the crate has its plain mass, so a wrongly applied boost
    // would show against m.
    t->onHanded(e, t->body.get(), nullptr);
    t->throwAtTheEnemy(player, std::nullopt, false);
    EXPECT_FLOAT_EQ(t->body->mass(), m);

    t->onHanded(player, t->body.get(), nullptr);
    t->throwAtTheEnemy(e, std::nullopt, false);
    EXPECT_FLOAT_EQ(t->body->mass(), 3 * m);
    frames(5); // in flight the boost holds
    EXPECT_FLOAT_EQ(t->body->mass(), 3 * m);
    // A catch puts the mass back within the call, with no frame in between, unlike the gradual
    // return after a landing.
    t->onHanded(e, t->body.get(), nullptr); // caught
    EXPECT_FLOAT_EQ(t->body->mass(), m);

    // After landing the boost relaxes back over the restore time.
    t->onHanded(player, t->body.get(), nullptr);
    t->throwAtTheEnemy(e, std::nullopt, false);
    // Takes the place of a landing and starts the return to the plain mass. After 15 frames the
    // mass must lie between m and 3m; after 35 the 0.5 s are over and it must equal m, not just
    // come near it.
    t->removeLevitationConstraints();
    frames(15);
    EXPECT_GT(t->body->mass(), m);
    EXPECT_LT(t->body->mass(), 3 * m);
    frames(20);
    EXPECT_FLOAT_EQ(t->body->mass(), m);
    EXPECT_FALSE(t->isThrowMassMultiplied);
}

TEST_F(ThrowObjectTest, SizeActivationWaitsForTheHeroToOutgrowTheThreshold) {
    boot();
    TestFighter* hero = fighter({0, 0, -4}, 0, true);
    int size = 1;
    tb::CharacterLinks::get().hero = hero;
    // The size is captured by reference, so assigning to it later makes the hero grow.
    tb::CharacterLinks::get().heroSize = [&size](const tb::Character&) { return size; };
    eng::SceneObject* o = spawn("Crate", {0, 0.4f, 0});
    auto* t = o->getComponent<ThrowObject>();
    EXPECT_TRUE(t->heroGrowActivated); // created active; the threshold applies from its creation hook
    eng::destroy(o);
    frames(1);

    const eng::SceneObject* templ = engine->content.findTemplate("Crate");
    // Cloned detached so the threshold can be set before the object enters the world. Attaching
    // runs the creation hook that reads it, and a value set after a normal spawn would come too
    // late for that.
    eng::SceneObject* copy = eng::cloneDetached(templ);
    auto* gated = copy->getComponent<ThrowObject>();
    gated->activateHeroSize = 2;
    gated->inactiveBySizePushCoef = 0; // fixed in place until usable
    engine->world.attach(copy);
    EXPECT_FALSE(gated->heroGrowActivated);
    EXPECT_TRUE(gated->body->isKinematic());
    EXPECT_FLOAT_EQ(gated->getPushCoef(), 0);
    // The comparison is strict: with a threshold of 2, two frames at size 2 unlock nothing, and
    // size 3 does so within one frame.
    size = 2;
    frames(2);
    EXPECT_FALSE(gated->heroGrowActivated);
    size = 3;
    frames(1);
    EXPECT_TRUE(gated->heroGrowActivated);
    EXPECT_FALSE(gated->body->isKinematic());
    EXPECT_FLOAT_EQ(gated->getPushCoef(), gated->activeBySizePushCoef);
}

TEST_F(ThrowObjectTest, AnUnsetHandPoseMakesTheObjectFollowTheHandAboveItsPickUpHeight) {
    boot();
    TestFighter* f = fighter({0, 0, 0});
    ThrowObject* t = throwable("Crate", {0.5f, 0.35f, 0.6f});
    frames(20);
    // The position is valid and one rotation number is NaN, which is enough to make the whole pose
    // unset.
    t->leftHandPos.position = {0, 0, 0};
    t->leftHandPos.rotation = {0, std::numeric_limits<float>::quiet_NaN(), 0};
    const float pickUpY = t->body->position().y;
    f->putThrowObjectInLeftHand(t, t->body.get(), false);
    // With no usable pose the object stays unparented and remembers the hand instead. It takes x
    // and z from the hand, while y stays at followY, so the hand's own height has no effect.
    EXPECT_EQ(t->transform().parent(), nullptr);
    EXPECT_EQ(t->followTransform.get(), f->leftHandTrasform.get());
    EXPECT_NEAR(t->followY, pickUpY + 0.5f, 1e-4);
    frames(5);
    const Vec3 hand = f->leftHandTrasform->transform().position();
    EXPECT_NEAR(t->body->position().x, hand.x, 0.05f);
    EXPECT_NEAR(t->body->position().z, hand.z, 0.05f);
    EXPECT_NEAR(t->body->position().y, pickUpY + 0.5f, 0.01f);

    // A set pose parents the object to the hand bone instead.
    ThrowObject* barrel = throwable("Barrel", {-0.5f, 0.5f, 0.6f});
    frames(1);
    f->putThrowObjectInRightHand(barrel, barrel->body.get(), true);
    EXPECT_EQ(barrel->transform().parent(), &f->rightHandTrasform->transform());
    // Following must be off once the barrel has a parent, or two mechanisms would compete to place
    // it.
    EXPECT_FALSE(barrel->followTransform);
}

TEST_F(ThrowObjectTest, ADuelBallKeepsItsSpeedOffTheWalls) {
    boot();
    TestFighter* thrower = fighter({0, 0, -6}, 0, true);
    ThrowObject* ball = throwable("DuelBall", {0, 0.3f, 0});
    frames(10);
    ball->onHanded(thrower, ball->body.get(), nullptr);
    // No enemy is given, so the throw goes by the vector. It has both x and z parts, which brings
    // the ball to the wall at a slant.
    ball->throwAtTheEnemy(nullptr, Vec3(4, 0, 6), false); // at the north wall, at an angle
    frames(5);
    // The reference speed is read once the push of the throw has acted. The assertion after it
    // stops a ball that hardly moves from passing the comparisons in the loop.
    const float s = ball->body->velocity().length();
    ASSERT_GT(s, 5);
    const float vz = ball->body->velocity().z;
    bool bounced = false;
    for (int i = 0; i < 180; ++i) {
        frames(1);
        const Vec3 v = ball->body->velocity();
        // A change of sign in z against the starting velocity marks a bounce. Without this flag a
        // ball that met no wall would pass too.
        if (v.z * vz < 0) bounced = true;
        EXPECT_GE(v.length(), s * 0.99f) << "frame " << i;
    }
    EXPECT_TRUE(bounced);
}

// Catch after catch and flight after flight, a duel ball stays where fighters can take it: carried
// at one height above its plane, and back in its plane (never falling) when a flight runs out.
TEST_F(ThrowObjectTest, ADuelBallStaysInItsPlaneOverCatchesAndTimedOutFlights) {
    boot(R"("maxTimeThrowObjFlying": 0.5)");
    const float restY = 0.3f;
    ThrowObject* ball = throwable("DuelBall", {0, restY, 0});
    eng::SceneObject* hand = eng::SceneObject::create("Hand");
    // The hand is higher than the 0.8 at which the ball should be carried, so a ball that copied
    // the hand's height would be noticed.
    hand->transform().setPosition({0, 1, -3});
    eng::Ref<ThrowObject> alive(ball);
    frames(10);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ball->onHanded(nullptr, ball->body.get(), hand);
        // The height must not add up over the rounds. If it were measured from where the last
        // flight left the ball, it would climb from 0.8 to 1.3 and then 1.8; it has to be 0.8 each
        // time.
        EXPECT_NEAR(ball->followY, restY + 0.5f, 1e-4);
        frames(3);
        ball->throwAtTheEnemy(nullptr, Vec3(3, 0, 6), false);
        frames(40); // past the flight's time limit
        ASSERT_TRUE(alive);
        // A crate loses its constraints when its flight times out, but the ball keeps y frozen and
        // so rests in the air at 0.8 instead of dropping to the floor.
        EXPECT_TRUE(any(ball->body->constraints() & eng::RigidbodyConstraints::FreezePositionY));
        EXPECT_NEAR(ball->body->position().y, restY + 0.5f, 0.05f);
    }
}

// Its plane is no flight: a duel ball whose flight ran out has landed (no threat, no flying hit),
// and a player's mass boost relaxes as after any landing.
TEST_F(ThrowObjectTest, ADuelBallLandsWhenItsFlightRunsOut) {
    boot(R"("maxTimeThrowObjFlying": 0.5, "throwObjMassMulOnThrow": 3, "throwObjMassRestoreTime": 0.5)");
    TestFighter* player = fighter({0, 0, -4}, 0, true);
    TestFighter* e = fighter({-4, 0, 4}, 180);
    // A catch would restore the mass at once and hide the gradual return tested here.
    e->canCatchThrownObjects = false;
    ThrowObject* ball = throwable("DuelBall", {0, 0.3f, 0});
    frames(10);
    const float m = ball->body->mass();
    EXPECT_FALSE(ball->isInFly()) << "at rest before any throw";

    ball->onHanded(player, ball->body.get(), nullptr);
    ball->throwAtTheEnemy(nullptr, Vec3(4, 0, 6), false); // off the walls, away from the opponent
    EXPECT_TRUE(ball->isInFly());
    EXPECT_FLOAT_EQ(ball->body->mass(), 3 * m);
    frames(35); // past the flight's time limit
    EXPECT_FALSE(ball->isInFly());
    // These frames outlast the 0.5 s restore, which has to begin when the flight runs out, since
    // the ball stays in its plane and does not come down.
    frames(35);
    EXPECT_FLOAT_EQ(ball->body->mass(), m);
    EXPECT_FALSE(ball->isThrowMassMultiplied);
}

TEST_F(ThrowObjectTest, TheLevelMakesThrowablesOfItsLooseObjectsAndADuelBallMeansDuelMode) {
    // There is no ThrowObject in this list, so the box must receive one from the level. The ball
    // brings its own, with the wall reflection that makes this a duel.
    const std::string body =
        R"("components": [{"type": "MeshRenderer", "mesh": "Cube"}, {"type": "BoxCollider"},
                                                {"type": "Rigidbody"}])";
    boot("", R"({"name": "ThrowableObjects", "children": [
                    {"name": "Box", "position": [0, 0.5, 0], )" +
                 body + R"(},
                    {"name": "Ball", "position": [2, 0.5, 0], "components": [{"type": "SphereCollider"},
                        {"type": "Rigidbody"}, {"type": "ThrowObject", "reflectFromWalls": true}]}]})");
    eng::SceneObject* box = nullptr;
    for (ThrowObject* t : engine->world.findObjectsOfType<ThrowObject>())
        if (t->object()->name == "Box") box = t->object();
    ASSERT_NE(box, nullptr); // the plain box became a throwable
    // One entry for each loose object: the ball already had its component and must not be given a
    // second.
    EXPECT_EQ(ThrowObject::AllThrowObjects().size(), 2u);
    EXPECT_TRUE(tb::GameController::run().isDuelMode);
}

TEST_F(ThrowObjectTest, ALevelWithoutDuelBallsIsNoDuel) {
    boot("",
         R"({"name": "ThrowableObjects", "children": [{"name": "Box", "components": [{"type": "BoxCollider"},
                 {"type": "Rigidbody"}]}]})");
    EXPECT_FALSE(tb::GameController::run().isDuelMode);
    EXPECT_EQ(ThrowObject::AllThrowObjects().size(), 1u);
}

} // namespace tbtest
