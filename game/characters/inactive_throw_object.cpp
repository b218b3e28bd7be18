/*
 * Turns a carried object into a throwable in place: activate() adds a ThrowObject to the same
 * scene object, hands over the settings and then destroys its own component.
 */
#include "game/characters/inactive_throw_object.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"

namespace tb {

ENG_COMPONENT(InactiveThrowObject, 0);

void InactiveThrowObject::reflect(eng::ComponentReflector& r) {
    r.field("putOnScene", &InactiveThrowObject::putOnScene);
    ThrowObjectSettings::reflectOn<InactiveThrowObject>(r);
}

ThrowObject* InactiveThrowObject::activate() {
    if (activated) return nullptr;
    activated = true;
    eng::SceneObject* obj = object();
    const bool wasActive = obj->activeInHierarchy();
    // Switched off while the throwable is set up, so its creation hook sees the copied settings.
    obj->setActive(false);
    if (putOnScene) obj->transform().setParent(nullptr, true);

    auto* t = obj->addComponent<ThrowObject>();
    // The cast limits the copy to the ThrowObjectSettings part; putOnScene and activated stay
    // behind. It has to precede the reactivation below.
    static_cast<ThrowObjectSettings&>(*t) = *this;

    obj->setActive(wasActive);
    if (materialAtHitGotDynamic)
        for (eng::Renderer* r : obj->getComponentsInChildren<eng::Renderer>(true))
            r->setSharedMaterial(materialAtHitGotDynamic);
    eng::destroy(this);
    return t;
}

} // namespace tb
