#pragma once
// A general follow camera: keeps its object at an offset from `target`, lazily (a fixed fraction
// of the way each frame), with any position axis frozen, and optionally turns towards the target
// with any rotation axis kept at its initial value. The offset is, by default, where the camera
// starts relative to the target. (In level scenes the hero moves the camera itself.)
#include "engine/core/schema_fwd.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"

namespace tb {

class CameraFollowSimple : public eng::Component {
public:
    // Authored.
    eng::Ref<eng::SceneObject> target;
    bool freezeX = false, freezeY = false, freezeZ = false;
    float laziness = 10; // the camera moves 1 / laziness of the way per frame
    bool freezeRotX = false, freezeRotY = false, freezeRotZ = false;
    bool lookAtTarget = true;
    bool takeOffsetFromInitialPos = true;
    eng::Vec3 generalOffset;
    bool smoothXFollow = false;
    float smoothXFollowCoef = 0.3f;

    // Run-time.
    eng::Ref<eng::SceneObject> lastTarget;
    eng::Vec3 whereCameraShouldBe;
    bool warningAlreadyShown = false;
    eng::Vec3 initRotEulers;

    void setNewTarget(eng::SceneObject* t);

    static void reflect(eng::ComponentReflector& r);
    void start() override;
    void lateUpdate() override;

private:
    void takeOffset();
};

} // namespace tb
