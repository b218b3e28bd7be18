/*
 * Rebuilds the set of hidden scenery from nothing on each late update: the last frame's hiding is
 * undone first, then whatever blocks the view now is hidden again, so nothing has to detect when
 * an object stops blocking. hideUnder() appends to hidedRenderers and initMaterials in step, and
 * showAll() restores by index and empties both. The trigger callbacks keep a separate list of
 * nearby objects, which lateUpdate() reads only when a see-through material is set.
 */
#include "game/characters/camera_character_objects_manager.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/physics/collider.h"
#include "game/characters/character.h"
#include <algorithm>

namespace tb {

ENG_COMPONENT(CameraCharacterObjectsManager, 0);

void CameraCharacterObjectsManager::reflect(eng::ComponentReflector& r) {
    r.field("player", &CameraCharacterObjectsManager::player)
        .field("hiddenObjectsMat", &CameraCharacterObjectsManager::hiddenObjectsMat);
}

void CameraCharacterObjectsManager::awake() {
    hideableObjectsLayer = eng::Engine::current().content.layers().nameToLayer("CameraOverlapHideable");
    // A missing layer gives index -1 and mask 0, which makes lateUpdate() stop after restoring;
    // index 9 would give 512.
    layerMask = hideableObjectsLayer < 0 ? 0 : 1 << hideableObjectsLayer;
    auto* sphere = object()->addComponent<eng::SphereCollider>();
    sphere->setIsTrigger(true);
    sphere->setRadius(kSphereRadius);
}

void CameraCharacterObjectsManager::onTriggerEnter(eng::Collider& other) {
    eng::SceneObject* o = other.object();
    if (o->layer() != hideableObjectsLayer) return;
    // An object with several colliders can enter more than once, but is listed once.
    if (std::find(hittedHideableObjects.begin(), hittedHideableObjects.end(),
                  eng::Ref<eng::SceneObject>(o)) == hittedHideableObjects.end())
        hittedHideableObjects.emplace_back(o);
}

void CameraCharacterObjectsManager::onTriggerExit(eng::Collider& other) {
    std::erase(hittedHideableObjects, eng::Ref<eng::SceneObject>(other.object()));
}

void CameraCharacterObjectsManager::showAll() {
    // A destroyed renderer is skipped while the index still advances, so the materials stay paired
    // with their renderers.
    for (size_t i = 0; i < hidedRenderers.size(); ++i)
        if (eng::Renderer* r = hidedRenderers[i].get()) {
            if (hiddenObjectsMat) r->setSharedMaterial(initMaterials[i]);
            r->setEnabled(true);
        }
    hidedRenderers.clear();
    initMaterials.clear();
}

void CameraCharacterObjectsManager::hideUnder(eng::SceneObject& obj) {
    if (obj.getComponentInParent<Character>()) return;
    m_found.clear();
    obj.getComponentsInChildren<eng::Renderer>(m_found);
    for (eng::Renderer* r : m_found) {
        // Renderers that were already off are left out, or showAll() would switch them on.
        if (!r->enabled()) continue;
        const eng::Ref<eng::Renderer> ref(r);
        // The ray can reach the same renderer through two colliders. A second entry would store
        // the see-through material as the original one.
        if (std::find(hidedRenderers.begin(), hidedRenderers.end(), ref) != hidedRenderers.end()) continue;
        hidedRenderers.push_back(ref);
        initMaterials.push_back(r->sharedMaterial);
        if (hiddenObjectsMat)
            r->setSharedMaterial(hiddenObjectsMat);
        else
            r->setEnabled(false);
    }
}

void CameraCharacterObjectsManager::lateUpdate() {
    // Restoring comes before the early return, so nothing stays hidden once the player is gone.
    showAll();
    eng::SceneObject* target = player.get();
    if (!target || !layerMask) return;
    const eng::Vec3 from = transform().position();
    const eng::Vec3 to = target->transform().position() - from;
    for (const eng::RaycastHit& hit :
         eng::Physics::raycastAll(eng::Ray(from, to.normalized()), to.length(), uint32_t(layerMask)))
        if (hit.collider) hideUnder(*hit.collider->object());
    if (!hiddenObjectsMat) return;
    for (const eng::Ref<eng::SceneObject>& o : hittedHideableObjects)
        if (eng::SceneObject* obj = o.get()) hideUnder(*obj);
}

} // namespace tb
