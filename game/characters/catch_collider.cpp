/*
 * Passes the bodies that enter or leave a trigger to the Character bound by AddCatchCollider;
 * contacts are dropped while that reference is null.
 */
#include "game/characters/catch_collider.h"
#include "engine/content/reflection.h"
#include "game/characters/character.h"

namespace tb {

ENG_COMPONENT(CatchCollider, 0);

CatchCollider* CatchCollider::AddCatchCollider(Character* character, eng::SceneObject* obj) {
    auto* relay = obj->getComponent<CatchCollider>();
    // An existing relay is reused and rebound, so repeated calls do not report one contact twice.
    if (!relay) relay = obj->addComponent<CatchCollider>();
    relay->character = character;
    return relay;
}

void CatchCollider::onTriggerEnter(eng::Collider& other) {
    if (Character* c = character.get()) c->onCatchColliderHit(other.attachedRigidbody());
}

void CatchCollider::onTriggerExit(eng::Collider& other) {
    if (Character* c = character.get()) c->onCatchColliderHitExit(other.attachedRigidbody());
}

} // namespace tb
