#pragma once
// Relay on a fighter's hit volume (the trigger child "HitColliders"): colliders entering it go to
// the fighter's hit rule.
#include "engine/physics/collider.h"
#include "engine/scene/component.h"

namespace tb {

class Character;

class CharacterHitCollider : public eng::Component {
public:
    eng::Ref<Character> character;

    static CharacterHitCollider* AddCharacterHitCollider(Character* character, eng::SceneObject* obj);
    void onTriggerEnter(eng::Collider& other) override;
};

} // namespace tb
