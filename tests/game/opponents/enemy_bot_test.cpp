// Enemies (wander, side-steps, the size gate) and bots (ring runs, wall bumps, throwable bodies).
#include "../characters/fight_fixture.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "game/core/scene_object_helper.h"
#include "game/opponents/bot.h"
#include "game/opponents/enemy.h"
#include <cmath>

using eng::Vec3;
using tb::Bot;
using tb::Character;
using tb::Enemy;
using tb::ThrowObject;

namespace tbtest {

// The templates are written before any test boots the engine. Between them they cover a bot with
// no dead body and both orders of the live and dead avatars, which a search that takes the first
// Animator it finds would get wrong.
struct OpponentTest : FightFixture {
    OpponentTest() {
        // A bot without a dead body, and bots whose dead body is a separate avatar, listed after or
        // before the live one.
        const std::string live =
            R"({"name": "Avatar", "components": [{"type": "Animator", "controller": "Bot", "avatar": "bot"}]})";
        const std::string dead =
            R"({"name": "AvatarDead", "components": [{"type": "Animator", "controller": "Bot", "avatar": "bot"}]})";
        writeBot("PlainBot", live);
        writeBot("DeadBot", live + "," + dead);
        writeBot("DeadFirstBot", dead + "," + live);
    }
    // The avatar text is pasted in after the two fixed children, so it must be one or more JSON
    // objects joined by commas, with no comma at either end.
    void writeBot(const std::string& name, const std::string& avatars) {
        content.write("templates/" + name + ".json", R"({"templates": [
            {"name": ")" + name + R"(", "layer": "Character",
             "components": [
                {"type": "CharacterController", "center": [0, 0.8, 0], "radius": 0.35, "height": 1.6},
                {"type": "Bot"}],
             "children": [
                {"name": "LookAtPos", "position": [0, 1.1, 0]},
                {"name": "HitColliders", "components": [{"type": "CapsuleCollider", "isTrigger": true,
                                                         "center": [0, 0.8, 0], "radius": 0.3, "height": 1.6}]},
                )" + avatars + R"(
             ]}]})");
    }
    // The turn of 180 degrees makes enemies and bots face -z, towards the fighters that the tests
    // place there.
    Enemy* enemy(Vec3 pos) { return spawn("Enemy", pos, 180)->getComponent<Enemy>(); }
    Bot* bot(Vec3 pos, const char* templ = "Bot") { return spawn(templ, pos, 180)->getComponent<Bot>(); }
};

TEST_F(OpponentTest, AnEnemyWandersInsideTheSquareAroundWhereItWasPlaced) {
    boot();
    startLevel();
    Enemy* e = enemy({2, 0, 3});
    // Moved before its first update, as a wave enemy is to the spawn point: home stays its place.
    e->transform().setPosition({0, 0, 7.5f});
    e->walkDistanceRange = 1.5f;
    frames(1);
    float widest = 0;
    for (int i = 0; i < 300; ++i) {
        e->setRandTarget();
        const Vec3 d = e->moveToTargetPos - Vec3(2, 0, 3);
        ASSERT_LE(std::fabs(d.x), 1.5f);
        ASSERT_LE(std::fabs(d.z), 1.5f);
        ASSERT_EQ(d.y, 0.0f);
        widest = std::max({widest, std::fabs(d.x), std::fabs(d.z)});
    }
    EXPECT_GT(widest, 1.3f);

    // No wander during a side-step.
    e->isMovingToCatch = true;
    const Vec3 before = e->moveToTargetPos;
    e->setRandTarget();
    EXPECT_EQ(e->moveToTargetPos, before);
}

// The throws are announced by hand through OnThrow with a as the target, so the crate itself stays
// where it is. This separates the reaction to the announcement from any real hit.
TEST_F(OpponentTest, OnlyTheTargetedEnemySideStepsAndKeepsItsCourse) {
    boot();
    TestFighter* thrower = fighter({0, 0, -4}, 0, true);
    Enemy* a = enemy({-2, 0, 3});
    Enemy* b = enemy({2, 0, 3});
    for (Enemy* e : {a, b}) {
        // Equal ends make the random delay exactly 0.2 s, so the 20 frames waited below, a third
        // of a second, are sure to outlast it.
        e->catchReactTime = {0.2f, 0.2f};
        e->idleTimeRange = {100, 100}; // no wandering meanwhile
    }
    ThrowObject* crate = throwable("Crate", {0, 0.4f, 0});
    frames(2);

    // Before the level starts nobody reacts.
    Character::OnThrow(crate, thrower, a);
    EXPECT_EQ(a->destPosToCatch, Vec3());
    startLevel();

    // At 0.5 units a second the shortest step, 0.55, takes 1.1 s. The 50 frames run below leave
    // only about 0.63 s of walking after the delay, so the step is still under way when the course
    // is compared.
    a->speed = 0.5f; // a slow step, so that a second throw finds it under way
    Character::OnThrow(crate, thrower, a);
    // Taken before the step begins, because the enemy may turn while it moves.
    const Vec3 aSide = a->transform().right();
    const Vec3 bDest = b->destPosToCatch;
    EXPECT_NE(bDest, Vec3()); // computed by every enemy...
    frames(20);
    EXPECT_FALSE(b->isMovingToCatch); // ...but only the target moves
    EXPECT_FALSE(b->isMovingToTarget);
    ASSERT_TRUE(a->isMovingToCatch);
    // Measured from where the enemy was spawned, because by now it has already covered part of the
    // way.
    const Vec3 step = a->moveToTargetPos - Vec3(-2, 0, 3);
    EXPECT_NEAR(step.y, 0, 1e-4f);
    EXPECT_GE(step.length(), 0.55f - 0.02f);
    EXPECT_LE(step.length(), 0.75f + 0.02f);
    // The absolute value accepts a step to either side; 1 means that the step has no forward or
    // backward part.
    EXPECT_NEAR(std::fabs(Vec3::dot(step.normalized(), aSide)), 1.0f, 1e-3f); // sideways

    // A second throw while stepping aside does not change the course.
    const Vec3 course = a->moveToTargetPos;
    Character::OnThrow(crate, thrower, a);
    // Half a second is longer than the 0.2 s reaction, so a course changed by the second throw
    // would show by now.
    frames(30);
    EXPECT_TRUE(a->isMovingToCatch);
    EXPECT_EQ(a->moveToTargetPos, course);

    ASSERT_TRUE(runUntil([&] { return !a->isMovingToCatch; }, 3));
    EXPECT_NEAR(a->transform().position().x, course.x, 1e-3f);
    EXPECT_NEAR(a->transform().position().z, course.z, 1e-3f);
}

// The hero's revival clears what enemies hold, not what they let go of when they died.
TEST_F(OpponentTest, TheHerosReviveTakesWhatEnemiesHoldButNotWhatADeadOneDropped) {
    boot();
    startLevel();
    TestFighter* hero = fighter({0, 0, -4}, 0, true);
    Enemy* dead = enemy({-2, 0, 3});
    Enemy* holder = enemy({2, 0, 3});
    ThrowObject* dropped = throwable("Crate", {-2, 1, 3});
    ThrowObject* held = throwable("Crate", {2, 1, 3});
    frames(2);
    dead->putThrowObjectInClosestHand(dropped, dropped->body.get(), true);
    holder->putThrowObjectInClosestHand(held, held->body.get(), true);
    eng::Ref<ThrowObject> droppedRef(dropped), heldRef(held);

    dead->kill();
    EXPECT_FALSE(dead->throwObject);
    EXPECT_FALSE(dead->lThrowObject || dead->rThrowObject);
    frames(30); // it falls free
    hero->kill();
    hero->revive();
    frames(1);
    EXPECT_TRUE(droppedRef) << "a free object stays in the arena";
    EXPECT_FALSE(heldRef) << "a held one goes with the revive";
    EXPECT_FALSE(holder->throwObject);
}

// An object is refused only when the enemy's size is above zero and the object asks for a bigger
// one: 2 against 3 is refused, 2 against 2 is taken. A size of 0 or -1 switches the gate off, and
// so does an object that asks for -1.
TEST_F(OpponentTest, TheSizeGateKeepsObjectsForBiggerHeroesFromSmallerEnemies) {
    boot();
    startLevel();
    struct Case {
        int enemySize;
        int activateHeroSize;
        bool takes;
    };
    int n = 0;
    for (Case c :
         {Case{2, 3, false}, Case{2, -1, true}, Case{2, 2, true}, Case{0, 3, true}, Case{-1, 5, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "enemySize " << c.enemySize << ", activateHeroSize " << c.activateHeroSize);
        // n spreads the five enemies over x = -4, -2, 0, 2 and 4, so that they do not stand in
        // each other's way.
        Enemy* e = enemy({float(n++) * 2 - 4, 0, 3});
        e->enemySize = c.enemySize;
        ThrowObject* obj = throwable("Ball", e->transform().position() + Vec3(0, 3, 0));
        obj->activateHeroSize = c.activateHeroSize;
        e->putThrowObjectInClosestHand(obj, obj->body.get(), true);
        EXPECT_EQ(e->throwObject.get() == obj, c.takes);
    }
}

TEST_F(OpponentTest, ABotReAimsWhenItBumpsIntoAWallOnly) {
    boot();
    startLevel();
    Bot* b = bot({0, 0, 2});
    TestFighter* other = fighter({3, 0, 2});
    ThrowObject* crate = throwable("Crate", {-3, 0.4f, 2});
    // Has a rigidbody but no ThrowObject, unlike the crate, so it checks that a movable body is
    // enough to be ignored.
    eng::SceneObject* loose = eng::SceneObject::create("Loose");
    loose->addComponent<eng::BoxCollider>();
    loose->addComponent<eng::Rigidbody>();
    frames(2);
    EXPECT_FALSE(b->canBeThrown); // a living bot cannot be grabbed

    auto collider = [](eng::SceneObject* o) { return o->getComponentInChildren<eng::Collider>(); };
    eng::SceneObject* floor = tb::SceneObjectHelper::getChildByName(arena, "Floor");
    eng::SceneObject* wall = tb::SceneObjectHelper::getChildByName(arena, "WallNorth");
    struct Case {
        const char* name;
        eng::Collider* touched;
        eng::Rigidbody* body;
        bool reAims;
    };
    // Wall and floor both come with no rigidbody, so a missing body alone must not count as a
    // wall. The fighter also has none and is touched through its controller.
    for (Case c :
         {Case{"wall", collider(wall), nullptr, true}, Case{"floor", collider(floor), nullptr, false},
          Case{"fighter", other->controller.get(), nullptr, false},
          Case{"throwable", collider(crate->object()), crate->body.get(), false},
          Case{"loose body", collider(loose), loose->getComponent<eng::Rigidbody>(), false}}) {
        SCOPED_TRACE(c.name);
        // Each case starts a new run, so a target changed by the case before cannot affect the
        // comparison.
        b->isIdle = false;
        b->setRandTarget();
        ASSERT_TRUE(b->isMovingToTarget);
        const Vec3 before = b->moveToTargetPos;
        const float runLeft = b->leftMoveToTargetTime;
        // The hit is built by hand and passed straight to the bot. No frame runs between the
        // copies above and the checks below, so the remaining time can be compared exactly and the
        // bot has not moved on by itself.
        eng::ControllerColliderHit hit;
        hit.controller = b->controller.get();
        hit.collider = c.touched;
        hit.rigidbody = c.body;
        hit.moveDirection = {0, 0, 1};
        b->onControllerColliderHit(hit);
        EXPECT_EQ(b->moveToTargetPos != before, c.reAims);
        EXPECT_EQ(b->leftMoveToTargetTime, runLeft); // a new point, the same run
        // Points lie on the ring around the hero (here: no hero, the origin) at 2 to 5.
        const float r = std::hypot(b->moveToTargetPos.x, b->moveToTargetPos.z);
        EXPECT_GE(r, 2 - 1e-4f);
        EXPECT_LE(r, 5 + 1e-4f);
    }
}

TEST_F(OpponentTest, AKilledBotBecomesThrowableAndShowsItsDeadBody) {
    boot();
    startLevel();
    Bot* plain = bot({-2, 0, 2}, "PlainBot");
    Bot* swapping = bot({2, 0, 2}, "DeadBot");
    frames(2);
    eng::Animator* plainAvatar = plain->animator.get();
    // A Ref turns false once its object is destroyed, which is what is checked below; a plain
    // pointer could not show that. The plain bot's avatar survives, so a pointer is enough for it.
    eng::Ref<eng::SceneObject> oldAvatar(swapping->animator->object());
    ASSERT_TRUE(swapping->avatarDead);
    EXPECT_FALSE(swapping->avatarDead->activeSelf());

    for (Bot* b : {plain, swapping})
        b->kill(nullptr);
    // The old avatar's destruction and the swap are checked after a full frame, not straight after
    // kill.
    frames(1);
    for (Bot* b : {plain, swapping}) {
        EXPECT_TRUE(b->isDead);
        EXPECT_TRUE(b->canBeThrown);
    }
    EXPECT_EQ(plain->animator.get(), plainAvatar); // no dead body: keeps its avatar
    EXPECT_FALSE(oldAvatar);                       // destroyed
    EXPECT_TRUE(swapping->avatarDead->activeSelf());
    ASSERT_TRUE(swapping->animator);
    EXPECT_EQ(swapping->animator->object(), swapping->avatarDead.get());
    // The animator is switched to the dead body but left disabled, so no animation plays over the
    // body's pose.
    EXPECT_FALSE(swapping->animator->enabled());
}

// The body a killed bot leaves is a ragdoll that the hero takes by touch, the dead body swapped in
// as much as the live avatar. A swapped-in one once stayed as it was made, kinematic and solid: no
// catch took it, and the hero climbed onto it beside the wall and could not reach what lay there.
TEST_F(OpponentTest, AKilledBotLeavesARagdollThePlayerTakes) {
    for (const char* templ : {"PlainBot", "DeadBot", "Bot"}) {
        SCOPED_TRACE(templ);
        boot();
        startLevel();
        Bot* b = bot({0, 0, 0}, templ);
        frames(2);
        b->kill(nullptr);
        frames(30); // it settles
        ASSERT_FALSE(b->allBodies.empty());
        for (const auto& body : b->allBodies)
            EXPECT_TRUE(body && !body->isKinematic());
        eng::SceneObject* hips = b->getHipsBone();
        ASSERT_TRUE(hips);
        EXPECT_EQ(hips->getComponent<eng::Rigidbody>(), b->allBodies.front().get());

        // A player steps up with the body within its hands' reach.
        const Vec3 at = hips->transform().position();
        TestFighter* player = fighter({at.x, 0, at.z - 0.3f}, 0, true);
        ASSERT_TRUE(runUntil([&] { return b->getComponent<ThrowObject>() != nullptr; }, 1));
        EXPECT_EQ(b->getComponent<ThrowObject>()->lastOwner.get(), player);
        engine.reset();
    }
}

TEST_F(OpponentTest, ABotWhoseDeadBodyComesFirstStillLivesInItsLiveAvatar) {
    boot();
    Bot* b = bot({0, 0, 2}, "DeadFirstBot");
    frames(1);
    ASSERT_TRUE(b->animator);
    EXPECT_EQ(b->animator->object()->name, "Avatar");
    ASSERT_TRUE(b->avatarDead);
    // Climbs from the object through its parents, so parts nested at any depth below the dead body
    // are found as well as the body itself.
    auto inDeadBody = [&](const eng::SceneObject* o) {
        for (const eng::Transform* t = &o->transform(); t; t = t->parent())
            if (t->object() == b->avatarDead.get()) return true;
        return false;
    };
    // An empty list would let the loop below pass without checking anything; the same goes for the
    // renderers.
    ASSERT_FALSE(b->allBodies.empty());
    for (const auto& body : b->allBodies)
        EXPECT_FALSE(inDeadBody(body->object())) << body->object()->name;
    ASSERT_FALSE(b->allSkinedMesheRender.empty());
    for (const auto& r : b->allSkinedMesheRender)
        EXPECT_FALSE(inDeadBody(r->object()));

    // Killed, it swaps to the dead body as a bot does.
    b->kill(nullptr);
    frames(1);
    ASSERT_TRUE(b->animator);
    EXPECT_EQ(b->animator->object(), b->avatarDead.get());
}

TEST_F(OpponentTest, ABotNeverCatchesAThrowAimedAtIt) {
    boot();
    startLevel();
    TestFighter* thrower = fighter({0, 0, -3}, 0, true);
    Bot* b = bot({0, 0, 3});
    ThrowObject* ball = throwable("Ball", {0, 1, -1.5f});
    frames(2);
    thrower->putThrowObjectInClosestHand(ball, ball->body.get(), true);
    ASSERT_TRUE(runUntil([&] { return ball->isInFly(); }, 2));
    // Ends on either outcome, a kill or the end of the flight, so a bot that did catch the ball
    // fails the checks below rather than running out the wait.
    ASSERT_TRUE(runUntil([&] { return b->isDead || !ball->isInFly(); }, 2));
    EXPECT_FALSE(b->throwObject);
    EXPECT_TRUE(b->isDead); // it took the throw instead
}

} // namespace tbtest
