/*
 * Alternates a living bot between running and resting with two countdowns that run once the level
 * has started. Resting ends in update, which picks a point around the hero and a run time;
 * arriving or running out of time leads back to startIdle. Hitting a fixed obstacle changes the
 * point but not the time. A kill ends the cycle and replaces the avatar with a dead body that can
 * be thrown.
 */
#include "game/opponents/bot.h"
#include "engine/loop/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "game/characters/hero.h"
#include "game/characters/throw_object.h"
#include "game/core/scene_object_helper.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include <cmath>

namespace tb {

using eng::Vec3;

ENG_COMPONENT(Bot, 0);

void Bot::reflect(eng::ComponentReflector& r) {
    Character::reflect(r);
    r.field("massMul", &Bot::massMul);
}

namespace {

bool levelStarted() { return LevelLinks::started(); }

// The pointer to member lets one helper read different ranges; the fallback applies when there are
// no settings.
GSMinMaxFloat settingOr(GSMinMaxFloat GameSettings::*field, GSMinMaxFloat fallback) {
    const GameSettings* cfg = GameSettings::config();
    return cfg ? cfg->*field : fallback;
}

} // namespace

void Bot::awake() {
    // Runs before the dead avatar is hidden, so if that avatar is active at this point its bodies
    // are scaled as well.
    for (eng::Rigidbody* b : object()->getComponentsInChildren<eng::Rigidbody>(false))
        b->setMass(b->mass() * massMul);
    avatarDead = SceneObjectHelper::getChildByName(object(), "AvatarDead");
    if (avatarDead) avatarDead->setActive(false);
    Character::awake();
}

void Bot::start() {
    canBeThrown = false; // a living bot cannot be grabbed
    const int floor = eng::Engine::current().content.layers().nameToLayer("Floor");
    floorLayer = floor < 0 ? 0 : floor;
    enemy = Hero::current();
    startIdle();
}

void Bot::startIdle() {
    // A call while already resting leaves the countdown alone, so repeated arrivals do not prolong
    // the rest.
    if (isIdle) return;
    if (controller && controller->enabled()) controller->move(Vec3::zero());
    setMoveAnimState(false, false, false, false);
    isMovingToTarget = false;
    isIdle = true;
    leftIdleTime = settingOr(&GameSettings::botIdleTime, {0, 0.7f}).getRandValue();
}

void Bot::setRandTarget() {
    if (isGiant || isIdle) return;
    Hero* hero = Hero::current();
    // Without a hero the ring is centred on the world origin.
    const Vec3 h = hero ? hero->transform().position() : Vec3::zero();
    eng::Random& rnd = eng::random();
    const float angle = rnd.range(0.0f, 2 * eng::kPi);
    const float radius = settingOr(&GameSettings::botsHeroTargetRadius, {2, 5}).getRandValue();
    // Only a fresh run draws a time; a change of direction during a run spends what is left of the
    // old one.
    if (!isMovingToTarget)
        leftMoveToTargetTime = settingOr(&GameSettings::botRunTime, {0.7f, 3}).getRandValue();
    if (isDead) return;
    // Angle 0 points along +z: radius 4 at a quarter turn gives the hero's x plus 4 and the same
    // z.
    moveToTarget(Vec3(h.x + radius * std::sin(angle), h.y, h.z + radius * std::cos(angle)));
}

void Bot::update() {
    Character::update();
    if (isDead || !levelStarted()) return;

    if (eng::input().keyDown(eng::Key::K)) {
        kill(nullptr);
        return;
    }

    const float dt = eng::time().deltaTime;
    // At most one countdown advances per frame, so a rest that begins here starts counting in the
    // next frame.
    if (isMovingToTarget && leftMoveToTargetTime > 0) {
        leftMoveToTargetTime -= dt;
        if (leftMoveToTargetTime <= 0) startIdle();
    } else if (isIdle && leftIdleTime > 0) {
        leftIdleTime -= dt;
        if (leftIdleTime <= 0) {
            // Cleared first, because setRandTarget returns at once while the bot is idle.
            isIdle = false;
            setRandTarget();
        }
    }

    Hero* hero = Hero::current();
    Vec3 lookPoint = hero ? hero->lookAtPos() : Vec3::zero();
    if (!isGiant) {
        // The first giant in the list takes precedence over the hero as the thing to look at.
        for (const eng::Ref<Character>& c : allCharacters())
            if (c && c->isGiant) {
                lookPoint = c->transform().position();
                break;
            }
    } else {
        // A giant looks at the hero from its own eye height, so its body turns without tilting.
        lookPoint.y = lookAtPos().y;
    }
    if (enemy) transform().setRotation(eng::Quat::lookRotation(lookPoint - lookAtPos()));
}

void Bot::onControllerColliderHit(const eng::ControllerColliderHit& hit) {
    Character::onControllerColliderHit(hit);
    if (!isMovingToTarget || !hit.collider) return;
    eng::SceneObject* other = hit.collider->object();
    // The floor is touched all the time while running and must not count as an obstacle.
    if (other->layer() == floorLayer) return;
    if (other->getComponentInParent<Character>() || other->getComponentInParent<ThrowObject>()) return;
    // A loose body can be pushed aside, so only static or kinematic obstacles cause a new target.
    if (hit.rigidbody && !hit.rigidbody->isKinematic()) return;
    // A wall or a fixed obstacle: run somewhere else, keeping the run time left.
    setRandTarget();
}

void Bot::kill(ThrowObject* killerThrowObject) {
    Character::kill(killerThrowObject);
    // The base class decides whether the kill takes effect; if the bot is still alive, nothing
    // below may happen.
    if (!isDead) return;
    canBeThrown = true; // the hero may pick the body up
    eng::SceneObject* dead = avatarDead.get();
    // A dead avatar already on show means the swap was done, so another kill stops here.
    if (!dead || dead->activeSelf()) return;
    eng::Animator* old = animator.get();
    if (old) old->object()->setActive(false);
    dead->setActive(true);
    if (old) eng::destroy(old->object());
    // The old animator goes with its object, so the reference moves to the new body; it is
    // disabled to keep animation from driving the ragdoll's pose.
    animator = dead->getComponentInChildren<eng::Animator>(true);
    if (animator) animator->setEnabled(false);
    // The dead body is the bot's body from now on: a ragdoll the hero takes by touch, as the live
    // avatar was made one at the kill. Left as made, kinematic and solid, no catch took it and the
    // hero climbed onto it.
    allBodies.clear();
    for (eng::Rigidbody* b : dead->getComponentsInChildren<eng::Rigidbody>())
        allBodies.emplace_back(b);
    loosenBodies();
}

} // namespace tb
