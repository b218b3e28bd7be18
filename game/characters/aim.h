#pragma once
// The aim line of aim-mode levels: a component on the hero's child "Aim" (kept under the hero's
// "LookAtEnemyCont", which faces the target). The line's object holds a mesh that starts at its
// origin and runs along its local +z; its z scale stretches it from the hero to just short of the
// target. An optional marker stands at the line's end; it lives in the scene root once the line
// first shows, so it keeps its own size. Dragging turns the line (the hero's aim input), and an
// aim-mode throw flies to its end point.
#include "engine/core/schema_fwd.h"
#include "engine/math/geometry.h"
#include "engine/math/quat.h"
#include "engine/scene/component.h"

namespace tb {

class Aim : public eng::Component {
public:
    // Authored.
    float offsetLineFromTarget = 0;
    eng::Ref<eng::SceneObject> aimEndObject;
    float aimEndObjectOffset = 0;

    // Run-time.
    eng::Bounds initAimBounds;  // world bounds of the line at creation
    eng::Vec3 initAimRotEulers; // local Euler angles at creation
    float curAimRot = 0;        // yaw, degrees
    float curAimRotX = 0;       // pitch, degrees
    eng::Quat initAimEndObjRot; // the marker's local rotation as authored
    float curAimDist = 0;       // horizontal distance to the target when last aimed

    // Shows or hides the line and its marker.
    void SetActive(bool on);
    bool activeInHierarchy() const;
    void resetCurRot();
    void addRot(float val);
    void addRot(float dx, float dy);
    void updateRot();
    // Shows the line and stretches it towards `target`.
    void onAiming(const eng::SceneObject& target);
    void updateAimEndObj();
    void onAimingEnd();
    // Where an aim-mode throw goes: the line's end, `curAimDist` along it.
    eng::Vec3 getThrowPos() const;

    static void reflect(eng::ComponentReflector& r);
    void awake() override;
    void start() override;
};

} // namespace tb
