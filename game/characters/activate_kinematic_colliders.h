#pragma once
// Relay on a locked throwable's "ActivateColliders" trigger: what enters it may unlock the object.
#include "engine/physics/collider.h"
#include "engine/scene/component.h"

namespace tb {

class ThrowObject;

class ActivateKinematicColliders : public eng::Component {
public:
    eng::Ref<ThrowObject> throwObject;

    static ActivateKinematicColliders*
    AddActivateKinematicColliders(ThrowObject* throwObject, eng::SceneObject* activateCollidersObject);
    void onTriggerEnter(eng::Collider& other) override;
};

} // namespace tb
