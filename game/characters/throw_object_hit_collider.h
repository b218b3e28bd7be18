#pragma once
// Relay on every body of a throwable: contacts of its colliders go to the throwable's hit handling.
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace tb {

class ThrowObject;

class ThrowObjectHitCollider : public eng::Component {
public:
    eng::Ref<ThrowObject> throwObject;

    // The relay on `colliderObject` (added when missing), pointed at `throwObject`.
    static ThrowObjectHitCollider* AddThrowObjectHitCollider(ThrowObject* throwObject,
                                                             eng::SceneObject* colliderObject);
    void onCollisionEnter(const eng::Collision& collision) override;
};

} // namespace tb
