// The giant behaviour of the fighter: lives and hits with critical hits, runs to points on a circle
// (or straight through the scene) with stomps, timed throws of its own objects and the fatality
// hand-off.
#include "engine/content/instantiate.h"
#include "engine/loop/engine.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "game/characters/character.h"
#include "game/characters/character_links.h"
#include "game/characters/hero.h"
#include "game/characters/throw_object.h"
#include "game/core/platform.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include <cmath>
#include <numbers>

namespace tb {

using eng::Vec3;

namespace {

// One full turn in radians, used to turn angle differences into shares of a lap and the lap time
// into a running speed.
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

} // namespace

// With a positive walkRadius the circle passes through the start position at angle 0: for
// initPos.z 10 and radius 4 the centre is at z 6, and cos 0 adds the 4 back. The raised y is not
// used by giantCirclePoint, which keeps the giant's current height.
Vec3 Character::giantCircleCentre() const { return initPos + Vec3(0, 1, -giantConfig.walkRadius); }

Vec3 Character::giantCirclePoint(float angleRad) const {
    const Vec3 c = giantCircleCentre();
    const float r = std::fabs(giantConfig.walkRadius);
    return Vec3(c.x + std::sin(angleRad) * r, transform().position().y, c.z + std::cos(angleRad) * r);
}

// Applies one hit to a giant: rolls for a critical, takes lives, schedules a run at certain life
// counts, reports to the screens and then either kills the giant or plays the hit animation. Hits
// during a run are ignored. A null object is allowed and counts as 1 damage.
void Character::onGiantHit(ThrowObject* killerThrowObject) {
    if (isDead || giant.isGiantMoving) return;
    ThrowObject* obj = killerThrowObject;
    float damage = obj ? obj->hitDamage() : 1.0f;

    if (const GameSettings* cfg = GameSettings::config();
        cfg && cfg->giantCriticalHitProbabilityPerc > 0 &&
        eng::random().value() < cfg->giantCriticalHitProbabilityPerc / 100.0f) {
        damage *= cfg->giantCriticalHitDamageMultiplier;
        if (CharacterLinks::get().showInform) CharacterLinks::get().showInform("CriticalHitWindow");
    }

    // The damage still needed to reach the next lower multiple of numHitsToMove. With 10 lives and
    // a step of 3 the remainder is 1, so a hit of 1 brings 9 lives and a run. At 9 the remainder
    // is 0 and becomes a full 3, so the next run comes at 6.
    float hitsToRun = std::fmod(giant.giantLifes, giantConfig.numHitsToMove);
    if (hitsToRun == 0) hitsToRun = giantConfig.numHitsToMove;
    giant.giantLifes = std::max(giant.giantLifes - damage, 0.0f);

    // Compared with the damage rather than with the new life count, so a critical hit that jumps
    // over a multiple still starts a run. A deadly hit starts none.
    if (damage >= hitsToRun && giant.giantLifes > 0) {
        // The giant may be destroyed during the half second, so the callback holds a Ref and
        // checks it before the call.
        eng::Ref<Character> self(this);
        platform::delayedCall(0.5f, [self] {
            if (Character* c = self.get()) c->startGiantMove();
        });
    }

    if (CharacterLinks::get().setGiantLifesPerc)
        CharacterLinks::get().setGiantLifesPerc(
            giant.initGiantLifes > 0 ? giant.giantLifes / giant.initGiantLifes * 100 : 0);
    LevelLinks::call(LevelLinks::get().addEnemyHit);
    if (obj) {
        Character* thrownFighter = obj->thisCharacter.get();
        eng::SceneObject* hips = thrownFighter ? thrownFighter->getHipsBone() : nullptr;
        if (LevelLinks::get().onGiantHit)
            LevelLinks::get().onGiantHit(hips ? hips->transform().position() : obj->transform().position());
    }

    // On the deadly hit the bodies' masses are divided after kill has run, so 80 becomes 2. The
    // thrown object is only hidden here, while a hit that leaves lives destroys it further down.
    if (giant.giantLifes <= 0) {
        kill(obj);
        for (auto& b : allBodies)
            if (b) b->setMass(b->mass() / 40);
        if (obj)
            for (eng::Renderer* r : obj->object()->getComponentsInChildren<eng::Renderer>())
                r->setEnabled(false);
        return;
    }

    if (obj) eng::destroy(obj->object());
    // A hit during a swing costs lives but does not break the throw animation. Otherwise the flag
    // raised here makes startGiantMove wait, and recheckHitAnimEnd first lets 100 calls pass
    // before it looks at the animator.
    if (!isThrowing) {
        if (eng::Animator* a = animator.get()) {
            a->play(giant.giantHitAnimName, 0, 0);
            if (a->layerCount() > 1) a->play(giant.giantHitAnimName, 1, 0);
        }
        recheckDelayFrames = 100;
        giant.isPlayingGiantHitAnim = true;
    }
}

// Picks the next angle on the circle and runs there, either along the arc or straight through the
// scene. Both ways end in onGiantMoveEnd, the place that lowers isGiantMoving, and until then hits
// do not count and no second run can start.
void Character::startGiantMove() {
    const std::vector<float>& angles = giantConfig.positionsOnCircle;
    if (!isGiant || giant.isGiantMoving || angles.empty()) return;
    // A run asked for during a swing or hit animation is not dropped: waitGiantRun remembers it,
    // and the flag is lowered when a run really starts.
    if (isThrowing || giant.isPlayingGiantHitAnim) {
        giant.waitGiantRun = true;
        return;
    }
    giant.isGiantMoving = true;
    giant.waitGiantRun = false;

    eng::Random& rnd = eng::random();
    const int count = int(angles.size());
    const int last = giant.lastGiantTargetPosOnCircId;
    int idx;
    if (count > 1 && last >= 0 && last < count) {
        // A draw among the others: skip the last target's slot.
        idx = rnd.range(0, count - 1);
        // With four angles and last at 1, a draw of 0 stays 0, 1 becomes 2 and 2 becomes 3, so the
        // same target never comes twice in a row. A single angle, or no valid last target, takes
        // the plain draw below.
        if (idx >= last) ++idx;
    } else {
        idx = rnd.range(0, count);
    }
    giant.lastGiantTargetPosOnCircId = idx;
    const float target = angles[size_t(idx)] * std::numbers::pi_v<float> / 180;

    eng::Ref<Character> self(this);
    const float lap = giantConfig.runCircTime;
    float duration;
    if (giant.isGiantRunningByCircle) {
        // The share of a lap: a quarter turn with a lap time of 8 takes 2 seconds. The angles are
        // not wrapped, so going from 10 to 350 degrees covers 340 degrees, not 20, and the time
        // matches that longer way.
        duration = std::fabs(target - giant.curGiantCircPosAngRad) / kTwoPi * lap;
        eng::tweens()
            .to(
                this, [this] { return giant.curGiantCircPosAngRad; },
                [this](float a) {
                    giant.curGiantCircPosAngRad = a;
                    transform().setPosition(giantCirclePoint(a));
                },
                target, duration)
            .setEase(eng::Ease::Linear)
            .onComplete([self] {
                if (Character* c = self.get()) c->onGiantMoveEnd();
            });
    } else {
        const Vec3 to = giantCirclePoint(target);
        const Vec3 from = transform().position();
        const float dx = to.x - from.x, dz = to.z - from.z;
        // The pace of a circle run, so both kinds of run look equally fast. With radius 5 and a
        // lap of 10 seconds it is about 3.14 units per second, and 6.28 units take 2 seconds. A
        // zero radius gives no speed and a duration of 0.
        const float speed = std::fabs(giantConfig.walkRadius) * kTwoPi / lap;
        duration = speed > 0 ? std::sqrt(dx * dx + dz * dz) / speed : 0;
        // The straight run ends off the circle's tweened angle: the next circle run starts from it.
        giant.curGiantCircPosAngRad = target;
        eng::tweens().move(transform(), to, duration).setEase(eng::Ease::Linear).onComplete([self] {
            Character* c = self.get();
            if (!c) return;
            const int noHit = eng::Engine::current().content.layers().nameToLayer("NO_HIT_PHYS_LAYER");
            // Puts the bodies on the layer of a living fighter's avatar before the run is declared
            // over. If the project has no such layer the index is negative and the bodies stay as
            // they are.
            for (auto& b : c->allBodies)
                if (b && noHit >= 0) b->object()->setLayer(noHit);
            c->onGiantMoveEnd();
        });
    }
    if (animator) animator->crossFadeInFixedTime("RunAnim", 0.1f);

    const float interval = giantConfig.stompsInterval;
    // Whole intervals that fit in the run: 3.5 seconds with an interval of 1 gives 3 stomps, after
    // 1, 2 and 3 seconds. A run shorter than one interval, or an interval of zero, has none.
    const int stomps = interval > 0 ? int(std::floor(duration / interval)) : 0;
    if (stomps > 0)
        eng::tweens()
            .delayedCall(interval,
                         [self] {
                             if (Character* c = self.get()) c->onGiantStomp();
                         })
            .setLoops(stomps)
            .setUpdate(eng::TweenUpdate::Real);
}

void Character::onGiantStomp() {
    eng::audio().play("giant_stomp");
    if (giantConfig.shakeCameraOnGiantMove)
        if (Hero* h = Hero::current()) h->shakeGiantCamera();
    if (!giantConfig.throwObjsOnGiantMove) return;
    eng::Random& rnd = eng::random();
    // Tosses up every loose body in the scene, leaving out kinematic ones and parts of fighters.
    // The push is given as an acceleration, so mass does not matter: a multiplier of 1 yields 160
    // to 200 upwards.
    for (eng::Rigidbody* b : eng::findObjectsOfType<eng::Rigidbody>()) {
        if (b->isKinematic() || b->getComponentInParent<Character>()) continue;
        b->addForce(Vec3(0, rnd.range(0.8f, 1.0f) * 200 * giantConfig.throwObjsPowerMul, 0),
                    eng::ForceMode::Acceleration);
    }
}

// From here hits count again. The wait for the first throw after a run has its own range, and
// starGiantThrow then draws the later waits from throwIntervals.
void Character::onGiantMoveEnd() {
    giant.isGiantMoving = false;
    giant.leftTimeGiantToThrow = giantConfig.firstThrowDelay.getRandValue();
    if (animator) animator->crossFadeInFixedTime("Idle", 0.4f);
}

// Arms the giant with a copy of its base object, which itself stays in place for the next throw.
// This only fills a hand; the swing and the release are separate steps.
void Character::starGiantThrow() {
    eng::SceneObject* base = giantConfig.throwBaseObject.get();
    if (!isGiant || !base || LevelLinks::finished()) return;
    giant.leftTimeGiantToThrow = giantConfig.throwIntervals.getRandValue();
    eng::SceneObject* clone = eng::instantiate(base, base->transform().parent());
    clone->transform().setPosition(base->transform().position());
    clone->setActive(true);
    auto* obj = clone->getComponent<ThrowObject>();
    auto* body = clone->getComponent<eng::Rigidbody>();
    // Forced, so the object snaps into the hand without the catch sound or the easing of a real
    // catch.
    if (obj && body) putThrowObjectInClosestHand(obj, body, true);
}

// A second way to lower the hit flag besides onGiantHitAnimEnd, for a hit animation that is left
// without its end callback. If the flag stayed up, startGiantMove would go on postponing its runs.
void Character::recheckHitAnimEnd() {
    eng::Animator* a = animator.get();
    if (!isGiant || !giant.isPlayingGiantHitAnim || !a) return;
    if (recheckDelayFrames > 0) {
        --recheckDelayFrames;
        return;
    }
    // The full path hash includes the layer name, so the authored name is tried both as it stands
    // and with the base layer in front. The flag falls only when neither matches the current
    // state.
    const int full = a->getCurrentAnimatorStateInfo(0).fullPathHash;
    if (full != eng::Animator::stringToHash(giant.giantHitAnimName) &&
        full != eng::Animator::stringToHash("Base Layer." + giant.giantHitAnimName))
        giant.isPlayingGiantHitAnim = false;
}

// The wait is over even when no finisher is linked; in that case nothing else happens here.
void Character::activateFatality() {
    giant.waitesFatalityResponce = false;
    if (CharacterLinks::get().activateFatalityFinisher) CharacterLinks::get().activateFatalityFinisher(*this);
}

// Ends the wait with an ordinary death. Both flags are lowered first, so kill meets a fighter that
// counts as living and is no longer waiting for an answer.
void Character::cancelFatality() {
    isDead = false;
    giant.waitesFatalityResponce = false;
    kill(nullptr);
}

} // namespace tb
