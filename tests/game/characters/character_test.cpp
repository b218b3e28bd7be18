// Fighter core, throwing and catching, rolls and hits, in a small arena driven frame by frame.
#include "engine/physics/character_controller.h"
#include "fight_fixture.h"
#include "game/characters/character_kill_options.h"
#include "game/characters/inactive_throw_object.h"
#include <cmath>

using eng::Vec3;
using tb::Character;
using tb::ThrowObject;

namespace tbtest {

struct CharacterTest : FightFixture {};

TEST_F(CharacterTest, TargetIsTheNearestLivingOpponentAndTheFirstRegisteredWinsTies) {
    boot();
    TestFighter* player = fighter({0, 0, 0}, 0, true);
    TestFighter* a = fighter({3, 0, 0});
    TestFighter* b = fighter({-3, 0, 0}); // as near as a, registered later
    TestFighter* far = fighter({0, 0, 5});
    frames(1);
    EXPECT_EQ(player->enemy.get(), a);
    // Non-player fighters only ever target the player.
    EXPECT_EQ(b->enemy.get(), player);
    EXPECT_EQ(far->enemy.get(), player);

    a->kill();
    frames(1);
    EXPECT_EQ(player->enemy.get(), b);
    // Height does not count: only the horizontal distance.
    b->transform().setPosition({-3, 10, 0});
    EXPECT_EQ(Character::getClosestCharacter(player, true, false), b);
    EXPECT_EQ(Character::getClosestCharacter(a, false, true), player);
    EXPECT_EQ(Character::getClosestCharacter(a, true, true), nullptr);
}

TEST_F(CharacterTest, WalkingToAPointCloserThanOneStepSnapsToItKeepingItsHeight) {
    boot();
    startLevel();
    TestFighter* f = fighter({0, 0, 0});
    frames(2);
    const float y = f->transform().position().y;
    f->moveToTarget({0.02f, 5, 0.03f});
    frames(1);
    EXPECT_FALSE(f->isMovingToTarget);
    EXPECT_EQ(f->gotToTarget, 1);
    EXPECT_FLOAT_EQ(f->transform().position().x, 0.02f);
    EXPECT_FLOAT_EQ(f->transform().position().z, 0.03f);
    EXPECT_FLOAT_EQ(f->transform().position().y, y);

    // A far point is walked to at speed, then reached.
    f->moveToTarget({2, 0, 0});
    frames(10);
    EXPECT_TRUE(f->isMovingToTarget);
    EXPECT_NEAR(f->transform().position().x, 0.02f + 10 * f->speed / 60, 0.15f);
    ASSERT_TRUE(runUntil([&] { return !f->isMovingToTarget; }, 2));
    EXPECT_EQ(f->gotToTarget, 2);
    EXPECT_NEAR(f->transform().position().x, 2, 1e-4);
}

TEST_F(CharacterTest, DeathIsARagdollCountedOnceAndThePlayerCannotDieAfterTheLevelEnded) {
    boot();
    startLevel();
    TestFighter* player = fighter({0, 0, -3}, 0, true);
    TestFighter* e = fighter({0, 0, 3});
    frames(1);
    ASSERT_FALSE(e->allBodies.empty());
    for (auto& b : e->allBodies)
        EXPECT_TRUE(b->isKinematic());

    e->kill();
    EXPECT_TRUE(e->isDead);
    EXPECT_TRUE(e->usesRagdoll());
    EXPECT_FALSE(e->controller->enabled());
    EXPECT_FALSE(e->animator->enabled());
    for (auto& b : e->allBodies) {
        EXPECT_FALSE(b->isKinematic());
        EXPECT_EQ(b->object()->layer(), 0);
    }
    EXPECT_EQ(controller().numEnemyHits, 1);
    e->kill(); // already dead: nothing more
    EXPECT_EQ(controller().numEnemyHits, 1);

    controller().gameFinished = true;
    player->kill();
    EXPECT_FALSE(player->isDead);
    controller().gameFinished = false;
    player->kill();
    EXPECT_TRUE(player->isDead);
    EXPECT_EQ(controller().numEnemyHits, 1); // the player's death is no enemy hit

    player->revive();
    EXPECT_FALSE(player->isDead);
    EXPECT_FALSE(player->usesRagdoll());
    EXPECT_TRUE(player->controller->enabled());
    for (auto& b : player->allBodies)
        EXPECT_TRUE(b->isKinematic());
}

// A fighter off the arena falls for ever: once well below the floor it is out, the player as much
// as an opponent, so that the level can end (a bot run over a wall once left a level that no throw
// could finish).
TEST_F(CharacterTest, AFighterThatFallsOffTheArenaIsKilled) {
    boot();
    startLevel();
    TestFighter* player = fighter({0, 0, -3}, 0, true);
    TestFighter* onFloor = fighter({0, 0, 3});
    TestFighter* off = fighter({20, 0, 3}); // beside the arena, nothing under it
    // Walking out there, it falls.
    off->moveToTarget({30, 0, 3});
    ASSERT_TRUE(runUntil([&] { return off->isDead; }, 3));
    EXPECT_LT(off->transform().position().y, Character::kFallenOutY + 1);
    EXPECT_EQ(controller().numEnemyHits, 1);

    player->transform().setPosition({-20, Character::kFallenOutY - 1, -3});
    frames(1);
    EXPECT_TRUE(player->isDead);
    EXPECT_FALSE(onFloor->isDead);
}

TEST_F(CharacterTest, AGiantKilledOnAFatalityLevelWithAFinisherStaysStandingUntilTheAnswer) {
    boot(R"("fatalityEveryLevel": 1)"); // every level is a fatality level
    startLevel();
    fighter({0, 0, -3}, 0, true);
    TestFighter* giant = fighter({0, 0, 4});
    giant->isGiant = true;
    tb::CharacterLinks::get().hasFatalityFinisher = [](const Character&) { return true; };
    frames(1);

    giant->kill();
    EXPECT_TRUE(giant->isDead);
    EXPECT_TRUE(giant->giant.waitesFatalityResponce);
    EXPECT_TRUE(giant->giant.isFatalityVictim);
    EXPECT_FALSE(giant->usesRagdoll());
    EXPECT_TRUE(controller().isFatalityDialog);
    EXPECT_EQ(controller().numEnemyHits, 0); // giants never count a death as an enemy hit
    giant->kill();                           // ignored while waiting
    EXPECT_TRUE(giant->giant.waitesFatalityResponce);

    giant->cancelFatality(); // declined: it now falls, with no second offer
    EXPECT_TRUE(giant->isDead);
    EXPECT_FALSE(giant->giant.waitesFatalityResponce);
    EXPECT_TRUE(giant->usesRagdoll());
    EXPECT_EQ(controller().numEnemyHits, 0);
}

TEST_F(CharacterTest, ANonPlayerThrowsOnThePickUpFrameButThePlayerCanWaitForTheRelease) {
    boot(R"("playerThrowsOnMouseUp": true)");
    startLevel();
    TestFighter* player = fighter({0, 0, -3}, 0, true);
    TestFighter* e = fighter({0, 0, 3}, 180);
    ThrowObject* forEnemy = throwable("Crate", {0, 0.35f, 3.6f}); // inside its catch volume
    ThrowObject* forPlayer = throwable("Crate", {0, 0.35f, -2.4f});
    bool sameFrame = true;
    ASSERT_TRUE(runUntil([&] {
        if (e->throwObject && !e->isThrowing) sameFrame = false;
        return e->isThrowing;
    }));
    EXPECT_TRUE(sameFrame);
    EXPECT_EQ(e->throwObject.get(), forEnemy);

    ASSERT_TRUE(runUntil([&] { return player->throwObject.get() == forPlayer; }));
    frames(20);
    EXPECT_FALSE(player->isThrowing);
    engine->input.queuePointerDown({500, 500});
    frames(2);
    EXPECT_FALSE(player->isThrowing);
    engine->input.queuePointerUp({500, 500});
    frames(1);
    EXPECT_TRUE(player->isThrowing);
}

TEST_F(CharacterTest, ASecondObjectGoesToTheOtherHandAndBothLeaveAtTheRelease) {
    boot(R"("useMultiThrowObjects": true)");
    TestFighter* player = fighter({0, 0, 0}, 0, true);
    TestFighter* e = fighter({0, 0, 6}, 180);
    ThrowObject* a = throwable("Ball", {-2, 0.3f, 0});
    ThrowObject* b = throwable("Ball", {2, 0.3f, 0});
    frames(1);
    // Each ball goes to the hand nearer to it.
    player->putThrowObjectInClosestHand(a, a->body.get(), true);
    EXPECT_EQ(player->lThrowObject.get(), a);
    EXPECT_TRUE(player->canPickupThrowObject());
    player->putThrowObjectInClosestHand(b, b->body.get(), true);
    EXPECT_EQ(player->rThrowObject.get(), b);
    EXPECT_FALSE(player->canPickupThrowObject());
    EXPECT_EQ(player->throwObject.get(), b);

    player->isThrowing = true;
    player->doThrowObject();
    for (ThrowObject* t : {a, b}) {
        EXPECT_TRUE(t->throwed);
        EXPECT_TRUE(t->isInFly());
        EXPECT_EQ(t->lastThrower.get(), player);
    }
    EXPECT_FALSE(player->throwObject);
    EXPECT_FALSE(player->lThrowObject);
    EXPECT_FALSE(player->rThrowObject);
    EXPECT_FALSE(player->isThrowing);
    // Every fighter heard of the throw once, the thrower included.
    ASSERT_EQ(e->throwNoticesFrom.size(), 1u);
    EXPECT_EQ(player->throwNoticesFrom.size(), 1u);
}

TEST_F(CharacterTest, APlayerWithoutTargetThrowsAheadUnlessAGiantAwaitsItsFinisher) {
    boot();
    TestFighter* player = fighter({0, 0, 0}, 90, true); // facing +x
    ThrowObject* first = throwable("Ball", {0, 0.3f, 0.5f});
    ThrowObject* second = throwable("Ball", {0, 0.3f, -0.5f});
    frames(1);
    // The launch heads straight (horizontally) from the ball to the aim point.
    auto throwOne = [&](ThrowObject* ball, Vec3 aim) {
        player->putThrowObjectInClosestHand(ball, ball->body.get(), true);
        Vec3 from = ball->body->position();
        player->isThrowing = true;
        player->doThrowObject();
        frames(1);
        Vec3 want = aim - from;
        want.y = 0;
        Vec3 v = ball->body->velocity();
        v.y = 0;
        EXPECT_GT(v.length(), 5);
        EXPECT_LT(Vec3::angle(v, want), 3);
    };
    throwOne(first, player->transform().position() + Vec3(5, 0, 0));

    // A dead giant waiting for the finisher answer is nobody's target, yet the player throws at it.
    TestFighter* giant = fighter({0, 0, 8}, 180);
    giant->isGiant = true;
    giant->isDead = true;
    giant->giant.isFatalityVictim = true;
    frames(1);
    EXPECT_FALSE(player->enemy);
    throwOne(second, giant->transform().position());
}

TEST_F(CharacterTest, RollsMoveInPhysicsStepsAndHoldBackCatchesUntilTheyEnd) {
    boot();
    startLevel();
    TestFighter* f = fighter({0, 0, 0});
    ThrowObject* a = throwable("Ball", {-4, 0.3f, 0});
    ThrowObject* b = throwable("Ball", {4, 0.3f, 0});
    frames(2);
    const Vec3 start = f->transform().position();
    tb::GameController::run().useRolls = true;
    f->doRoll({1, 0, 0});
    ASSERT_TRUE(f->isRolling);
    f->onCatchColliderHit(a->body.get());
    f->onCatchColliderHit(b->body.get());
    f->onCatchColliderHitExit(a->body.get()); // left the volume during the roll
    EXPECT_FALSE(f->throwObject);
    f->doRoll({-1, 0, 0}); // no second roll while rolling
    EXPECT_NEAR(f->rollDir.x, 1, 1e-6);

    ASSERT_TRUE(runUntil([&] { return !f->isRolling; }, 2));
    // Offered again at the end: only the one still inside.
    EXPECT_EQ(f->throwObject.get(), b);
    EXPECT_TRUE(f->rollPhaseCatchHits.empty());
    frames(30);
    const float moved = f->transform().position().x - start.x;
    EXPECT_NEAR(moved, 6 * tb::Character::kRollTime, 0.5f); // rollMoveSpeed 6 for 0.7 s
    EXPECT_LT(std::fabs(f->transform().position().z - start.z), 0.1f);
}

TEST_F(CharacterTest, RollRequestsAreRefusedWhileThrowingDeadOrOnLevelsWithoutRolls) {
    boot();
    TestFighter* f = fighter({0, 0, 0});
    frames(1);
    struct Case {
        const char* name;
        bool useRolls, throwing, dead;
    } cases[] = {
        {"no rolls", false, false, false}, {"throwing", true, true, false}, {"dead", true, false, true}};
    for (const Case& c : cases) {
        tb::GameController::run().useRolls = c.useRolls;
        f->isThrowing = c.throwing;
        f->isDead = c.dead;
        f->doRoll({1, 0, 0});
        EXPECT_FALSE(f->isRolling) << c.name;
    }
}

TEST_F(CharacterTest, TheHitRuleNeedsAThrownFastObjectThatIsNotTheFightersOwn) {
    boot();
    startLevel();
    TestFighter* thrower = fighter({0, 0, -4}, 0, true);
    TestFighter* e = fighter({0, 0, 4}, 180);
    TestFighter* giant = fighter({4, 0, 4}, 180);
    giant->isGiant = true;
    frames(1);
    ThrowObject* crate = throwable("Crate", {0, 3, 0});
    frames(1);
    eng::Collider* col = crate->getComponent<eng::Collider>();

    // Never thrown: harmless.
    e->onCharacterHitColliderHit(*col);
    EXPECT_FALSE(e->isDead);

    crate->throwedOnce = true;
    crate->lastThrower = thrower;
    crate->body->setVelocity({0, 0, 2}); // too slow for a normal fighter, not for a giant
    e->onCharacterHitColliderHit(*col);
    EXPECT_FALSE(e->isDead);
    giant->onCharacterHitColliderHit(*col);
    EXPECT_EQ(giant->giantHits, 1);

    // Its own throw cannot hurt the thrower within 1.5 s, and never while it still owns it.
    crate->body->setVelocity({0, 0, 10});
    thrower->onCharacterHitColliderHit(*col);
    EXPECT_FALSE(thrower->isDead);
    crate->owner = e;
    e->onCharacterHitColliderHit(*col);
    EXPECT_FALSE(e->isDead);
    crate->owner.reset();
    e->onCharacterHitColliderHit(*col);
    EXPECT_TRUE(e->isDead);
    crate->lastThrowElapsed = 1.6f;
    thrower->onCharacterHitColliderHit(*col);
    EXPECT_TRUE(thrower->isDead);
}

TEST_F(CharacterTest, KillOptionsWakeTheDormantThrowableOnlyForADeathAfterTheyStarted) {
    boot();
    startLevel();
    fighter({0, 0, -4}, 0, true);
    eng::SceneObject* botObj = spawn("Bot", {0, 0, 4}, 180);
    auto* bot = botObj->getComponent<Character>();
    eng::SceneObject* deadObj = spawn("Bot", {3, 0, 4}, 180);
    auto* dead = deadObj->getComponent<Character>();
    dead->kill(); // before its kill options start
    frames(2);
    bot->kill();
    frames(1);
    eng::SceneObject* pack = nullptr;
    for (eng::SceneObject* r : engine->world.activeScene().rootObjects())
        if (r->name == "Backpack" && r->getComponent<ThrowObject>()) pack = r;
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->getComponent<tb::InactiveThrowObject>(), nullptr);
    // The dead-on-arrival bot was never processed: its backpack is still dormant and carried.
    EXPECT_NE(deadObj->getComponentInChildren<tb::InactiveThrowObject>(true), nullptr);
}

} // namespace tbtest

namespace tbtest {

// The whole exchange through physics, animation events and triggers: a fighter throws a crate at
// an enemy; the enemy catches it in flight, swings and throws it back at the thrower.
TEST_F(CharacterTest, AnEnemyCatchesACrateThrownAtItAndThrowsItBack) {
    boot();
    startLevel();
    TestFighter* player = fighter({0, 0, -4}, 0, true);
    TestFighter* e = fighter({0, 0, 4}, 180);
    ThrowObject* crate = throwable("Crate", {0.6f, 0.35f, -3.2f});
    frames(2);
    player->putThrowObjectInClosestHand(crate, crate->body.get(), true);
    ASSERT_EQ(player->throwObject.get(), crate);

    // The player throws at once (its update starts the swing; the clip event releases it).
    ASSERT_TRUE(runUntil([&] { return crate->throwed; }, 2));
    EXPECT_EQ(crate->lastThrower.get(), player);
    EXPECT_FALSE(player->throwObject);
    frames(2);
    EXPECT_GT(crate->body->velocity().z, 5);

    ASSERT_TRUE(runUntil([&] { return e->throwObject.get() == crate; }, 2));
    EXPECT_FALSE(e->isDead);
    EXPECT_EQ(crate->owner.get(), e);
    EXPECT_TRUE(crate->body->isKinematic());
    EXPECT_EQ(crate->object()->layer(), crate->throwLayer);
    EXPECT_TRUE(e->isThrowing); // caught and swinging in the same frame

    ASSERT_TRUE(runUntil([&] { return crate->throwed && crate->lastThrower.get() == e; }, 2));
    EXPECT_FALSE(e->throwObject);
    frames(2);
    EXPECT_LT(crate->body->velocity().z, -5); // back towards the player, twice as hard
    EXPECT_GT(crate->body->velocity().length(), 15);
}

} // namespace tbtest

namespace tbtest {

TEST_F(CharacterTest, OnlyThePlayerPicksUpFightersAndNeverGiantsOrInDuelMode) {
    boot();
    TestFighter* player = fighter({0, 0, 0}, 0, true);
    TestFighter* enemy = fighter({3, 0, 0});
    TestFighter* victim = fighter({0, 0, 1.5f});
    TestFighter* giant = fighter({-3, 0, 0});
    giant->isGiant = true;
    frames(1);
    victim->kill();
    giant->kill();
    frames(1);
    eng::Rigidbody* body = victim->allBodies.front().get();

    enemy->onCatchColliderHit(body);
    EXPECT_FALSE(enemy->throwObject);
    player->onCatchColliderHit(giant->allBodies.front().get());
    EXPECT_FALSE(player->throwObject);
    tb::GameController::run().isDuelMode = true;
    player->onCatchColliderHit(body);
    EXPECT_FALSE(player->throwObject);
    tb::GameController::run().isDuelMode = false;

    player->onCatchColliderHit(body);
    auto* asThrowable = victim->getComponent<ThrowObject>();
    ASSERT_NE(asThrowable, nullptr);
    EXPECT_EQ(player->throwObject.get(), asThrowable);
    EXPECT_EQ(asThrowable->thisCharacter.get(), victim);
    // The hips carry the thrown fighter.
    EXPECT_EQ(asThrowable->body.get(), victim->getHipsBone()->getComponent<eng::Rigidbody>());
    EXPECT_TRUE(asThrowable->body->isKinematic());
}

} // namespace tbtest
