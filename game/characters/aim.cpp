/*
 * Stretches and turns an aim line towards a target and keeps a separate marker near its far end.
 * The authored size and angles are recorded in awake(), before any stretching, and later calls
 * work from them. Drags add to the current angles, updateRot() applies these, and onAiming() sets
 * the length and the distance that getThrowPos() relies on.
 */
#include "game/characters/aim.h"
#include "engine/content/reflection.h"
#include "game/core/scene_object_helper.h"
#include <algorithm>
#include <cmath>

namespace tb {

using eng::Vec3;

ENG_COMPONENT(Aim, 0);

void Aim::reflect(eng::ComponentReflector& r) {
    r.field("offsetLineFromTarget", &Aim::offsetLineFromTarget)
        .field("aimEndObject", &Aim::aimEndObject)
        .field("aimEndObjectOffset", &Aim::aimEndObjectOffset);
}

namespace {
constexpr float kMinLength = 0.001f;

float horizontalDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
} // namespace

void Aim::awake() {
    initAimBounds = SceneObjectHelper::getWorldBounds(object());
    initAimRotEulers = transform().localEulerAngles();
    // Taken here rather than when the line first shows: by then the marker may already have been
    // placed along the line, which would lose its authored tilt.
    if (eng::SceneObject* m = aimEndObject.get()) initAimEndObjRot = m->transform().localRotation();
}

// The marker leaves the line's hierarchy so that stretching the line does not stretch it too; from
// then on it has to be shown, hidden and placed separately.
void Aim::start() {
    curAimRotX = initAimRotEulers.x;
    if (eng::SceneObject* m = aimEndObject.get()) m->transform().setParent(nullptr, true);
}

void Aim::SetActive(bool on) {
    object()->setActive(on);
    if (eng::SceneObject* m = aimEndObject.get()) m->setActive(on);
}

bool Aim::activeInHierarchy() const { return object()->activeInHierarchy(); }

void Aim::resetCurRot() {
    curAimRot = initAimRotEulers.y;
    curAimRotX = initAimRotEulers.x;
}

void Aim::addRot(float val) { curAimRot += val; }

void Aim::addRot(float dx, float dy) {
    curAimRot += dx;
    curAimRotX -= dy;
}

// Angles are rebuilt from the running totals, so addRot() shows only after this call.
void Aim::updateRot() { transform().setLocalRotation(eng::Quat::euler(curAimRotX, curAimRot, initAimRotEulers.z)); }

void Aim::onAiming(const eng::SceneObject& target) {
    if (!activeInHierarchy()) SetActive(true);
    eng::Transform& t = transform();
    curAimDist = horizontalDistance(t.position(), target.transform().position());
    const float length = std::max(kMinLength, curAimDist - offsetLineFromTarget);
    // The scale is set outright, not multiplied up frame by frame: bounds 2 deep, a target 10 away
    // and an offset of 1 give 9 / 2 = 4.5.
    float z = length / initAimBounds.size().z;
    // Bounds with no depth would make the scale infinite.
    if (!std::isfinite(z)) z = kMinLength;
    const Vec3 s = t.localScale();
    t.setLocalScale(Vec3(s.x, s.y, z));
    updateAimEndObj();
}

void Aim::updateAimEndObj() {
    eng::SceneObject* m = aimEndObject.get();
    if (!m) return;
    const eng::Transform& t = transform();
    m->transform().setRotation(initAimEndObjRot * t.rotation());
    m->transform().setPosition(t.position() + t.forward() * std::max(kMinLength, curAimDist - aimEndObjectOffset));
}

void Aim::onAimingEnd() {
    if (activeInHierarchy()) SetActive(false);
}

// Follows the line's facing at the distance last measured by onAiming(), so a line turned aside
// gives a point beside the target.
Vec3 Aim::getThrowPos() const { return transform().position() + transform().forward() * curAimDist; }

} // namespace tb
