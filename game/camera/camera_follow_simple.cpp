/*
 * Moves the camera a fraction of the way to its target plus an offset in each late update, then
 * turns it by the same fraction if it is to look at the target. The offset and the starting angles
 * are taken in start(), and a change of target takes the offset afresh. Without a target the
 * camera stays where it is.
 */
#include "game/camera/camera_follow_simple.h"
#include "engine/content/reflection.h"
#include "engine/core/log.h"
#include "engine/math/math_util.h"

namespace tb {

using eng::Quat;
using eng::Vec3;

ENG_COMPONENT(CameraFollowSimple, 0);

void CameraFollowSimple::reflect(eng::ComponentReflector& r) {
    r.field("target", &CameraFollowSimple::target)
        .field("freezeX", &CameraFollowSimple::freezeX)
        .field("freezeY", &CameraFollowSimple::freezeY)
        .field("freezeZ", &CameraFollowSimple::freezeZ)
        .field("laziness", &CameraFollowSimple::laziness)
        .field("freezeRotX", &CameraFollowSimple::freezeRotX)
        .field("freezeRotY", &CameraFollowSimple::freezeRotY)
        .field("freezeRotZ", &CameraFollowSimple::freezeRotZ)
        .field("lookAtTarget", &CameraFollowSimple::lookAtTarget)
        .field("takeOffsetFromInitialPos", &CameraFollowSimple::takeOffsetFromInitialPos)
        .field("generalOffset", &CameraFollowSimple::generalOffset)
        .field("smoothXFollow", &CameraFollowSimple::smoothXFollow)
        .field("smoothXFollowCoef", &CameraFollowSimple::smoothXFollowCoef);
}

void CameraFollowSimple::takeOffset() {
    if (takeOffsetFromInitialPos && target)
        generalOffset = transform().position() - target->transform().position();
}

void CameraFollowSimple::start() {
    lastTarget = target;
    takeOffset();
    initRotEulers = transform().eulerAngles();
}

// lastTarget is left alone, so for a different target the next lateUpdate takes the offset again,
// from the positions at that moment.
void CameraFollowSimple::setNewTarget(eng::SceneObject* t) {
    target = t;
    takeOffset();
}

void CameraFollowSimple::lateUpdate() {
    if (target.get() != lastTarget.get()) {
        lastTarget = target;
        takeOffset();
    }
    eng::SceneObject* t = target.get();
    if (!t) {
        if (!warningAlreadyShown) {
            warningAlreadyShown = true;
            eng::log::warning("Warning: You should specify a target in the simpleCamFollow script.");
        }
        return;
    }
    eng::Transform& cam = transform();
    const Vec3 here = cam.position();
    const Vec3 goal = t->transform().position();
    whereCameraShouldBe = goal + generalOffset;
    // A frozen axis aims at the camera's own coordinate, which leaves the lerp nothing to move.
    if (freezeX) whereCameraShouldBe.x = here.x;
    if (freezeY) whereCameraShouldBe.y = here.y;
    if (freezeZ) whereCameraShouldBe.z = here.z;
    const float f = 1 / laziness;
    Vec3 p = Vec3::lerp(here, whereCameraShouldBe, f);
    // A second step on top of the lazy one: with laziness 10, a coefficient of 0.3 and x not
    // frozen, it covers 0.1 + 0.9 * 0.3 = 0.37 of the gap per frame.
    if (smoothXFollow) p.x = eng::lerp(p.x, goal.x + generalOffset.x, smoothXFollowCoef);
    cam.setPosition(p);
    if (!lookAtTarget) return;
    // Looks from the position just set, not from the old one, so the turn matches this frame's
    // move.
    Vec3 e = Quat::lookRotation(goal - p).eulerAngles();
    if (freezeRotX) e.x = initRotEulers.x;
    if (freezeRotY) e.y = initRotEulers.y;
    if (freezeRotZ) e.z = initRotEulers.z;
    cam.setRotation(Quat::slerp(cam.rotation(), Quat::euler(e), f));
}

} // namespace tb
