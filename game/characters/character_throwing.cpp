// Throwing and catching: taking objects into the hands, posing them, keeping their size while the
// fighter grows, the swing and the release at the target.
#include "engine/loop/engine.h"
#include "game/characters/character.h"
#include "game/characters/character_links.h"
#include "game/characters/throw_effect.h"
#include "game/characters/throw_object.h"
#include "game/characters/throw_sound.h"
#include "game/settings/level_state.h"
#include "game/settings/levels_report.h"

namespace tb {

using eng::Vec3;

// With ignoreMultiThrowing one held object is the limit; otherwise one free hand is enough.
bool Character::canPickupThrowObject() const {
    if (ignoreMultiThrowing) return !throwObject;
    return !lThrowObject || !rThrowObject;
}

// Decides whether a touched body is caught. The tests run from the fighter's own state, through
// bodies that belong to other fighters, to the object itself, and whatever passes goes to the
// closest hand.
void Character::onCatchColliderHit(eng::Rigidbody* body) {
    if (isRolling) {
        // Held back and offered again, in order, when the roll ends.
        rollPhaseCatchHits.emplace_back(body);
        return;
    }
    if (isGiant) return;
    if (isDead || !body || body->isKinematic() || !canPickupThrowObject() || isThrowing || !throwAnimEnded)
        return;

    Character* other = body->getComponentInParent<Character>();
    if (other == this) return;
    // Only the hero may grab another fighter, and never a giant or anyone in a duel.
    if (other && (!isPlayer || other->isGiant || LevelState::run().isDuelMode)) return;

    if (other && !other->getComponent<ThrowObject>() && other->canBeThrown &&
        (!other->canBeThrownOnlyDead || other->isDead) && other->heroGrowActivated) {
        // The fighter's body becomes a throwable.
        other->kill(nullptr);
        // Added to the fighter's root, so the search just below finds it from any body part and
        // goes on as with an ordinary object.
        other->object()->addComponent<ThrowObject>();
    }

    ThrowObject* obj = body->getComponentInParent<ThrowObject>();
    if (!obj || (obj->isBreakable && isPlayer) || obj == throwObject.get() || obj->owner.get() == this ||
        !obj->canBeHanded(this))
        return;

    // A fighter that cannot catch still picks up things that are not flying and not fast. The
    // limit is a squared speed, about 8.9: speed 8 gives 64 and is accepted, 9 gives 81 and is
    // refused.
    if (!canCatchThrownObjects) {
        if (obj->isInFly()) return;
        if (obj->body && obj->body->velocity().sqrLength() > 80) return;
    }

    putThrowObjectInClosestHand(obj, body, false);
}

void Character::onCatchColliderHitExit(eng::Rigidbody* body) {
    if (!isRolling) return;
    // A body that leaves the catch volume during the roll must not be caught when the roll ends.
    // All its entries go, in case it entered more than once.
    std::erase_if(rollPhaseCatchHits, [body](const eng::Ref<eng::Rigidbody>& b) { return b.get() == body; });
}

void Character::putThrowObjectInClosestHand(ThrowObject* obj, eng::Rigidbody* body, bool force) {
    if (isDead || !obj) return;
    // Enemies cannot catch the hero's super-mode throws.
    if (!isPlayer && obj->isInFly() && obj->isSuperModeThrow) return;
    if (isPlayer && obj->isInFly()) LevelsReport::heroCaught();
    throwObject = obj;

    // With exactly one hand free, that hand takes the object whatever the distance. With both free
    // or both full the nearer one does; a missing hand counts as extremely far, and a tie goes to
    // the right.
    const bool leftFree = !lThrowObject, rightFree = !rThrowObject;
    bool left;
    if (leftFree != rightFree) {
        left = leftFree;
    } else {
        const Vec3 p = obj->transform().position();
        const float dl =
            leftHandTrasform ? Vec3::distance(leftHandTrasform->transform().position(), p) : 1e30f;
        const float dr =
            rightHandTrasform ? Vec3::distance(rightHandTrasform->transform().position(), p) : 1e30f;
        left = dl < dr;
    }
    putThrowObjectInHand(left, obj, body, force);
}

void Character::putThrowObjectInLeftHand(ThrowObject* obj, eng::Rigidbody* body, bool force) {
    putThrowObjectInHand(true, obj, body, force);
}

void Character::putThrowObjectInRightHand(ThrowObject* obj, eng::Rigidbody* body, bool force) {
    putThrowObjectInHand(false, obj, body, force);
}

// Fills the hand slot and poses the object. With an authored pose it becomes a child of the hand;
// without one it keeps its parent and the hand is passed to onHanded as the thing to follow.
void Character::putThrowObjectInHand(bool left, ThrowObject* obj, eng::Rigidbody* body, bool force) {
    if (isDead || !obj) return;
    if (!force) eng::audio().play("catch");
    throwObject = obj;
    (left ? lThrowObject : rThrowObject) = obj;
    // The world size is noted before the object gets a new parent, so updateObjsInHandScale can
    // restore it while the fighter grows.
    eng::Transform& ot = obj->transform();
    (left ? lThrowObjectInitScale : rThrowObjectInitScale) = ot.lossyScale();
    throwObjectIsLeftHand = left;

    eng::SceneObject* hand = (left ? leftHandTrasform : rightHandTrasform).get();
    const TOPos& pose = left ? obj->leftHandPos : obj->rightHandPos;
    eng::SceneObject* follow = nullptr;
    if (pose.isSet() && hand) {
        ot.setParent(&hand->transform(), true);
        // The hand's scale grows with the fighter, so the offset is divided by the growth: at
        // double size 0.3 becomes 0.15 and still measures 0.3 in the world.
        const Vec3 localPos = pose.position / (transform().localScale().x / initScale.x);
        const eng::Quat localRot = eng::Quat::euler(pose.rotation);
        // A forced object takes its pose at once; a caught one glides into the hand.
        if (force) {
            ot.setLocalPosition(localPos);
            ot.setLocalRotation(localRot);
        } else {
            eng::TweenService::current().moveLocal(ot, localPos, 0.15f).setEase(eng::Ease::OutQuad);
            eng::TweenService::current().rotateLocal(ot, localRot, 0.25f).setEase(eng::Ease::OutQuad);
        }
    } else {
        follow = hand;
    }
    obj->onHanded(this, body, follow);
}

// Keeps held objects at their original world size and offset while the fighter changes size. It
// does nothing until the scale differs from the one last handled.
void Character::updateObjsInHandScale() {
    const Vec3 scale = transform().localScale();
    if (scale == lastCharScale) return;
    lastCharScale = scale;
    const float grow = scale.x / initScale.x;
    for (int hand = 0; hand < 2; ++hand) {
        const bool left = hand == 0;
        ThrowObject* obj = (left ? lThrowObject : rThrowObject).get();
        eng::SceneObject* bone = (left ? leftHandTrasform : rightHandTrasform).get();
        if (!obj || !bone) continue;
        const TOPos& pose = left ? obj->leftHandPos : obj->rightHandPos;
        eng::Transform& ot = obj->transform();
        // Objects that merely follow the hand are not its children and do not inherit its scale,
        // so they need no correction.
        if (ot.parent() != &bone->transform() || !pose.isSet()) continue;
        const Vec3 initWorld = left ? lThrowObjectInitScale : rThrowObjectInitScale;
        // If the fighter doubles, an object of world size 1 shows as 2, and the factor 1/2 brings
        // it back. Only x is compared, so growth is taken to be uniform.
        ot.setLocalScale(ot.localScale() * (initWorld.x / ot.lossyScale().x));
        ot.setLocalPosition(pose.position / grow);
    }
}

void Character::startThrowing() {
    // The hand filled last decides the side of the swing: -1 for left, 1 for right.
    if (throwObject) startThrowing(throwObjectIsLeftHand ? -1 : 1);
}

void Character::startThrowing(int dir) {
    // Opponents need an enemy to swing at, while the hero may also throw with no target.
    if (!throwObject || isDead || (!isPlayer && !enemy)) return;
    setMoveAnimState(false, false, false, false);
    isThrowing = true;
    const char* state = dir <= 0 ? "ThrowAnim360+" : "ThrowAnim360-";
    if (eng::Animator* a = animator.get()) {
        a->crossFadeInFixedTime(state, 0.35f, 0, 0);
        if (a->layerCount() > 1) a->crossFadeInFixedTime(state, 0.35f, 1, 0);
        a->setFloat("ThrowAnimationSpeedMul", 1);
    }
    if (ThrowEffect* fx = throwEffect.get()) fx->play(dir);
}

void Character::doThrowObject() { doThrowObject(std::nullopt); }

// Releases whatever both hands hold, and needs a swing begun by startThrowing. It settles the
// target first, then the destination, then throws, tells the other fighters and empties the hands.
void Character::doThrowObject(std::optional<Vec3> throwDest) {
    if (!throwObject || isDead || !isThrowing || (!isPlayer && !enemy)) return;

    bool giantInvolved = isGiant || (enemy && enemy->isGiant);

    if (isPlayer) {
        LevelsReport::heroThrew();
        if (CharacterLinks::get().onHeroThrow) CharacterLinks::get().onHeroThrow();
        if (!enemy) {
            enemy.reset();
            // A hero without an enemy aims at the first fighter marked as a fatality victim, if
            // there is one.
            for (const auto& c : allCharacters())
                if (c && c->giant.isFatalityVictim) {
                    enemy = c;
                    break;
                }
        }
    }

    Character* target = enemy.get();
    if (!target) {
        // Without a target the objects go to a point 5 units ahead, replacing any destination the
        // caller gave.
        throwDest = transform().position() + getCurrentForwardLookVector() * 5.0f;
    } else if (giantInvolved) {
        if (throwDest) {
            // Against a giant, or from one, a given destination keeps its x and z but takes the
            // height of the target's aim point.
            throwDest = Vec3(throwDest->x, target->lookAtPos().y, throwDest->z);
        } else if (target->hasThrowPos) {
            throwDest = target->getThrowPos();
        } else {
            const Vec3 p = target->transform().position();
            throwDest = Vec3(p.x, target->lookAtPos().y, p.z);
        }
    }
    // Reached by throws between normal fighters, since the giant branch above has always set a
    // destination. A target with its own throw position is then handled like a giant throw.
    if (target && !throwDest && target->hasThrowPos) {
        throwDest = target->getThrowPos();
        giantInvolved = true;
    }

    const bool isGiantThrow = giantInvolved || (isPlayer && LevelState::run().isAimMode);

    // Remembered for the sound and the notice. With two objects held, both fly at the same target
    // but only this one is announced.
    ThrowObject* thrown = throwObject.get();
    if (ThrowObject* l = lThrowObject.get()) l->throwAtTheEnemy(target, throwDest, isGiantThrow);
    if (ThrowObject* r = rThrowObject.get()) r->throwAtTheEnemy(target, throwDest, isGiantThrow);

    if (thrown) eng::audio().play(throwSoundFor(*thrown));
    // The notice goes out while the hands are still filled and isThrowing is still true, so
    // fighters reacting to it see the thrower in that state. The slots are emptied only
    // afterwards.
    OnThrow(thrown, this, target);
    throwObject.reset();
    lThrowObject.reset();
    rThrowObject.reset();
    isThrowing = false;
}

} // namespace tb
