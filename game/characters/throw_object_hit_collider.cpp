/*
 * Forwards the collision-enter events of one collider object to the ThrowObject it points at, so
 * contacts on several bodies reach a single handler.
 */
#include "game/characters/throw_object_hit_collider.h"
#include "engine/content/reflection.h"
#include "engine/scene/scene_object.h"
#include "game/characters/throw_object.h"

namespace tb {

ENG_COMPONENT(ThrowObjectHitCollider, 0);

ThrowObjectHitCollider* ThrowObjectHitCollider::AddThrowObjectHitCollider(ThrowObject* throwObject,
                                                                          eng::SceneObject* colliderObject) {
    auto* relay = colliderObject->getComponent<ThrowObjectHitCollider>();
    // A relay already present is reused and retargeted, so a repeated call does not make each
    // contact arrive twice.
    if (!relay) relay = colliderObject->addComponent<ThrowObjectHitCollider>();
    relay->throwObject = throwObject;
    return relay;
}

void ThrowObjectHitCollider::onCollisionEnter(const eng::Collision& collision) {
    if (ThrowObject* t = throwObject.get()) t->onColliderHit(collision);
}

} // namespace tb
