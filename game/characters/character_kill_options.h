#pragma once
// What a fighter leaves behind when it dies: duplicated debris parts, ragdoll bodies dropped into
// the scene, joints removed, dormant throwables woken.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include <vector>

namespace tb {

class Character;

struct CharacterReplaceObjectsData {
    eng::Ref<eng::SceneObject> replaceObject;
    eng::Ref<eng::SceneObject> replaceByObject; // a template
    bool putOnScene = false;

    static void reflect(eng::Reflector<CharacterReplaceObjectsData>& r);
};

class CharacterKillOptions : public eng::Component {
public:
    bool activateInactiveThrowObject = true;
    bool setAllBodiesSceneParent = true;
    bool removeRagdollJoints = false;
    std::vector<CharacterReplaceObjectsData> replaceData;
    eng::Ref<Character> character;
    bool isDead = true;

    static void reflect(eng::ComponentReflector& r);
    void start() override;
    void update() override;
};

} // namespace tb
