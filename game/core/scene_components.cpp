/*
 * Turns an object a little each frame and, once on awake, prepares a level's splash objects and
 * still scenery for drawing. The reflect methods tie field names to members.
 */
#include "game/core/scene_components.h"
#include "engine/content/reflection.h"
#include "engine/anim/animator.h"
#include "engine/loop/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/core/scene_object_helper.h"

namespace tb {

ENG_COMPONENT(AutoRotating, 0);
ENG_COMPONENT(BatchingConfigurator, 0);

// Scaling by the frame time keeps the speed independent of the frame rate: 120 degrees a second
// over a 0.02 s frame turns 2.4 degrees.
void AutoRotating::update() { transform().rotate(eng::Vec3(0, 0, degreesInSecond * eng::time().deltaTime)); }

void AutoRotating::reflect(eng::ComponentReflector& r) {
    r.field("degreesInSecond", &AutoRotating::degreesInSecond);
}

void BatchingConfigurator::awake() {
    const int layer = eng::Engine::current().content.layers().nameToLayer("NO_HIT_PHYS2D");
    for (const char* name : {"SplashBase1", "SplashLiquidBase1", "SplashColorLiquidBase"}) {
        eng::SceneObject* o = SceneObjectHelper::findActiveSceneObjectByName(name);
        if (!o) continue;
        // Without a layer of that name the index is negative; the object then keeps its own layer
        // but still gets the material.
        if (layer >= 0) o->setLayer(layer);
        // Done before the combining below, so a splash renderer that joins the batch already has
        // the shared material.
        if (auto* r = o->getComponent<eng::Renderer>()) r->setSharedMaterial(splashesMaterial);
    }
    // The level's scenery is combined once: the renderers that nothing moves (no body, character
    // or animator above them). One that moves or changes later leaves the batch by itself.
    std::vector<eng::MeshRenderer*> scenery;
    for (eng::MeshRenderer* r : eng::findObjectsOfType<eng::MeshRenderer>())
        if (!r->getComponentInParent<eng::Rigidbody>() && !r->getComponentInParent<eng::CharacterController>() &&
            !r->getComponentInParent<eng::Animator>())
            scenery.push_back(r);
    eng::Engine::current().renderer.staticBatch().combine(scenery);
}

void BatchingConfigurator::reflect(eng::ComponentReflector& r) {
    r.field("splashesMaterial", &BatchingConfigurator::splashesMaterial);
}

} // namespace tb
