// The hero's touch controls: the per-frame turn and joystick walk, and the two swipe detectors
// that turn a quick flick of the finger into a roll along the ground.
#include "engine/loop/engine.h"
#include "engine/physics/character_controller.h"
#include "game/characters/hero.h"
#include "game/characters/throw_object.h"
#include "game/settings/game_settings.h"

namespace tb {

using eng::Quat;
using eng::Vec2;
using eng::Vec3;

namespace {

// A held pointer accumulates its time up to here; past it a touch is spent (one roll per touch).
constexpr float kSpentTouch = 100000;

// Finger travel is measured in centimetres, so a swipe needs the same movement on screens of
// different density. 1.8 applies when no settings are loaded.
float swipeMinCm() {
    const GameSettings* cfg = GameSettings::config();
    return cfg ? cfg->minSwipePhysSize_cm : 1.8f;
}

float swipeMaxSeconds() {
    const GameSettings* cfg = GameSettings::config();
    return cfg ? cfg->timeToDetectSwipe : 0.4f;
}

} // namespace

void Hero::moveWithGravity(Vec3 horizontalVelocity) {
    eng::CharacterController* cc = controller.get();
    // With no enabled controller nothing moves, and moveDirection keeps its last value.
    if (!cc || !cc->enabled()) return;
    const float dt = eng::time().deltaTime;
    moveDirection = horizontalVelocity;
    // Recomputed each frame: a firm pull to the ground, not an accumulated fall.
    moveDirection.y += gravity * dt * -1000.0f;
    cc->move(moveDirection * dt);
}

void Hero::updateLook(bool force) {
    updateThreatFocus();

    float dt = eng::time().deltaTime;
    // The turn keeps its real-time pace while the threat focus slows the game.
    if (isThreatFocusAnim && eng::time().timeScale > 0) dt /= eng::time().timeScale;
    // Share of the remaining turn made this frame: about 0.04 at 60 frames a second, while a
    // forced look uses 1 and arrives at once.
    const float t = force ? 1.0f : dt * 2.3f;

    Character* target = enemy.get();
    const Vec3 own = lookAtPos();
    const Vec3 targetPos = target ? target->lookAtPos() : Vec3::zero();
    Vec3 aimDir = (targetPos - own).normalized();
    // Limits how steeply the view tilts up, except towards a giant. A direction of 0.6 along and
    // 0.8 up is cut to 0.4 up and, once normalized, ends near 0.55, about 34 degrees.
    if (aimDir.y > 0.4f && !(target && target->isGiant)) {
        aimDir.y = 0.4f;
        aimDir = aimDir.normalized();
    }

    eng::Transform& root = transform();
    eng::Transform* anchor = lookAtEnemyCont ? &lookAtEnemyCont->transform() : nullptr;
    const Quat anchorTarget =
        target ? Quat::lookRotation(aimDir) : (anchor ? anchor->rotation() : Quat::identity());

    // The body faces the threat in focus rather than the enemy, while the container and its camera
    // stay on the enemy. Levelling the point to the hero's own height keeps the body upright.
    Vec3 facePoint = targetPos;
    if (ThrowObject* faced = threatIsLookingAt.get()) facePoint = faced->transform().position();
    facePoint.y = own.y;
    const Quat bodyTarget = target ? Quat::lookRotation(facePoint - own) : root.rotation();

    // The body turns first because the container is its child and is carried along; setting the
    // container afterwards gives it the intended world rotation.
    root.setRotation(Quat::slerp(root.rotation(), bodyTarget, t));
    if (anchor) anchor->setRotation(Quat::slerp(anchor->rotation(), anchorTarget, t));

    if (Joystick* j = joystick.get()) {
        const Vec2 d = j->direction;
        // Uses the facing just set, so the stick is relative to the turned body. Normalizing makes
        // a slight tilt walk at full speed.
        moveWithGravity((root.forward() * d.y + root.right() * d.x).normalized() * speed);
    }
}

void Hero::updateRollControls() {
    if (useRollsInMove) {
        updateRollInMoveControls();
        return;
    }
    eng::Input& in = eng::input();
    const Vec2 p = in.pointerPosition();
    if (in.pointerDown()) {
        mDownPos = p;
        elapsedMDown = 0;
    }
    if (!in.pointerHeld()) return;
    if (elapsedMDown < kSpentTouch) elapsedMDown += eng::time().deltaTime;
    if (elapsedMDown >= swipeMaxSeconds()) return; // too slow for a swipe, or already rolled
    const float cm = (p - mDownPos).length() / GameSettings::screenPixelsPerCm();
    if (cm > swipeMinCm()) {
        // Marked as spent before the roll, so holding or dragging on cannot roll again; only a new
        // press resets the time.
        elapsedMDown = kSpentTouch;
        doRollFromSwipe(mDownPos, p);
    }
}

// Variant for a finger that stays down to steer: it keeps a history of positions and looks for a
// flick in the latest part of the drag, so no new press is needed.
void Hero::updateRollInMoveControls() {
    eng::Input& in = eng::input();
    const Vec2 p = in.pointerPosition();
    if (in.pointerDown()) {
        mDownPos = p;
        curMRollsDataIdx = 0;
    }
    if (!in.pointerHeld()) return;

    // A full history drops its oldest sample, which keeps the write index inside the array during
    // a long drag.
    if (curMRollsDataIdx >= kRollsDataSize - 1) {
        curMRollsDataIdx = kRollsDataSize - 1;
        for (int i = 0; i < kRollsDataSize - 1; ++i) {
            mRollsDataPos[size_t(i)] = mRollsDataPos[size_t(i + 1)];
            mRollsDataTime[size_t(i)] = mRollsDataTime[size_t(i + 1)];
        }
    }
    const int newest = curMRollsDataIdx;
    const float now = float(eng::time().realtimeSinceStartup);
    mRollsDataPos[size_t(newest)] = p;
    mRollsDataTime[size_t(newest)] = now;

    const float minPx = swipeMinCm() * GameSettings::screenPixelsPerCm();
    const float maxAge = swipeMaxSeconds();
    int swipeStart = -1;
    // Searches from new to old and stops at the first sample far enough away, so the roll follows
    // the latest movement and not earlier steering. Times only grow older going back, so one
    // sample past the limit ends the search.
    for (int i = newest - 2; i >= 0; --i) {
        if (now - mRollsDataTime[size_t(i)] > maxAge) break;
        const Vec2 d = mRollsDataPos[size_t(i)] - p;
        if (d.x * d.x + d.y * d.y > minPx * minPx) {
            swipeStart = i;
            break;
        }
    }

    // The history restarts during a roll and after a detected swipe, so the same movement cannot
    // trigger a second roll.
    curMRollsDataIdx = isRolling ? 0 : curMRollsDataIdx + 1;
    if (swipeStart >= 0) {
        curMRollsDataIdx = 0;
        doRollFromSwipe(mRollsDataPos[size_t(swipeStart)], p);
    }
}

bool Hero::swipeToGroundDirection(Vec2 from, Vec2 to, Vec3& dir) const {
    eng::Camera* cam = camera.get();
    if (!cam) return false;
    float enterA = 0, enterB = 0;
    const eng::Ray a = cam->screenPointToRay(from);
    const eng::Ray b = cam->screenPointToRay(to);
    if (!swipeTestPlane.raycast(a, enterA) || !swipeTestPlane.raycast(b, enterB)) return false;
    // The difference of the two ground points, not normalized: its length is the distance swiped
    // along the plane. On failure dir is left untouched.
    dir = b.point(enterB) - a.point(enterA);
    return true;
}

void Hero::doRollFromSwipe(Vec2 from, Vec2 to) {
    Vec3 dir;
    if (swipeToGroundDirection(from, to, dir)) doRoll(dir);
}

} // namespace tb
