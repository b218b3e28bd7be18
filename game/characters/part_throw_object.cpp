#include "game/characters/part_throw_object.h"
#include "engine/scene/world.h"

namespace tb {

// Before ThrowObject, so the whole object no longer counts the pieces' bodies as its own.
ENG_COMPONENT(PartThrowObject, 10);

void PartThrowObject::awake() {
    initLayer = object()->layer();
    if (auto* b = getComponent<eng::Rigidbody>()) {
        bodyData = RigidBodyData::from(*b);
        b->setDetectCollisions(false);
        eng::destroy(b);
    }
    isActive = false;
    setEnabled(false);
}

void PartThrowObject::activate(std::optional<eng::Vec3> velocity) {
    if (isActive) return;
    object()->setLayer(initLayer);
    isActive = true;
    throwedOnce = true;
    detachToSceneRoot();
    setEnabled(true);
    if (bodyData) {
        // A body queued for removal may still sit on the object; the new one replaces it.
        auto* b = object()->addComponent<eng::Rigidbody>();
        bodyData->applyTo(*b);
        b->setVelocity(velocity.value_or(eng::Vec3::zero()));
    }
    throwed = true;
    init();
}

void PartThrowObject::onRevive() {
    activate();
    if (body) body->setIsKinematic(false);
}

} // namespace tb
