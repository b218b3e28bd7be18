/*
 * Finds or adds a relay on a trigger's object and points it at a throwable, which is then told of
 * each collider that enters while it still exists.
 */
#include "game/characters/activate_kinematic_colliders.h"
#include "engine/content/reflection.h"
#include "engine/scene/scene_object.h"
#include "game/characters/throw_object.h"

namespace tb {

ENG_COMPONENT(ActivateKinematicColliders, 0);

ActivateKinematicColliders*
ActivateKinematicColliders::AddActivateKinematicColliders(ThrowObject* throwObject,
                                                          eng::SceneObject* activateCollidersObject) {
    // An object keeps one relay: a second call repoints the one it finds.
    auto* relay = activateCollidersObject->getComponent<ActivateKinematicColliders>();
    if (!relay) relay = activateCollidersObject->addComponent<ActivateKinematicColliders>();
    relay->throwObject = throwObject;
    return relay;
}

void ActivateKinematicColliders::onTriggerEnter(eng::Collider& other) {
    if (ThrowObject* t = throwObject.get()) t->onActivateCollidersHit(other);
}

} // namespace tb
