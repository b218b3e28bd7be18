/*
 * Carries an object through being held, thrown, flying and landed; flags, body constraints,
 * gravity and layer together express the state. onHanded() makes the body kinematic and sets the
 * owner, throwAtTheEnemy() frees it, pushes the collected bodies and starts the flight timer, and
 * a contact or that timer ends the flight through removeLevitationConstraints(). init() has to run
 * before these, since throws and mass changes work on the lists it fills. lateUpdate() advances
 * the timers, while fixedUpdate() moves a held body after its hand.
 */
#include "game/characters/throw_object.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physic_material.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_service.h"
#include "game/characters/activate_kinematic_colliders.h"
#include "game/characters/character.h"
#include "game/characters/character_links.h"
#include "game/characters/part_throw_object.h"
#include "game/characters/throw_object_hit_collider.h"
#include "game/core/effects.h"
#include "game/core/scene_object_helper.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include <algorithm>
#include <cmath>

namespace tb {

using eng::RigidbodyConstraints;
using eng::Vec3;

// After the pieces of breakable objects, which strip their bodies before the whole collects its own.
ENG_COMPONENT(ThrowObject, 20);


void ThrowObject::reflect(eng::ComponentReflector& r) { ThrowObjectSettings::reflectOn<ThrowObject>(r); }

namespace {

// A duel ball moves in the plane it was put in and only turns about the vertical.
const RigidbodyConstraints kDuelBallConstraints = RigidbodyConstraints::FreezePositionY |
                                                  RigidbodyConstraints::FreezeRotationX |
                                                  RigidbodyConstraints::FreezeRotationZ;

const GameSettings* settings() { return GameSettings::config(); }
float maxTimeFlying() { return settings() ? settings()->maxTimeThrowObjFlying : 3.0f; }

// An unknown layer name falls back to layer 0 instead of yielding a negative index.
int layerIndex(const char* name) {
    int l = eng::Engine::current().content.layers().nameToLayer(name);
    return l < 0 ? 0 : l;
}

eng::Renderer* firstRenderer(eng::SceneObject* obj) {
    return obj->getComponentInChildren<eng::Renderer>(true);
}

} // namespace

void ThrowObject::awake() {
    AllThrowObjects().emplace_back(this);
    init();
    // Objects waiting for a giant's hit or for the hero to grow start kinematic, so forces don't
    // move them until onActivateCollidersHit() or updateHeroGrowActivation() releases them. With a
    // nonzero inactiveBySizePushCoef the size condition alone does not freeze the body.
    if (kinematicUntillGiantThrowHit || (inactiveBySizePushCoef == 0 && activateHeroSize > 0)) {
        if (body) body->setIsKinematic(true);
        if (eng::SceneObject* activate = SceneObjectHelper::getChildByName(object(), "ActivateColliders"))
            ActivateKinematicColliders::AddActivateKinematicColliders(this, activate);
    }
    if (activateHeroSize > 0) heroGrowActivated = false;
}

// The inited flag makes repeat calls harmless. PartThrowObject skips this in its own awake() and
// calls it from activate(), once its body has been rebuilt, so that the new body is the one
// collected.
void ThrowObject::init() {
    if (inited) return;
    inited = true;
    floorLayer = layerIndex("Floor");
    massMulMaxTime = settings() ? settings()->throwObjMassRestoreTime : 0.8f;

    bodies.clear();
    initMasses.clear();
    for (eng::Rigidbody* b : object()->getComponentsInChildren<eng::Rigidbody>()) {
        if (b->isDestroying()) continue; // a piece dropping its own body
        bodies.emplace_back(b);
        // Kept index for index with bodies; setMassesScaled() pairs the two lists by position.
        initMasses.push_back(b->mass());
        ThrowObjectHitCollider::AddThrowObjectHitCollider(this, b->object());
    }

    // A Character at or above the object marks it as a fighter's own body. That selects the hips
    // in onHanded() and the ragdoll power in throwAtTheEnemy().
    thisCharacter = object()->getComponentInParent<Character>();
    defaultLayer = object()->layer();
    throwLayer = layerIndex("ThrowObject");

    body.reset();
    // An object may briefly hold two bodies, one queued for removal and its replacement, so the
    // first one not being destroyed is taken.
    std::vector<eng::Rigidbody*> own;
    object()->getComponents<eng::Rigidbody>(own);
    for (eng::Rigidbody* b : own)
        if (!b->isDestroying()) {
            body = b;
            break;
        }
    if (body) body->setUseGravity(true);

    // Maximum bounce combine lets the 1 win over whatever the wall has, and minimum friction
    // combine does the same for the 0, so the wall's own material does not dampen the rebound.
    if (reflectFromWalls) {
        auto mat = std::make_shared<eng::PhysicMaterial>();
        mat->name = "DuelBall";
        mat->bounciness = 1;
        mat->bounceCombine = eng::PhysicMaterialCombine::Maximum;
        mat->frictionCombine = eng::PhysicMaterialCombine::Minimum;
        mat->dynamicFriction = 0;
        mat->staticFriction = 0;
        for (eng::Collider* c : object()->getComponentsInChildren<eng::Collider>(true))
            c->setMaterial(mat);
        if (body) {
            body->setConstraints(kDuelBallConstraints);
            duelRestY = body->position().y;
        }
    }
}

void ThrowObject::onHanded(Character* character, eng::Rigidbody* handedBody, eng::SceneObject* follow) {
    body = handedBody;
    curMaxVel = 0;
    throwed = false;
    throwDamageMul = 1;
    // Masses still scaled from an earlier throw go back to their initial values before the object
    // is held again.
    if (isThrowMassMultiplied) restoreBodiesMass();

    if (Character* ch = thisCharacter.get()) {
        if (eng::SceneObject* hips = ch->getHipsBone()) body = hips->getComponent<eng::Rigidbody>();
    }

    if (follow && body) {
        body->setRotation(eng::Quat::identity());
        followTransform = follow;
        Vec3 fp = follow->transform().position();
        // A duel ball keeps the height it is carried at when thrown, so carrying it from its own
        // height would lift it half a metre a catch, until it flew over every fighter for ever.
        followY = (reflectFromWalls ? duelRestY : body->position().y) + 0.5f;
        body->setPosition(Vec3(fp.x, followY, fp.z));
        followDV = body->position() - fp;
    } else {
        followTransform.reset();
    }

    // owner is cleared by a contact or by the owner's death, while lastOwner survives both;
    // onActivateCollidersHit() depends on that to recognise a giant's throw after the contact.
    owner = character;
    lastOwner = character;
    if (isBreakable)
        for (PartThrowObject* part : object()->getComponentsInChildren<PartThrowObject>(true)) {
            // breakByParts() passes on owner alone, so a waiting piece gets its lastOwner here.
            part->owner = character;
            part->lastOwner = character;
        }

    if (body) body->setIsKinematic(true);
    SceneObjectHelper::SetLayerRecursively(object(), throwLayer);
}

void ThrowObject::detachToSceneRoot() {
    if (object()->transform().parent()) object()->transform().setParent(nullptr, true);
}

// The object must have its owner set beforehand, as the owner becomes lastThrower and decides the
// power. A given throwDest takes precedence over the enemy's position; with neither, the call
// returns before changing any state.
void ThrowObject::throwAtTheEnemy(Character* enemy, std::optional<Vec3> throwDest, bool isGiantThrow) {
    if (!ENG_CHECK(enemy || throwDest, "throwAtTheEnemy needs an enemy or a destination point")) return;
    lastThrower = owner;
    lastThrowElapsed = 0;

    const GameSettings* cfg = settings();
    const bool useThrowYFromChar = cfg && cfg->useThrowYFromChar;
    if (useThrowYFromChar) isGiantThrow = true;

    Vec3 target = throwDest ? *throwDest : enemy->transform().position();
    // A flat throw aims at the body's own height, a giant throw at the target's real height. From
    // (0, 1, 0) to (3, 0, 4) the flat direction is (0.6, 0, 0.8), and the giant one without the
    // added 1 is about (0.59, -0.20, 0.78).
    if (isGiantThrow) {
        if (useThrowYFromChar) target.y += 1;
    } else if (body) {
        target.y = body->position().y;
    }

    // An object posed in a hand is parented to the bone; one following a hand already sits in the scene.
    if (!followTransform) detachToSceneRoot();

    Vec3 from = body ? body->position() : transform().position();
    Vec3 dir = target - from;
    if (!isGiantThrow) dir.y = 0;
    dir = dir.normalized();

    if (reflectFromWalls && body) {
        eng::Rigidbody* b = body.get();
        eng::TweenService::current()
            .to(
                b, [b] { return b->rotation(); }, [b](eng::Quat q) { b->setRotation(q); },
                eng::Quat::identity(), 0.15f)
            .setEase(eng::Ease::Linear);
    }

    isThrowGravityActive = throwed = throwedOnce = true;
    if (body) {
        body->setIsKinematic(false);
        // Freezing y keeps a flat throw at its launch height, and isInFly() also reads this
        // constraint as a sign of flight. A duel ball already has y frozen by its own constraints.
        if (!reflectFromWalls) body->setConstraints(RigidbodyConstraints::FreezePositionY);
        body->setVelocity(Vec3::zero());
        body->setAngularVelocity(Vec3::zero());
    }
    isSuperModeThrow = false;

    Character* own = owner.get();
    float power = LevelState::run().throwPowerMultiplier;
    // Ordinary enemies use their own multiplier; the player, giants and ownerless objects use the
    // general one.
    if (own && !own->isPlayer && !own->isGiant) power = LevelState::run().throwPowerMultiplierEnemies;
    if (own && own->isPlayer && CharacterLinks::superModeOn()) {
        isSuperModeThrow = true;
        if (CharacterLinks::get().superModeThrowPowerCoef) power *= CharacterLinks::get().superModeThrowPowerCoef();
    }
    // At power 1 and a physics step of 0.02 s, 500 adds 500 × 0.02 = 10 units per second of speed.
    // Without a config a ragdoll gets 1000, hence 20.
    const float base = thisCharacter ? 500.0f * (cfg ? cfg->ragdollThrowPowerMul : 2.0f) : 500.0f;

    eng::Random& rnd = eng::random();
    for (auto& b : bodies) {
        if (!b) continue;
        b->setVelocity(Vec3::zero());
        b->setAngularVelocity(Vec3::zero());
        // Acceleration for one step: the same launch speed whatever the mass.
        b->addForce(dir * (power * base), eng::ForceMode::Acceleration);
        Vec3 spin = rnd.insideUnitSphere();
        float k = rnd.range(0.4f, 1.0f);
        b->addTorque(spin * k * 10000.0f, eng::ForceMode::Acceleration);
    }

    // Cleared only now because the detach test above still needed to know whether a hand was being
    // followed.
    followTransform.reset();

    // Without constraints and gravity the body flies straight along the three-dimensional aim.
    // This must follow the general setup above, which freezes y. Floor contact switches gravity
    // back on in onColliderHit().
    if (isGiantThrow && body) {
        body->setConstraints(RigidbodyConstraints::None);
        body->setUseGravity(false);
    }

    // Only the player's throws change mass. The scaling lasts for the whole flight, and
    // updateMassRestore() fades it out afterwards.
    const float t = (cfg ? cfg->throwObjMassMulOnThrow : 1.0f) * massMulOnThrow;
    if (t != 1 && massMulMaxTime != 0 && own && own->isPlayer) {
        massMulElapsedTime = 0;
        isThrowMassMultiplied = true;
        setMassesScaled(t);
    }

    leftTimeToEndFlying = maxTimeFlying();
}

// Sets the state of a flight but leaves velocity, constraints and kinematic mode alone, so the
// motion has to come from the caller. Setting lastThrower and its clock makes the retake and
// self-kill delays apply to the thrower.
void ThrowObject::flyAsThrowOf(Character* thrower) {
    owner = lastOwner = lastThrower = thrower;
    lastThrowElapsed = 0;
    isThrowGravityActive = throwed = throwedOnce = true;
    SceneObjectHelper::SetLayerRecursively(object(), throwLayer);
    leftTimeToEndFlying = maxTimeFlying();
}

// Resets together the signs that isInFly() reads: extra constraints, the gravity flag and disabled
// gravity. Leaving one set would keep the object reported as flying. Because of the early return,
// a timer that runs out after a contact has already ended the flight changes nothing.
void ThrowObject::removeLevitationConstraints() {
    if (!isInFly()) return;
    isSuperModeThrow = false;
    // A duel ball keeps its plane: freed of it when a flight ends by time, it bounced over the
    // fence at full speed and fell for ever, and the duel could never end.
    if (body) body->setConstraints(reflectFromWalls ? kDuelBallConstraints : RigidbodyConstraints::None);
    isThrowGravityActive = false;
    if (object() && !object()->isDestroying()) SceneObjectHelper::SetLayerRecursively(object(), defaultLayer);
    if (body) body->setUseGravity(true);
    throwed = false;
}

// A held object loses its owner and is released to physics. One already thrown keeps its owner and
// its flight, and is merely detached so that it no longer depends on its parent.
void ThrowObject::onOwnerKill() {
    if (!throwed) {
        owner.reset();
        if (body) body->setIsKinematic(false);
        detachToSceneRoot();
        removeLevitationConstraints();
    } else {
        detachToSceneRoot();
    }
}

void ThrowObject::onGiantKill() {
    if (giantKillMass > 0 && body) body->setMass(giantKillMass);
}

void ThrowObject::breakByParts() {
    eng::audio().play("crate_break");
    Effects::Play(Effects::Kind::CrateBreak, transform().position());
    Vec3 v = body ? body->velocity() : Vec3::zero();
    // activate() moves each piece to the scene root, which must happen before the whole is
    // destroyed or the pieces would go with it. They inherit the whole's velocity as it was at the
    // break.
    for (PartThrowObject* part : object()->getComponentsInChildren<PartThrowObject>()) {
        part->activate(v);
        part->owner = owner;
    }
    eng::destroy(object());
}

// The delay concerns the last thrower alone; another fighter may catch the object at once.
bool ThrowObject::canBeHanded(const Character* character) const {
    return character != lastThrower.get() || lastThrowElapsed > kRetakeDelay;
}

bool ThrowObject::canKill(const Character* character) const {
    if (kinematicUntillGiantThrowHit) return false;
    return character != lastThrower.get() || lastThrowElapsed > kSelfKillDelay;
}

// The flag is tested first, so a thrown object counts as flying even without a body. For a duel
// ball the mask removes its permanent constraints, leaving the flag, gravity and any extra
// constraint to decide.
bool ThrowObject::isInFly() const {
    if (isThrowGravityActive) return true;
    eng::Rigidbody* b = body.get();
    if (!b) return false;
    // A duel ball always keeps its plane; only a constraint beyond that marks a flight.
    const RigidbodyConstraints own = reflectFromWalls ? kDuelBallConstraints : RigidbodyConstraints::None;
    return any(b->constraints() & ~own) || !b->useGravity();
}

// onColliderHit() may end the flight before other code handles the same contact. For the rest of
// that physics step the stored time still equals fixedTime, so the object goes on counting as
// flying there.
bool ThrowObject::isInFlyAtThisContact() const {
    return isInFly() || (eng::time().inFixedStep && flightEndedOnContactAt == eng::time().fixedTime);
}

bool ThrowObject::canBeFocusThreat(const Character* character) const {
    if (!isInFly() || !body) return false;
    if (owner.get() == character) return false;
    if (owner && owner.get() == character->enemy.get()) return false;
    Vec3 toFighter = character->transform().position() - transform().position();
    float d = toFighter.length();
    float a = Vec3::angle(body->velocity().normalized(), toFighter.normalized());
    float r = settings() ? settings()->heroRadToDetectThreat : 1.5f;
    // This is the distance from the fighter to the line of flight. At 10 units away and 5 degrees
    // off it is about 0.87, within the fallback radius of 1.5; at 10 degrees it is about 1.74 and
    // no threat.
    return d * std::sin(a * eng::kDeg2Rad) <= r;
}

bool ThrowObject::isInCharacterLookAng(const Character* character) const {
    Vec3 to = transform().position() - character->transform().position();
    // Dropping the height difference makes this a purely horizontal angle, so an object high above
    // the line of sight can still count as in view.
    to.y = 0;
    float ang = Vec3::signedAngle(to, character->transform().forward(), Vec3::up());
    float limit = settings() ? settings()->minThreatAngDifFromLookToFocus : 50.0f;
    return std::fabs(ang) < limit;
}

// Scales from the initial masses rather than the current ones, so repeated calls do not compound.
void ThrowObject::setMassesScaled(float factorOfInitial) {
    for (size_t i = 0; i < bodies.size() && i < initMasses.size(); ++i)
        if (bodies[i]) bodies[i]->setMass(initMasses[i] * factorOfInitial);
}

void ThrowObject::restoreBodiesMass() {
    setMassesScaled(1);
    isThrowMassMultiplied = false;
    massMulElapsedTime = 0;
}

void ThrowObject::updateMassRestore() {
    if (!isThrowMassMultiplied || isInFly()) return;
    massMulElapsedTime += eng::time().deltaTime;
    if (massMulElapsedTime >= massMulMaxTime) {
        restoreBodiesMass();
        return;
    }
    const GameSettings* cfg = settings();
    float m = (cfg ? cfg->throwObjMassMulOnThrow : 1.0f) * massMulOnThrow;
    // Falls linearly from the throw factor to 1, counting only time after the flight. With m 3, a
    // restore time of 0.8 and 0.2 elapsed, the factor is 1 + 2 × 0.6 / 0.8 = 2.5.
    setMassesScaled(1 + (m - 1) * ((massMulMaxTime - massMulElapsedTime) / massMulMaxTime));
}

void ThrowObject::updateHeroGrowActivation() {
    if (heroGrowActivated || !CharacterLinks::currentHero()) return;
    // The hero must be a full size above the threshold: with activateHeroSize 5, activation comes
    // at size 6.
    if (CharacterLinks::currentHeroSize() - 1 < activateHeroSize) return;
    heroGrowActivated = true;
    if (activateThrowHeroMat)
        if (eng::Renderer* r = firstRenderer(object())) r->setSharedMaterial(activateThrowHeroMat);
    if (body) body->setIsKinematic(false);
    GrowActivateObjMatData::apply(heroGrowActivationData);
}

void ThrowObject::onColliderHit(const eng::Collision& collision) {
    eng::SceneObject* other = collision.object();
    if (!other) return;
    Character* own = owner.get();
    // A held object ignores contacts.
    if (body && body->isKinematic() && own && own->throwObject.get() == this) return;
    // The floor gives gravity back but does not end the flight, except for breakables.
    const bool onFloor = other->layer() == floorLayer;
    if (body && !body->useGravity() && onFloor) body->setUseGravity(true);
    // The squared speed is compared, so the landing sound needs an impact faster than 3 units per
    // second.
    if (onFloor && thisCharacter && collision.relativeVelocity.sqrLength() > 9)
        eng::audio().play("ragdoll_land");
    if (onFloor && !isBreakable) return;
    // Movement capsules are ignored, and everything while the thrower is still swinging.
    if (dynamic_cast<eng::CharacterController*>(collision.collider)) return;
    if (own && own->isThrowing) return;
    // So are the thrown fighter's own ragdoll and the thrower.
    Character* c = other->getComponentInParent<Character>();
    if (c && (c == thisCharacter.get() || c == own)) return;
    // Any other contact ends the ownership; a flight ends, or a breakable breaks, unless the object
    // is a duel ball, a breakable hitting a fighter or no longer flying.
    owner.reset();
    if (reflectFromWalls || (isBreakable && c) || !isInFly()) return;
    if (isBreakable) {
        breakByParts();
    } else {
        flightEndedOnContactAt = eng::time().fixedTime;
        removeLevitationConstraints();
    }
}

void ThrowObject::onActivateCollidersHit(eng::Collider& other) {
    if (!kinematicUntillGiantThrowHit || !body || !body->isKinematic()) return;
    ThrowObject* hitter = other.object()->getComponentInParent<ThrowObject>();
    // Reads lastOwner because the hitter's own contact handling may already have cleared its
    // owner.
    if (!hitter || !hitter->lastOwner || !hitter->lastOwner->isGiant) return;

    body->setIsKinematic(false);
    const float m0 = body->mass();
    // With mass 10 and a multiplier of 5 the body starts at 50 and returns linearly to 10 within
    // half a second.
    const float raised = massMultOnSetDynamic * m0;
    body->setMass(raised);
    // The raised mass relaxes back to normal; the tween stops with the body.
    eng::Rigidbody* b = body.get();
    eng::TweenService::current()
        .to(
            b, [b] { return b->mass(); }, [b](float m) { b->setMass(m); }, m0, 0.5f)
        .setEase(eng::Ease::Linear);

    // Besides closing this handler to further hits, clearing the flag lets canKill() return true
    // for the object.
    kinematicUntillGiantThrowHit = false;
    if (materialAtHitGotDynamic)
        if (eng::Renderer* r = firstRenderer(object())) r->setSharedMaterial(materialAtHitGotDynamic);
}

void ThrowObject::lateUpdate() {
    const float dt = eng::time().deltaTime;
    updateMassRestore();
    if (activateHeroSize >= 0) updateHeroGrowActivation();
    if (leftTimeToEndFlying > 0) {
        leftTimeToEndFlying -= dt;
        if (leftTimeToEndFlying <= 0) {
            leftTimeToEndFlying = -1;
            removeLevitationConstraints();
        }
    }
    if (throwed && body && body->isKinematic()) throwed = false; // caught in flight
    lastThrowElapsed += dt;

    if (reflectFromWalls && body) {
        Vec3 v = body->velocity();
        float s = v.length();
        // The top speed is recorded only while thrown and reset in onHanded(), but slower motion
        // is brought back up to it even after the flight ends. With a maximum of 10, a velocity of
        // (3, 0, 4) has length 5 and becomes (6, 0, 8). The test for s above 0 prevents a division
        // by zero.
        if (throwed && s > curMaxVel) curMaxVel = s;
        if (s < curMaxVel && s > 0) body->setVelocity(v * (curMaxVel / s));
    }
}

void ThrowObject::fixedUpdate() {
    eng::SceneObject* follow = followTransform.get();
    if (!follow || !body || !body->isKinematic()) return;
    Vec3 p = follow->transform().position() + followDV;
    // Only x and z follow the hand; the height fixed in onHanded() stays, so vertical hand
    // movement does not reach the object.
    body->movePosition(Vec3(p.x, followY, p.z));
}

void ThrowObject::onDestroy() {
    // Entries whose object is already gone are removed along with this one.
    std::erase_if(AllThrowObjects(), [this](const eng::Ref<ThrowObject>& t) { return !t || t.get() == this; });
}

} // namespace tb
