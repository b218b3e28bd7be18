/*
 * Keeps one relay on a hit volume and passes entering colliders to the fighter it was last given,
 * dropping them once that fighter is gone.
 */
#include "game/characters/character_hit_collider.h"
#include "engine/content/reflection.h"
#include "game/characters/character.h"

namespace tb {

ENG_COMPONENT(CharacterHitCollider, 0);

// Reuses a relay already on the object, so a repeated call only changes its fighter.
CharacterHitCollider* CharacterHitCollider::AddCharacterHitCollider(Character* character,
                                                                    eng::SceneObject* obj) {
    auto* relay = obj->getComponent<CharacterHitCollider>();
    if (!relay) relay = obj->addComponent<CharacterHitCollider>();
    relay->character = character;
    return relay;
}

void CharacterHitCollider::onTriggerEnter(eng::Collider& other) {
    if (Character* c = character.get()) c->onCharacterHitColliderHit(other);
}

} // namespace tb
