/*
 * Each updateLook() call turns two things independently: the camera anchor toward the current
 * enemy, and a container holding the avatar toward the joystick heading. Movement then follows the
 * container's forward, so the root can move without turning. start() builds that container,
 * updateLook() hangs the animator under it outside rolls, and doRoll() hands the animator back to
 * its initial parent before the base roll begins.
 */
#include "game/characters/hero_direct_controls.h"
#include "engine/loop/engine.h"
#include "engine/physics/character_controller.h"
#include "game/settings/level_state.h"
#include <cmath>

namespace tb {

using eng::Quat;
using eng::Vec3;

ENG_COMPONENT(HeroDirectControls, 0);

void HeroDirectControls::reflect(eng::ComponentReflector& r) {
    Hero::reflect(r);
    r.field("controlSpeedByJoystick", &HeroDirectControls::controlSpeedByJoystick);
}

void HeroDirectControls::start() {
    Hero::start();
    eng::SceneObject* cont = eng::SceneObject::create("AnimationControlRotCont", &transform());
    cont->transform().setLocalPosition(Vec3::zero());
    cont->setActive(true);
    animationControlRotCont = cont;
    // Read before updateLook() first re-parents the animator, so that both re-parentings can put
    // back this same local rotation.
    if (eng::Animator* a = animator.get()) initAnimatorLocRotation = a->transform().localRotation();
}

// The arguments are ignored and forward is worked out from input and hero state. updateLook() can
// therefore pass four false values and still get a run while the pointer is held.
void HeroDirectControls::setMoveAnimState(bool, bool, bool, bool) {
    const Joystick* j = joystick.get();
    const bool pushing = !controlSpeedByJoystick || !j || j->speedCoef() > 0;
    const bool forward =
        !isRolling && !isDead && eng::input().pointerHeld() && pushing && levelStarted() && !levelFinished();
    Character::setMoveAnimState(false, false, forward, false);
}

// During the roll updateLook() goes on turning the container without the avatar, and re-attaches
// the avatar on its first call after isRolling clears.
void HeroDirectControls::doRoll(Vec3 dir) {
    eng::Animator* a = animator.get();
    if (a && initAnimatorParent) {
        a->transform().setParent(&initAnimatorParent->transform(), false);
        a->transform().setLocalRotation(initAnimatorLocRotation);
    }
    Hero::doRoll(dir);
}

void HeroDirectControls::updateLook(bool force) {
    eng::Animator* a = animator.get();
    eng::SceneObject* cont = animationControlRotCont.get();
    if (!isRolling && a && cont && a->transform().parent() != &cont->transform()) {
        a->transform().setParent(&cont->transform(), false);
        a->transform().setLocalRotation(initAnimatorLocRotation);
    }

    const float dt = eng::time().deltaTime;
    const float snap = force ? 1.0f : 0.0f;

    // The anchor turns to the target as with the standard hero; the root itself does not turn.
    Character* target = enemy.get();
    if (eng::SceneObject* anchorObj = lookAtEnemyCont.get(); anchorObj && target) {
        Vec3 aimDir = (target->lookAtPos() - lookAtPos()).normalized();
        // The cap is applied before renormalising, so the final y can exceed 0.4: a direction with
        // y 0.8 and horizontal part 0.6 becomes 0.4 and 0.6, then about 0.55 and 0.83, which
        // lowers the pitch from 53 to 34 degrees.
        if (aimDir.y > 0.4f && !target->isGiant) {
            aimDir.y = 0.4f;
            aimDir = aimDir.normalized();
        }
        eng::Transform& anchor = anchorObj->transform();
        anchor.setRotation(Quat::slerp(anchor.rotation(), Quat::lookRotation(aimDir), snap + dt * 2.3f));
    }

    Joystick* j = joystick.get();
    const bool started = levelStarted();
    if (cont && (isRolling || (j && started))) {
        const eng::Vec2 d = j ? j->direction : eng::Vec2();
        const float cameraYaw = camera ? camera->transform().rotation().eulerAngles().y : 0.0f;
        // atan2(x, y) measures from screen up: a knob pushed right gives 90 degrees, and a camera
        // yaw of 30 makes the heading 120. A zero direction gives the camera's own yaw.
        const Quat heading = Quat::euler(0, std::atan2(d.x, d.y) * eng::kRad2Deg + cameraYaw, 0);
        eng::Transform& ct = cont->transform();
        ct.setRotation(Quat::slerp(ct.rotation(), heading, snap + dt * 7.0f));
    }

    if (isRolling || !j || !started) return;
    eng::Input& in = eng::input();
    if (in.pointerHeld() && cont) {
        const float coef = controlSpeedByJoystick ? j->speedCoef() : 1.0f;
        moveWithGravity(cont->transform().forward() * (speed * coef * speedMul));
        // With speed control on, a knob in the dead zone gives coef 0 and falls through, so the
        // run animation is switched off although the pointer is held.
        if (coef * speedMul != 0) return; // the movement booleans stay as they are
    } else {
        moveWithGravity(Vec3::zero());
    }
    setMoveAnimState(false, false, false, false);
}

} // namespace tb
