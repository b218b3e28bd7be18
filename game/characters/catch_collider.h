#pragma once
// Relay on a fighter's catch volume (a trigger child named "CatchCollider..."): bodies entering and
// leaving it go to the fighter's catch handling.
#include "engine/physics/collider.h"
#include "engine/scene/component.h"

namespace tb {

class Character;

class CatchCollider : public eng::Component {
public:
    eng::Ref<Character> character;

    static CatchCollider* AddCatchCollider(Character* character, eng::SceneObject* obj);
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};

} // namespace tb
