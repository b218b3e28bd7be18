/*
 * Watches a fighter and, on the first update that finds it dead, spawns replacement parts, strips
 * joints, drops the bodies into the scene and wakes dormant throwables. The start hook finds the
 * fighter and records whether it is already dead, and update acts on the change from living to
 * dead. The order inside update matters, because detaching the bodies changes what a search below
 * the fighter can find.
 */
#include "game/characters/character_kill_options.h"
#include "engine/content/reflection.h"
#include "engine/content/instantiate.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "game/characters/character.h"
#include "game/characters/inactive_throw_object.h"

namespace tb {

void CharacterReplaceObjectsData::reflect(eng::Reflector<CharacterReplaceObjectsData>& r) {
    r.field("replaceObject", &CharacterReplaceObjectsData::replaceObject)
        .field("replaceByObject", &CharacterReplaceObjectsData::replaceByObject)
        .field("putOnScene", &CharacterReplaceObjectsData::putOnScene);
}

// After the fighters, so a death of this frame's update is handled in the same frame.
ENG_COMPONENT(CharacterKillOptions, 30);

void CharacterKillOptions::reflect(eng::ComponentReflector& r) {
    r.field("activateInactiveThrowObject", &CharacterKillOptions::activateInactiveThrowObject)
        .field("setAllBodiesSceneParent", &CharacterKillOptions::setAllBodiesSceneParent)
        .field("removeRagdollJoints", &CharacterKillOptions::removeRagdollJoints)
        .field("replaceData", &CharacterKillOptions::replaceData);
}

// The fighter is looked for below this object first, then above it. Without one, or with one
// already dead, isDead starts true and update never acts.
void CharacterKillOptions::start() {
    Character* c = getComponentInChildren<Character>();
    if (!c) c = getComponentInParent<Character>();
    character = c;
    isDead = c ? c->isDead : true;
}

void CharacterKillOptions::update() {
    Character* c = character.get();
    if (!c || isDead || !c->isDead) return;
    // Latched before the work, so the parts are spawned and detached once and not on every later
    // frame.
    isDead = true;

    for (const auto& d : replaceData) {
        eng::SceneObject* what = d.replaceObject.get();
        eng::SceneObject* by = d.replaceByObject.get();
        if (!what || !by) continue;
        eng::Transform* parent = what->transform().parent();
        eng::SceneObject* copy = eng::instantiate(by, parent);
        copy->setActive(true);
        // The copy takes over the original's local pose under the same parent. With putOnScene it
        // is detached only after that, keeping its world pose, so it appears exactly where the
        // original is.
        copy->transform().setParent(parent, false);
        copy->transform().setLocalPosition(what->transform().localPosition());
        copy->transform().setLocalRotation(what->transform().localRotation());
        if (d.putOnScene) copy->transform().setParent(nullptr, true);
    }

    eng::SceneObject* fighter = c->object();
    // Joints are searched while the bodies still hang below the fighter; after the detaching
    // further down, this search would miss them.
    if (removeRagdollJoints)
        for (eng::CharacterJoint* j : fighter->getComponentsInChildren<eng::CharacterJoint>(true))
            eng::destroy(j);

    // Collected before the bodies leave the hierarchy, since a throwable sitting on a body would
    // no longer be found below the fighter. Waking waits until the detaching is done.
    std::vector<InactiveThrowObject*> dormant = fighter->getComponentsInChildren<InactiveThrowObject>(true);

    if (setAllBodiesSceneParent)
        for (eng::Rigidbody* b : fighter->getComponentsInChildren<eng::Rigidbody>(true))
            b->transform().setParent(nullptr, true);

    if (activateInactiveThrowObject)
        for (InactiveThrowObject* t : dormant)
            t->activate();
}

} // namespace tb
