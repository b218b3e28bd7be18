// The fighter core: creation, the per-frame update, targets, walking, movement animation,
// controller contacts, avatars, ragdoll death, the kill camera effect, revival and the run-in spawn.
// The giant behaviour is in character_giant.cpp.
#include "game/characters/character.h"
#include "engine/content/reflection.h"
#include "engine/anim/skinned_mesh_renderer.h"
#include "engine/content/instantiate.h"
#include "engine/core/log.h"
#include "engine/loop/engine.h"
#include "engine/scene/world.h"
#include "game/characters/animation_events.h"
#include "game/characters/catch_collider.h"
#include "game/characters/character_hit_collider.h"
#include "game/characters/character_links.h"
#include "game/characters/part_throw_object.h"
#include "game/characters/throw_effect.h"
#include "game/characters/throw_object.h"
#include "game/core/effects.h"
#include "game/core/replace_avatar.h"
#include "game/core/scene_object_helper.h"
#include "game/core/slow_motion_pulse.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include <algorithm>
#include <cmath>

namespace tb {

using eng::Vec3;

ENG_COMPONENT(Character, 0);

// Counts the bots still in the fight. Switched-off fighters, such as a wave that has not come in,
// do not count, nor does a giant waiting for the finisher answer.
int Character::opponentsLeft() {
    int n = 0;
    for (const eng::Ref<Character>& ref : allCharacters()) {
        const Character* c = ref.get();
        if (c && !c->isPlayer && !c->isDead && c->object()->activeInHierarchy() && !c->giant.waitesFatalityResponce)
            ++n;
    }
    return n;
}

// Gravity has a lower bound of zero because update() multiplies it by a negative factor: a
// negative value would pull the fighter upwards.
void Character::reflect(eng::ComponentReflector& r) {
    r.field("ignoreMultiThrowing", &Character::ignoreMultiThrowing)
        .field("canBeThrown", &Character::canBeThrown)
        .field("canBeThrownOnlyDead", &Character::canBeThrownOnlyDead)
        .field("canCatchThrownObjects", &Character::canCatchThrownObjects)
        .field("canBeThrownHeroSize", &Character::canBeThrownHeroSize)
        .field("heroGrowActivationData", &Character::heroGrowActivationData)
        .field("updateCameraLookBeforeGameStarted", &Character::updateCameraLookBeforeGameStarted)
        .field("isGiant", &Character::isGiant)
        .field("giantConfig", &Character::giantConfig)
        .field("speed", &Character::speed)
        .atLeast(0)
        .field("gravity", &Character::gravity)
        .atLeast(0);
}

namespace {

// An unknown layer name falls back to layer 0, so callers never pass a negative index on to
// setLayer().
int layerIndex(const char* name) {
    int l = eng::Engine::current().content.layers().nameToLayer(name);
    return l < 0 ? 0 : l;
}

// Ignores height and leaves the distance squared, which is enough for comparing. Points (0, 0, 0)
// and (3, 5, 4) give 25; a caller that needs real units takes the root itself.
float horizontalSqrDistance(Vec3 a, Vec3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation

void Character::awake() {
    eng::Transform& root = transform();
    initPos = root.position();
    initScale = root.localScale();
    lastCharScale = initScale;

    // Target search, throw notices and the opponent count go through this list; onDestroy() takes
    // the fighter out again.
    allCharacters().emplace_back(this);

    // The level-wide setting can only switch multi-throwing off: it overrides the authored flag in
    // that direction and otherwise leaves it alone.
    if (const GameSettings* cfg = GameSettings::config(); cfg && !cfg->useMultiThrowObjects)
        ignoreMultiThrowing = true;

    eng::SceneObject* rot = eng::SceneObject::create("AnimationRotCont", &root);
    rot->transform().setLocalPosition(Vec3::zero());
    rot->setActive(true);
    animationRotCont = rot;

    // Total hits are the hits per move times one more than the number of moves: 3 hits to move and
    // 2 moves to die give 3 * (2 + 1) = 9.
    if (isGiant) {
        giant.initGiantLifes = giant.giantLifes =
            giantConfig.numHitsToMove * float(giantConfig.numMovesToDie + 1);
        if (eng::SceneObject* base = giantConfig.throwBaseObject.get()) {
            base->setActive(false);
            giant.leftTimeGiantToThrow = giantConfig.firstThrowDelay.getRandValue();
        }
    }

    controller = getComponent<eng::CharacterController>();

    for (eng::Transform* ch : root.children()) {
        eng::SceneObject* o = ch->object();
        // A prefix test on direct children: "CatchCollider2" gets a relay, "MyCatchCollider" does
        // not.
        if (o->name.rfind("CatchCollider", 0) == 0) CatchCollider::AddCatchCollider(this, o);
    }

    lookAtObject = SceneObjectHelper::getChildByName(object(), "LookAtPos");
    if (lookAtObject) lookAtObject->setActive(false);

    if (eng::SceneObject* hits = SceneObjectHelper::getChildByName(object(), "HitColliders"))
        CharacterHitCollider::AddCharacterHitCollider(this, hits);
    else
        eng::log::warning("fighter '%s' has no \"HitColliders\" child: it cannot be hit",
                          object()->name.c_str());

    object()->setLayer(layerIndex("Character"));

    // Clearing the flag makes update() poll the hero's size until the threshold is met.
    if (canBeThrownHeroSize > 0) heroGrowActivated = false;

    initAvatar();
}

// Only the live avatar counts: a switched-off one (a bot's "AvatarDead") lends neither its
// animator, nor its bodies, nor its renderers.
void Character::initAvatar() {
    eng::Animator* anim = getComponentInChildren<eng::Animator>();
    animator = anim;
    // Returning here leaves the hand, body and renderer fields as they were, so their users must
    // cope with empty references.
    if (!anim) {
        eng::log::warning("fighter '%s' has no animator below it", object()->name.c_str());
        return;
    }
    eng::Transform* parent = anim->transform().parent();
    initAnimatorParent = parent ? parent->object() : nullptr;
    eng::Transform* lh = anim->getBoneTransform(eng::HumanBone::LeftHand);
    eng::Transform* rh = anim->getBoneTransform(eng::HumanBone::RightHand);
    leftHandTrasform = lh ? lh->object() : nullptr;
    rightHandTrasform = rh ? rh->object() : nullptr;

    registerAnimationCallbacks();

    // Emptied first because changeAvatar() runs this again, and bodies of the previous avatar must
    // not stay in the ragdoll list.
    allBodies.clear();
    const int noHit = layerIndex("NO_HIT_PHYS_LAYER");
    for (eng::Rigidbody* b : object()->getComponentsInChildren<eng::Rigidbody>()) {
        allBodies.emplace_back(b);
        // The bones stay on this layer while the fighter lives. loosenBodies() moves them to layer
        // 0 on death and revive() puts them back.
        b->object()->setLayer(noHit);
    }

    allSkinedMesheRender.clear();
    for (eng::SkinnedMeshRenderer* r : object()->getComponentsInChildren<eng::SkinnedMeshRenderer>())
        allSkinedMesheRender.emplace_back(r);

    anim->setBool("IsStrafeLeft", true);
}

// Ties the animation clips to the fight logic. Throws are released at a frame of the clip, while
// throws, rolls, tree cutting and the giant's hit reaction finish when their state is left. It
// needs a valid animator and runs again for a new avatar.
void Character::registerAnimationCallbacks() {
    eng::Animator* anim = animator.get();
    // The callbacks hold a reference rather than a bare `this`, since they are stored outside the
    // fighter and must do nothing once it is destroyed.
    eng::Ref<Character> self(this);
    auto call = [self](void (Character::*fn)()) {
        return [self, fn] {
            if (Character* c = self.get()) (c->*fn)();
        };
    };
    // The cast picks the overload of doThrowObject() that takes no arguments.
    AnimationHelper::AddEventAtFrame(anim, "ThrowAnim360+", 22,
                                     call(static_cast<void (Character::*)()>(&Character::doThrowObject)));
    AnimationHelper::AddEventAtFrame(anim, "ThrowAnim360-", 22,
                                     call(static_cast<void (Character::*)()>(&Character::doThrowObject)));
    AnimationHelper::AddEventAtStateExit(anim, "ThrowAnim360+", 0, call(&Character::onThrowAnimEnd));
    AnimationHelper::AddEventAtStateExit(anim, "ThrowAnim360-", 0, call(&Character::onThrowAnimEnd));
    // Rolls and tree cutting are watched on layer 1, throws and the hit reaction on layer 0; a
    // callback on the wrong layer would not see its state end.
    AnimationHelper::AddEventAtStateExit(anim, "RollAnimationLeft", 1, call(&Character::onRollAnimEnd));
    AnimationHelper::AddEventAtStateExit(anim, "RollAnimationRight", 1, call(&Character::onRollAnimEnd));
    AnimationHelper::AddEventAtStateExit(anim, "CutTreeAnim", 1, call(&Character::onCutTreeAnimEnd));
    AnimationHelper::AddEventAtStateExit(anim, "HitReactionAnim", 0, call(&Character::onGiantHitAnimEnd));
}

void Character::initThrowEffect() {
    // Set before anything can fail, so a level without a throw effect is asked once and not every
    // frame.
    throwEffectInited = true;
    eng::SceneObject* fx = LevelLinks::get().newThrowEffect ? LevelLinks::get().newThrowEffect() : nullptr;
    if (!fx) return;
    auto* effect = fx->getComponent<ThrowEffect>();
    if (!effect) return;
    fx->transform().setParent(&transform(), false);
    fx->transform().setLocalPosition(Vec3::zero());
    throwEffect = effect;
    effect->init();
}

// References that have already gone empty are swept out along with this fighter.
void Character::onDestroy() {
    std::erase_if(allCharacters(), [this](const eng::Ref<Character>& c) { return !c || c.get() == this; });
}

// ---------------------------------------------------------------------------------------------
// The per-frame update

bool Character::levelRunning() const { return LevelLinks::started() && !LevelLinks::finished(); }

// Runs in stages, each of which may end the frame: the run-in skips everything, a dead hero only
// lets go of what it holds, and outside a running level fighters still pick targets but stand
// idle. Only after that come the giant's timer, walking and throwing.
void Character::update() {
    if (isSpawnAnim) return;
    if (canBeThrownHeroSize >= 0 && !heroGrowActivated) updateHeroGrowActivation();

    updateObjsInHandScale();
    recheckHitAnimEnd();

    if (isDead && isPlayer) {
        if (ThrowObject* held = getComponentInChildren<ThrowObject>()) held->onOwnerKill();
        return;
    }

    if (!throwEffectInited) initThrowEffect();

    updateMoveDirectionAnim();
    updateEnemy();

    if (!levelRunning()) {
        // The hero may still throw what it holds before the level starts or after it ends; bots
        // may not.
        if (isPlayer && throwObject && !isThrowing) startThrowing();
        setMoveAnimState(false, false, false, false);
        return;
    }

    // Off the arena (over a wall, from a heap beside it) a fighter falls for ever and nothing can
    // reach it: it is out of the fight, or the level could never end.
    if (!isDead && transform().position().y < kFallenOutY) {
        kill(nullptr);
        return;
    }

    const float dt = eng::time().deltaTime;
    // The countdown to the next throw stands still while the giant is moving.
    if (isGiant && !giant.isGiantMoving) {
        giant.leftTimeGiantToThrow -= dt;
        if (giant.leftTimeGiantToThrow <= 0) starGiantThrow();
    }

    eng::Input& in = eng::input();
    // Keyboard shortcuts: Z plays the kill slow motion for the hero's current target without
    // killing it, and M sends giants off to their next place.
    if (in.keyDown(eng::Key::Z) && !isPlayer) {
        Character* hero = CharacterLinks::currentHero();
        if (hero && hero->enemy.get() == this) onEnemyKill();
    }
    if (in.keyDown(eng::Key::M) && isGiant) startGiantMove();

    // A run requested during a throw waits here until the throw is over.
    if (giant.waitGiantRun && !isThrowing) startGiantMove();

    if (isMovingToTarget && controller && controller->enabled()) {
        Vec3 pos = transform().position();
        Vec3 diff = moveToTargetPos - pos;
        float d = std::sqrt(diff.x * diff.x + diff.z * diff.z);
        Vec3 dir = diff.normalized();
        // The most the fighter can cover this frame. At speed 10, multiplier 1 and a 0.02 s frame
        // that is 0.2, so with 0.15 left it is placed on the target instead of overshooting and
        // turning back.
        const float step = speed * speedMul * dt;
        if (d <= step) {
            // Cleared before onGotTotarget(), so a handler that calls moveToTarget() starts a new
            // walk that is not cancelled here.
            isMovingToTarget = false;
            controller->move(Vec3::zero());
            // Only x and z are taken from the target; the fighter keeps the height it stands at.
            transform().setPosition(Vec3(moveToTargetPos.x, transform().position().y, moveToTargetPos.z));
            onGotTotarget();
        } else {
            moveDirection = dir * (speed * speedMul);
            // Recomputed every frame from the unit direction: a strong pull to the ground, not a fall speed.
            moveDirection.y += gravity * -1000.0f * dt;
            controller->move(moveDirection * dt);
        }
    }

    // Bots throw as soon as they hold something. The hero does too, unless the settings make it
    // wait for the pointer to be released. isThrowing keeps a throw in progress from being started
    // again.
    if (throwObject && !isThrowing) {
        const GameSettings* cfg = GameSettings::config();
        if (!isPlayer || !(cfg && cfg->playerThrowsOnMouseUp) || in.pointerUp()) startThrowing();
    }
}

// ---------------------------------------------------------------------------------------------
// Targets

Character* Character::getClosestCharacter(const Character* from, bool ignorePlayer, bool ignoreBots) {
    // Nearest living, active fighter by horizontal distance, or null if the filters leave none. At
    // equal distance the one earlier in the list wins, because only a strictly smaller value
    // replaces it.
    Character* best = nullptr;
    float bestDist = 0;
    const Vec3 p = from->transform().position();
    for (const auto& ref : allCharacters()) {
        Character* c = ref.get();
        // A fighter switched off (a wave that has not come in) is no target.
        if (!c || c->isDead || c == from || !c->object()->activeInHierarchy()) continue;
        if (ignorePlayer && c->isPlayer) continue;
        if (ignoreBots && !c->isPlayer) continue;
        float d = horizontalSqrDistance(c->transform().position(), p);
        if (!best || d < bestDist) {
            best = c;
            bestDist = d;
        }
    }
    return best;
}

void Character::updateEnemy() {
    // The flags are mirrored: the hero looks for bots only, and bots look for the hero only.
    enemy = getClosestCharacter(this, isPlayer, !isPlayer);
    if (!isPlayer) return;

    const GameSettings* cfg = GameSettings::config();
    const Vec3 p = transform().position();
    // A threat must be closer than 80% of the way to the enemy: with the enemy 50 away, only
    // objects within 40 count. Without an enemy the huge value is cut down to the configured
    // limit, or 150 without settings.
    float range =
        enemy ? 0.8f * std::sqrt(horizontalSqrDistance(enemy->transform().position(), p)) : 800000.0f;
    range = eng::clamp(range, 0.0f, cfg ? cfg->maxThreatDistToFocus : 150.0f);
    const float rangeSqr = range * range;

    ThrowObject* best = nullptr;
    float bestDist = 0;
    for (const auto& ref : ThrowObject::AllThrowObjects()) {
        ThrowObject* t = ref.get();
        if (!t || !t->canBeFocusThreat(this)) continue;
        // The current threat is exempt from the look-angle test; otherwise turning towards it
        // would drop it on the next frame.
        if (t != threat.get() && t->isInCharacterLookAng(this)) continue;
        float d = horizontalSqrDistance(t->transform().position(), p);
        if (d >= rangeSqr) continue;
        if (!best || d < bestDist) {
            best = t;
            bestDist = d;
        }
    }
    // Also clears the old threat when nothing qualified.
    threat = best;
}

void Character::OnThrow(ThrowObject* throwObject, Character* initiator, Character* target) {
    // A copy: a notice may create or destroy fighters.
    std::vector<eng::Ref<Character>> list = allCharacters();
    // The thrower is in the list too and gets its own notice. Fighters destroyed by an earlier
    // notice are passed over.
    for (const auto& ref : list)
        if (Character* c = ref.get(); c && c->object()->activeInHierarchy())
            c->onOtherThrow(throwObject, initiator, target);
}

void Character::onOtherThrow(ThrowObject*, Character*, Character*) {}

// Only records the goal; update() does the walking. A second call replaces the goal of a walk
// under way.
void Character::moveToTarget(Vec3 targetPos) {
    if (isDead) return;
    isMovingToTarget = true;
    moveToTargetPos = targetPos;
}

// ---------------------------------------------------------------------------------------------
// Movement animation and controller contacts

void Character::setMoveAnimState(bool isLeftStrafe, bool isRightStrafe, bool isForwardMove,
                                 bool isBackwardMove) {
    eng::Animator* a = animator.get();
    if (!a) return;
    a->setBool("IsStrafeLeft", isLeftStrafe);
    a->setBool("IsStrafeRight", isRightStrafe);
    a->setBool("IsFrowardMove", isForwardMove);
    a->setBool("IsBackwardMove", isBackwardMove);
}

// Picks the walk animation from the angle between the real velocity and the facing direction, so
// it also fits movement that moveToTarget() did not cause. Rolling or standing still clears the
// four flags.
void Character::updateMoveDirectionAnim() {
    Vec3 v = controller ? controller->velocity() : Vec3::zero();
    if (isRolling || v.length() < 0.01f || v == Vec3::zero()) {
        setMoveAnimState(false, false, false, false);
        return;
    }
    float dot = Vec3::dot(v.normalized(), transform().forward());
    // The limit lies about 53 degrees off the facing line. Moving 30 degrees off it gives a dot of
    // about 0.87 and counts as forward; 90 degrees gives 0 and counts as a strafe.
    if (std::fabs(dot) < 0.6f)
        setMoveAnimState(dot <= 0, dot > 0, false, false);
    else
        setMoveAnimState(false, false, dot >= 0, dot < 0);
}

// Handles what the fighter bumps into while walking: a throwable fighter may be caught, a loose
// body may be caught, pushed or both.
void Character::onControllerColliderHit(const eng::ControllerColliderHit& hit) {
    eng::Collider* touched = hit.collider;
    if (!touched) return;

    if (auto* cc = dynamic_cast<eng::CharacterController*>(touched)) {
        Character* other = cc->getComponent<Character>();
        // Catching works on rigid bodies, so the other fighter is represented by the first body of
        // its ragdoll.
        if (other && other != this && other->canBeThrown && !other->allBodies.empty() &&
            other->allBodies.front())
            onCatchColliderHit(other->allBodies.front().get());
        if (CharacterLinks::get().onControllerHitGrowTrigger)
            CharacterLinks::get().onControllerHitGrowTrigger(*cc, *this);
    }

    eng::Rigidbody* body = hit.rigidbody;
    // Kinematic bodies cannot be pushed by velocity. A clearly downward move means the fighter is
    // standing on the body, which must not shoot out from under its feet.
    if (!body || body->isKinematic() || hit.moveDirection.y < -0.3f) return;

    const GameSettings* cfg = GameSettings::config();
    bool allowPush = true;
    ThrowObject* obj = touched->object()->getComponentInParent<ThrowObject>();
    if (cfg && cfg->useCharacterColliderAsCatchCollider) {
        // An ordinary bot must not knock a flying object off course just by touching it.
        if (!isPlayer && !isGiant && obj && obj->isInFly()) allowPush = false;
        // The player picks up by touch even from the air.
        if (obj && (isPlayer || !obj->isInFly())) onCatchColliderHit(body);
    }

    float push = 1;
    // The coefficient applies only if the touched collider and the pushed body belong to the same
    // throwable.
    if (isPlayer && obj && body->getComponentInParent<ThrowObject>() == obj) push = obj->getPushCoef();
    if (allowPush) {
        Vec3 m = hit.moveDirection;
        // Replaces the body's velocity rather than adding to it, and drops the vertical part.
        // Speed 10 with both multipliers at 1 moves the body at 15 along a level push.
        body->setVelocity(Vec3(m.x, 0, m.z) * (speed * 1.5f * speedMul * push));
    }
}

// ---------------------------------------------------------------------------------------------
// Avatars

void Character::changeAvatar(const eng::SceneObject* avatarTemplate) {
    // Falls back to a search that includes switched-off avatars. initAvatar() must follow the
    // swap, because bones, bodies, renderers and clip callbacks are tied to the avatar.
    if (!avatarTemplate) return;
    eng::Animator* cur = animator ? animator.get() : getComponentInChildren<eng::Animator>(true);
    if (!cur) return;
    replaceAvatar(*cur->object(), *avatarTemplate);
    initAvatar();
}

void Character::changeAvatar(int avatarIdx) {
    // Giants and dead fighters keep their avatar; an index outside the list or an empty entry
    // changes nothing.
    if (isGiant || isDead || avatarIdx < 0) return;
    const GameSettings* cfg = GameSettings::config();
    if (!cfg) return;
    const auto& list = isPlayer ? cfg->heroAvatarsTemplates : cfg->enemiesAvatarsTemplates;
    if (size_t(avatarIdx) < list.size() && list[size_t(avatarIdx)])
        changeAvatar(list[size_t(avatarIdx)].get());
}

eng::SceneObject* Character::getHipsBone() const {
    eng::Animator* a = animator.get();
    eng::Transform* t = a ? a->getBoneTransform(eng::HumanBone::Hips) : nullptr;
    return t ? t->object() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Ragdoll, death and revival

void Character::refreshSkinnedRenderers() {
    // The flag ends up on; switching it off first makes this a real change even where it was on
    // already.
    for (auto& r : allSkinedMesheRender)
        if (r) {
            r->setUpdateWhenOffscreen(false);
            r->setUpdateWhenOffscreen(true);
        }
}

// Switching on hands the body over to physics. Switching off clears only the flag: revive()
// restores the controller, the animator and the bodies itself.
void Character::setUsesRagdoll(bool on) {
    if (!on) {
        m_usesRagdoll = false;
        return;
    }
    // A second pass would scale the masses again: 10 becomes 0.05 once but 0.00025 twice, and
    // revive() divides only once.
    if (m_usesRagdoll) return;
    m_usesRagdoll = true;
    // Both go off before the bodies are loosened, so neither keeps driving the fighter against the
    // physics.
    if (controller) controller->setEnabled(false);
    if (animator) animator->setEnabled(false);
    loosenBodies();
}

void Character::loosenBodies() {
    for (auto& b : allBodies) {
        if (!b) continue;
        b->setIsKinematic(false);
        b->setVelocity(Vec3::zero());
        b->setAngularVelocity(Vec3::zero());
        b->object()->setLayer(0);
        b->setMass(b->mass() * 0.005f);
    }
    refreshSkinnedRenderers();
}

// The object hears of it while still referenced; then both hand references go too, so nothing can
// throw it later.
void Character::releaseHeldObject() {
    if (ThrowObject* t = throwObject.get()) t->onOwnerKill();
    throwObject.reset();
    lThrowObject.reset();
    rThrowObject.reset();
}

// Ends a fighter once. Null is allowed for a death without a thrown object, such as a fall, and
// skips the steps that need one. The hero cannot die after the level has finished.
void Character::kill(ThrowObject* killerThrowObject) {
    if (giant.waitesFatalityResponce || (isPlayer && LevelLinks::finished()) || isDead) return;
    // Set before any callback runs, so a nested kill() returns at once.
    isDead = true;

    // The finisher is considered once per giant. If it is offered, the method stops here: the
    // giant counts as dead but gets no ragdoll, kill sound or giant-kill notice.
    if (isGiant && !giant.fatalityChecked && GameSettings::IsFatalityLevel()) {
        giant.isFatalityVictim = true;
        giant.fatalityChecked = true;
        if (CharacterLinks::get().hasFatalityFinisher && CharacterLinks::get().hasFatalityFinisher(*this)) {
            // The giant stays standing, dizzy, until the player answers the finisher offer.
            giant.waitesFatalityResponce = true;
            LevelLinks::call(LevelLinks::get().startFatalityDialog);
            if (animator) animator->crossFadeInFixedTime("DizzyAnim", 0.2f);
            releaseHeldObject();
            return;
        }
    }

    eng::audio().play("kill");
    Effects::Play(Effects::Kind::Kill, transform().position() + Vec3(0, 1, 0));
    if (!isPlayer && !isGiant) LevelLinks::call(LevelLinks::get().addEnemyHit);
    // Called by hand because the ragdoll switches off the animator, whose state exit normally ends
    // a roll.
    onRollAnimEnd();
    if (!isPlayer) onEnemyKill();
    setUsesRagdoll(true);

    if (isGiant) {
        if (killerThrowObject) killerThrowObject->onGiantKill();
        if (CharacterLinks::get().onGiantKill) CharacterLinks::get().onGiantKill();
    }

    // The hero's object turns dynamic so that it drops; this has to precede the release, which
    // forgets the reference.
    if (ThrowObject* held = throwObject.get(); held && isPlayer && held->getComponent<eng::Rigidbody>())
        held->getComponent<eng::Rigidbody>()->setIsKinematic(false);
    // Forgotten as well as released: it lies free now, and a later revive must not take it along.
    releaseHeldObject();

    const GameSettings* cfg = GameSettings::config();
    // Throws the victim along the killer object's flight. It comes after setUsesRagdoll(), since a
    // kinematic hip would ignore the force. Acceleration mode leaves mass out, so the tiny ragdoll
    // mass does not matter: a multiplier of 0.5 gives 1000 along the flight direction.
    if (!isPlayer && cfg && cfg->addonEnemyKillHitImpulseMul != 0 && killerThrowObject &&
        killerThrowObject->body) {
        eng::SceneObject* hips = getHipsBone();
        eng::Rigidbody* hipsBody = hips ? hips->getComponent<eng::Rigidbody>() : nullptr;
        if (hipsBody) {
            Vec3 dir = killerThrowObject->body->velocity().normalized();
            hipsBody->addForce(dir * (cfg->addonEnemyKillHitImpulseMul * 2000.0f),
                               eng::ForceMode::Acceleration);
        }
    }
}

void Character::onEnemyKill() {
    // Bot kills bring no slow motion in giant mode.
    if (!isPlayer && LevelState::run().isGiantMode) return;
    eng::TweenService& tw = eng::TweenService::current();
    // The shared id keeps quick successive kills from stacking slow-motion pulses.
    if (tw.isTweening("EnemyKillAnimation")) return;
    SlowMotionPulse::start(0.35f).setId("EnemyKillAnimation");
}

// Undoes death step by step: drop the held object, reset the animation, clear the action flags,
// take the body back from physics, then clear the arena. It expects a fighter whose ragdoll was
// loosened, because the masses are scaled back without a check.
void Character::revive() {
    releaseHeldObject();

    eng::Transform& root = transform();
    if (controller && controller->enabled()) controller->move(root.forward() * 0.01f);
    setMoveAnimState(false, false, false, false);
    if (eng::Animator* a = animator.get()) {
        a->update(0.01f);
        a->play("Idle", 0, 0.1f);
        root.setPositionAndRotation(root.position(), root.rotation());
        a->cullingMode = eng::AnimatorCullingMode::AlwaysAnimate;
    }
    isRolling = false;
    // An avatar may have a single animator layer, so the second is touched only if present.
    if (eng::Animator* a = animator.get(); a && a->layerCount() > 1) a->play("Idle", 1, 0.1f);

    // Death can cut a throw short before its end callback. With isThrowing left on, update() would
    // never start another throw.
    throwAnimEnded = true;
    isThrowing = false;
    setUsesRagdoll(false);
    if (controller) controller->setEnabled(true);
    if (animator) animator->setEnabled(true);

    const int noHit = layerIndex("NO_HIT_PHYS_LAYER");
    // The mirror of loosenBodies(): kinematic again, no leftover motion, back to the no-hit layer,
    // and the mass divided by the factor it was multiplied with, so 0.05 returns to 10.
    for (auto& b : allBodies) {
        if (!b) continue;
        b->setIsKinematic(true);
        b->setVelocity(Vec3::zero());
        b->setAngularVelocity(Vec3::zero());
        b->object()->setLayer(noHit);
        b->setMass(b->mass() / 0.005f);
    }
    refreshSkinnedRenderers();
    isDead = false;

    // Clear the arena: broken things fall apart, loose pieces drop, enemies reset.
    auto all = eng::findObjectsOfType<ThrowObject>();
    // Two passes over one list gathered beforehand: the breakable objects are broken first, and
    // only then told that their owner is gone.
    for (ThrowObject* t : all)
        if (t->isBreakable) t->breakByParts();
    for (ThrowObject* t : all)
        if (t->isBreakable) t->onOwnerKill();
    // The search includes switched-off pieces, so hidden ones are reset as well.
    for (PartThrowObject* p : eng::findObjectsOfType<PartThrowObject>(true))
        p->onRevive();
    if (CharacterLinks::get().onHeroRevive) CharacterLinks::get().onHeroRevive();
}

// ---------------------------------------------------------------------------------------------
// Run-in spawn, looking, animation queries, grow activation

void Character::spawn(Vec3 spawnPoint) {
    // The fighter's authored place is the goal of the run, not its start: it is moved to the spawn
    // point at its own height and tweened back. update() does nothing meanwhile.
    object()->setActive(true);
    const Vec3 p = transform().position();
    transform().setPosition(Vec3(spawnPoint.x, p.y, spawnPoint.z));
    // A steady 30 units per second: a start 60 away takes 2 seconds.
    const float duration = Vec3::distance(transform().position(), p) / 30.0f;
    isSpawnAnim = true;
    eng::Ref<Character> self(this);
    eng::TweenService::current().move(transform(), p, duration).setEase(eng::Ease::Linear).onComplete([self] {
        if (Character* c = self.get()) c->onSpawnAnimEnd();
    });
    if (isGiant && animator) animator->crossFadeInFixedTime("RunAnim", 0.1f);
}

// Hands control back to update(). A giant also leaves its run animation and draws a fresh delay
// before its first throw.
void Character::onSpawnAnimEnd() {
    isSpawnAnim = false;
    if (!isGiant) return;
    giant.isGiantMoving = false;
    giant.leftTimeGiantToThrow = giantConfig.firstThrowDelay.getRandValue();
    if (animator) animator->crossFadeInFixedTime("Idle", 0.4f);
}

Vec3 Character::lookAtPos() const {
    return lookAtObject ? lookAtObject->transform().position() : transform().position();
}

void Character::setLookAt(Character* lookAtCharacter) {
    const Vec3 own = lookAtPos();
    Vec3 target = lookAtCharacter ? lookAtCharacter->lookAtPos() : Vec3::zero();
    // Levelling both points keeps the fighter upright; it turns only about the vertical axis.
    target.y = own.y;
    if (enemy) transform().setRotation(eng::Quat::lookRotation(target - own));
}

Vec3 Character::getThrowPos() { return transform().position(); }

Vec3 Character::getCurrentForwardLookVector() { return transform().forward(); }

// Looks at layer 0 only and, during a transition, still reports the state being left.
bool Character::getIsPlayingAnim(const std::string& animName) const {
    eng::Animator* a = animator.get();
    return a && a->layerCount() > 0 &&
           a->getCurrentAnimatorStateInfo(0).shortNameHash == eng::Animator::stringToHash(animName);
}

bool Character::getIsPlayingAnimTag(const std::string& tagName) const {
    eng::Animator* a = animator.get();
    if (!a) return false;
    const int tag = eng::Animator::stringToHash(tagName);
    for (int l = 0; l < a->layerCount(); ++l) {
        // Unlike getIsPlayingAnim(), a layer in transition counts as the state it is going to, so
        // a tag matches as soon as the blend starts.
        eng::AnimatorStateInfo info =
            a->isInTransition(l) ? a->getNextAnimatorStateInfo(l) : a->getCurrentAnimatorStateInfo(l);
        if (info.tagHash == tag) return true;
    }
    return false;
}

void Character::updateHeroGrowActivation() {
    if (heroGrowActivated || !CharacterLinks::currentHero()) return;
    // The hero must be more than the threshold in size: a threshold of 3 is met at size 4, since 4
    // - 1 is not below 3.
    if (CharacterLinks::currentHeroSize() - 1 < canBeThrownHeroSize) return;
    // From here on update() no longer polls, so the activation data is applied once.
    heroGrowActivated = true;
    GrowActivateObjMatData::apply(heroGrowActivationData);
}

} // namespace tb
