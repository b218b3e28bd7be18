// Rolls and hit reactions: the dodge roll driven in physics steps, and the hit rule of the
// fighter's hit volume.
#include "engine/loop/engine.h"
#include "game/characters/character.h"
#include "game/characters/throw_object.h"
#include "game/core/effects.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"

namespace tb {

using eng::Vec3;

// Starts a roll unless the level forbids rolls or the fighter is rolling, dead or in a swing. The
// tween then calls rollUpdate step by step and finally onRollAnimEnd.
void Character::doRoll(Vec3 dir) {
    if (!LevelState::run().useRolls || isRolling || isDead || isThrowing) return;

    rollTweener.kill();
    isRolling = true;
    eng::audio().play("roll");
    rollPhaseCatchHits.clear();
    rollDir = dir.normalized();
    setMoveAnimState(false, false, false, false);

    if (eng::Animator* a = animator.get()) {
        // Chosen by world axis, not by where the fighter faces: (0,0,1) has a dot product of 1 and
        // plays the left state, (1,0,0) has 0 and plays the right one.
        a->play(std::fabs(Vec3::dot(rollDir, Vec3::forward())) > 0.5f ? "RollAnimationLeft"
                                                                      : "RollAnimationRight");
        if (eng::SceneObject* rot = animationRotCont.get()) {
            // The container is reset before the animator moves in with its world pose kept, and is
            // turned afterwards. The model therefore turns with it while the root keeps its own
            // rotation.
            rot->transform().setLocalPose(Vec3::zero(), eng::Quat::identity());
            a->transform().setParent(&rot->transform(), true);
            rot->transform().setRotation(eng::Quat::lookRotation(rollDir, Vec3::up()));
        }
    }
    rollStartPos = transform().position();

    m_rollValue = 0;
    // Runs on physics steps because rollUpdate moves by fixedDeltaTime on each call.
    rollTweener = eng::TweenService::current()
                      .to(
                          this, [this] { return m_rollValue; },
                          [this](float v) {
                              m_rollValue = v;
                              rollUpdate(v);
                          },
                          1.0f, kRollTime)
                      .setEase(eng::Ease::Linear)
                      .setUpdate(eng::TweenUpdate::Physics)
                      .onComplete([this] { onRollAnimEnd(); });
}

void Character::rollUpdate(float) {
    if (isDead) return;
    const float dt = eng::time().fixedDeltaTime;
    const GameSettings* cfg = GameSettings::config();
    const Vec3 h = rollDir * ((cfg ? cfg->rollMoveSpeed : 6.0f) * dt * speedMul);
    moveDirection = Vec3(h.x, dt * (h.y + gravity * dt * -1000.0f), h.z);
    if (controller && controller->enabled()) controller->move(moveDirection);
}

void Character::onRollAnimEnd() {
    if (!isRolling) return;
    // Lowered before the held bodies are offered again, or onCatchColliderHit would just store
    // them once more.
    isRolling = false;
    if (eng::SceneObject* rot = animationRotCont.get())
        rot->transform().setLocalRotation(eng::Quat::identity());
    if (eng::Animator* a = animator.get())
        a->transform().setParent(initAnimatorParent ? &initAnimatorParent->transform() : &transform(), true);
    // Swapped into a local list, so the loop does not depend on the member while the catch code
    // runs.
    std::vector<eng::Ref<eng::Rigidbody>> held;
    held.swap(rollPhaseCatchHits);
    for (auto& b : held)
        onCatchColliderHit(b.get());
}

void Character::onCharacterHitColliderHit(eng::Collider& collider) {
    if (isDead) return;

    ThrowObject* obj = collider.object()->getComponentInParent<ThrowObject>();
    // A disabled ThrowObject does not count, so the search goes on from the parent above it until
    // an enabled one or the top is reached.
    while (obj && !obj->enabled()) {
        eng::Transform* up = obj->transform().parent();
        obj = up ? up->object()->getComponentInParent<ThrowObject>() : nullptr;
    }
    // An object hurts only once it has been thrown, and not the fighter who holds or owns it.
    if (!obj || obj == throwObject.get() || obj->owner.get() == this || !obj->throwedOnce) return;

    eng::Rigidbody* b = collider.attachedRigidbody();
    // A loose body at speed 3 is harmless to a normal fighter, one at 5 is not. Giants, kinematic
    // bodies and colliders without a body skip this speed test.
    if (b && !b->isKinematic() && b->velocity().length() < kMinHurtSpeed && !isGiant) return;

    eng::audio().play("hit");
    Effects::Play(Effects::Kind::Hit, obj->transform().position());
    if (isGiant)
        onGiantHit(obj);
    else if (obj->canKill(this))
        kill(obj);
}

} // namespace tb
