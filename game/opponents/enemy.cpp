/*
 * Drives an opponent that waits, walks to a random point near home and waits again, turning to its
 * enemy meanwhile. The idle countdown in update starts a walk, and onGotTotarget draws the next
 * wait. A throw aimed at it schedules a side-step, which blocks wandering until it arrives. The
 * hero's revival empties its hands and restarts the cycle.
 */
#include "game/opponents/enemy.h"
#include "engine/loop/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/world.h"
#include "game/characters/character_links.h"
#include "game/characters/hero.h"
#include "game/characters/throw_object.h"
#include "game/settings/level_state.h"

namespace tb {

using eng::Vec3;

ENG_COMPONENT(Enemy, 0);

void Enemy::reflect(eng::ComponentReflector& r) {
    Character::reflect(r);
    r.field("enemySize", &Enemy::enemySize)
        .field("idleTimeRange", &Enemy::idleTimeRange)
        .field("walkDistanceRange", &Enemy::walkDistanceRange)
        .field("catchReactTime", &Enemy::catchReactTime);
}

namespace {

bool levelStarted() { return LevelLinks::started(); }

} // namespace

void Enemy::awake() {
    Character::awake();
    // The hero's revival resets every enemy in the scene.
    CharacterLinks::get().onHeroRevive = [] {
        // The enemies are looked up when the revival happens, so it does not matter which one
        // installed the hook last, and later arrivals are included.
        for (Enemy* e : eng::findObjectsOfType<Enemy>())
            e->onHeroRevive();
    };
}

void Enemy::start() {
    enemy = Hero::current();
    // Replaces the infinite initial value, with which the countdown would never run out.
    timeToRandTarget = idleTimeRange.getRandValue();
}

void Enemy::update() {
    Character::update();
    if (isDead || !levelStarted()) return;

    // Once it has run out, the countdown rests until an arrival sets a new one.
    if (timeToRandTarget > 0) {
        timeToRandTarget -= eng::time().deltaTime;
        if (timeToRandTarget <= 0) setRandTarget();
    }

    if (Character* target = enemy.get()) {
        const Vec3 own = lookAtPos();
        Vec3 at = target->lookAtPos();
        // With both points at the same height the enemy turns about the vertical only and does not
        // lean.
        at.y = own.y;
        transform().setRotation(eng::Quat::lookRotation(at - own));
    }

    // Blocked by something: pick another point.
    if (isMovingToTarget && controller && controller->velocity().length() < speed * 0.5f) setRandTarget();
}

void Enemy::setRandTarget() {
    // A side-step under way must not be replaced by a wander target.
    if (isMovingToCatch || isGiant) return;
    eng::Random& rnd = eng::random();
    const float x = rnd.range(-walkDistanceRange, walkDistanceRange);
    const float z = rnd.range(-walkDistanceRange, walkDistanceRange);
    // Offset from home and not from the current position, so repeated walks cannot drift away.
    // With the default 12, a corner of the square is about 17 from home.
    moveToTarget(initPos + Vec3(x, 0, z));
}

void Enemy::onGotTotarget() {
    isMovingToCatch = false;
    timeToRandTarget = idleTimeRange.getRandValue();
}

void Enemy::onOtherThrow(ThrowObject*, Character*, Character* target) {
    if (isGiant || !levelStarted()) return;
    eng::Random& rnd = eng::random();
    Vec3 side = transform().right();
    // Even odds choose between stepping right and left.
    if (rnd.value() > 0.5f) {
        side.x = -side.x;
        side.z = -side.z;
    }
    // Stored in a member that is read when the delay ends, so another throw in the meantime
    // replaces the point a pending side-step will use.
    destPosToCatch = transform().position() + side * rnd.range(0.55f, 0.75f);
    if (target != this) return;
    // The enemy may be destroyed during the delay, so the call goes through a reference that is
    // tested when it fires.
    eng::Ref<Enemy> self(this);
    // Real time: the reaction keeps its pace in the slow motion a throw may cause.
    eng::tweens()
        .delayedCall(catchReactTime.getRandValue(),
                     [self] {
                         if (Enemy* e = self.get()) e->moveToCatch();
                     })
        .setUpdate(eng::TweenUpdate::Real);
}

void Enemy::moveToCatch() {
    if (isDead || isMovingToCatch) return;
    moveToTarget(destPosToCatch);
    // Stays set until onGotTotarget or a revival clears it, and keeps further side-steps from
    // starting.
    isMovingToCatch = true;
}

void Enemy::putThrowObjectInClosestHand(ThrowObject* obj, eng::Rigidbody* body, bool force) {
    // With enemySize 2 an object asking for 3 is refused and one asking for 2 is taken; size 0
    // switches the gate off.
    if (enemySize > 0 && obj && enemySize < obj->activateHeroSize) return;
    Character::putThrowObjectInClosestHand(obj, body, force);
}

void Enemy::onHeroRevive() {
    if (isGiant) {
        // A giant loses only a breakable object it still holds; one already in flight is left
        // alone. This passes the component to destroy, where the branch for ordinary enemies
        // passes the whole object.
        if (ThrowObject* held = throwObject.get(); held && held->isBreakable && !held->isInFly()) {
            eng::destroy(static_cast<eng::Component*>(held));
            throwObject.reset();
            lThrowObject.reset();
            rThrowObject.reset();
        }
        isThrowing = false;
        // Restarts the wait before its next throw, so the revived hero is not met by one at once.
        giant.leftTimeGiantToThrow = giantConfig.firstThrowDelay.getRandValue();
        return;
    }
    if (ThrowObject* held = throwObject.get()) {
        eng::destroy(held->object());
        throwObject.reset();
        lThrowObject.reset();
        rThrowObject.reset();
    }
    isThrowing = false;
    isMovingToTarget = false;
    isMovingToCatch = false;
    if (controller && controller->enabled()) controller->move(Vec3::zero());
    // Reuses the arrival step to draw a new idle time, so the enemy waits before it walks again.
    onGotTotarget();
}

} // namespace tb
