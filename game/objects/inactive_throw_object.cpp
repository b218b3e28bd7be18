/*
 * Turns a waiting item into a live ThrowObject on the same scene object. Content fills the
 * settings through reflect, and activate copies them onto the added component before removing this
 * one. A new setting has to be added in both places, or content cannot set it or the throwable
 * keeps its own default.
 */
#include "game/objects/inactive_throw_object.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"

namespace tb {

ENG_COMPONENT(InactiveThrowObject, 0);

void InactiveThrowObject::reflect(eng::ComponentReflector& r) {
    r.field("putOnScene", &InactiveThrowObject::putOnScene)
        .field("reflectFromWalls", &InactiveThrowObject::reflectFromWalls)
        .field("massMulOnThrow", &InactiveThrowObject::massMulOnThrow)
        .field("giantDammage", &InactiveThrowObject::giantDammage)
        .field("giantKillMass", &InactiveThrowObject::giantKillMass)
        .field("kinematicUntillGiantThrowHit", &InactiveThrowObject::kinematicUntillGiantThrowHit)
        .field("materialAtHitGotDynamic", &InactiveThrowObject::materialAtHitGotDynamic)
        .field("massMultOnSetDynamic", &InactiveThrowObject::massMultOnSetDynamic)
        .field("isBreakable", &InactiveThrowObject::isBreakable)
        .field("activeBySizePushCoef", &InactiveThrowObject::activeBySizePushCoef)
        .field("inactiveBySizePushCoef", &InactiveThrowObject::inactiveBySizePushCoef)
        .field("activateHeroSize", &InactiveThrowObject::activateHeroSize)
        .field("heroGrowActivationData", &InactiveThrowObject::heroGrowActivationData)
        .field("activateThrowHeroMat", &InactiveThrowObject::activateThrowHeroMat)
        .field("leftHandPos", &InactiveThrowObject::leftHandPos)
        .field("rightHandPos", &InactiveThrowObject::rightHandPos);
}

ThrowObject* InactiveThrowObject::activate() {
    if (activated) return nullptr;
    // This flag, not the removal at the end, is what turns a second call away.
    activated = true;
    eng::SceneObject* obj = object();
    // Has to be read before the switch-off and the change of parent. It is also false when only a
    // parent is inactive, so an item under a hidden fighter ends up switched off itself, even once
    // detached.
    const bool wasActive = obj->activeInHierarchy();
    // Switched off while the throwable is set up, so its creation hook sees the copied settings.
    obj->setActive(false);
    // Detaching keeps the world pose, so the item stays where it was but no longer follows its
    // carrier or gets destroyed along with it. Without putOnScene it remains a child.
    if (putOnScene) obj->transform().setParent(nullptr, true);

    auto* t = obj->addComponent<ThrowObject>();
    t->reflectFromWalls = reflectFromWalls;
    t->massMulOnThrow = massMulOnThrow;
    t->giantDammage = giantDammage;
    t->giantKillMass = giantKillMass;
    t->kinematicUntillGiantThrowHit = kinematicUntillGiantThrowHit;
    t->materialAtHitGotDynamic = materialAtHitGotDynamic;
    t->massMultOnSetDynamic = massMultOnSetDynamic;
    t->isBreakable = isBreakable;
    t->activeBySizePushCoef = activeBySizePushCoef;
    t->inactiveBySizePushCoef = inactiveBySizePushCoef;
    t->activateHeroSize = activateHeroSize;
    t->heroGrowActivationData = heroGrowActivationData;
    t->activateThrowHeroMat = activateThrowHeroMat;
    t->leftHandPos = leftHandPos;
    t->rightHandPos = rightHandPos;

    obj->setActive(wasActive);
    // Changes the look at once on every renderer below the object, inactive ones included; with no
    // material set, the renderers keep theirs.
    if (materialAtHitGotDynamic)
        for (eng::Renderer* r : obj->getComponentsInChildren<eng::Renderer>(true))
            r->setSharedMaterial(materialAtHitGotDynamic);
    // Removes just this component. The scene object and the new throwable on it live on, so the
    // returned pointer stays usable.
    eng::destroy(this);
    return t;
}

} // namespace tb
