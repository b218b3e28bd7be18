/*
 * Finds scene objects by name, sets layers and measures bounds by walking the transform tree. The
 * searches differ in reach: some look at direct children or scene roots only, others go down the
 * whole tree, and one of those skips inactive branches. Each returns the first match in child
 * order, or null, so duplicate names are settled by their order.
 */
#include "game/core/scene_object_helper.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"

namespace tb {

using eng::SceneObject;
using eng::Transform;

SceneObject* SceneObjectHelper::getChildByName(const SceneObject* obj, const std::string& name) {
    if (!obj) return nullptr;
    for (Transform* ch : obj->transform().children())
        if (ch->object()->name == name) return ch->object();
    return nullptr;
}

// "Body" matches both "Body" and "Body_2", whichever comes first among the children.
SceneObject* SceneObjectHelper::getChildByNamePrefix(const SceneObject* obj, const std::string& name) {
    if (!obj) return nullptr;
    for (Transform* ch : obj->transform().children())
        if (ch->object()->name.starts_with(name)) return ch->object();
    return nullptr;
}

// Compares the roots of the active scene only, without asking whether they are active.
SceneObject* SceneObjectHelper::getSceneObjectByName(const std::string& name) {
    for (SceneObject* root : eng::World::current().activeScene().rootObjects())
        if (root->name == name) return root;
    return nullptr;
}

void SceneObjectHelper::SetLayerRecursively(SceneObject* obj, int layer) {
    if (!obj) return;
    obj->setLayer(layer);
    for (Transform* ch : obj->transform().children())
        SetLayerRecursively(ch->object(), layer);
}

namespace {
void encapsulateRenderers(const SceneObject* obj, bool& found, eng::Bounds& out) {
    // An inactive object ends the walk for its whole branch, so hidden parts do not enlarge the
    // box.
    if (!obj->activeInHierarchy()) return;
    for (auto& c : obj->components()) {
        auto* r = dynamic_cast<const eng::Renderer*>(c.get());
        if (!r || !r->enabled()) continue;
        // Each renderer's own box: a primitive's mesh, a skinned body's parts where the bones put them.
        eng::Bounds b = r->worldBounds();
        // The first box replaces the default one instead of being merged with it, which would pull
        // the default box's own place into the result.
        if (found) {
            out.encapsulate(b);
        } else {
            out = b;
            found = true;
        }
    }
    for (Transform* ch : obj->transform().children())
        encapsulateRenderers(ch->object(), found, out);
}
} // namespace

eng::Bounds SceneObjectHelper::getWorldBounds(const SceneObject* obj) {
    eng::Bounds out;
    bool found = false;
    if (obj) encapsulateRenderers(obj, found, out);
    // An object without an enabled renderer gives the same default box as a null one.
    return found ? out : eng::Bounds();
}

SceneObject* SceneObjectHelper::findInChildren(const SceneObject* obj, const std::string& name) {
    if (!obj) return nullptr;
    for (Transform* ch : obj->transform().children()) {
        if (ch->object()->name == name) return ch->object();
        // A child's whole subtree is searched before its next sibling, so a deep match under the
        // first child wins over a direct second child. The starting object itself is not compared.
        if (SceneObject* found = findInChildren(ch->object(), name)) return found;
    }
    return nullptr;
}

namespace {
SceneObject* findActive(SceneObject* obj, const std::string& name) {
    // Children of an inactive object are inactive too, so the branch can be dropped here. Unlike
    // findInChildren(), the starting object is compared as well.
    if (!obj->activeInHierarchy()) return nullptr;
    if (obj->name == name) return obj;
    for (Transform* ch : obj->transform().children())
        if (SceneObject* found = findActive(ch->object(), name)) return found;
    return nullptr;
}
} // namespace

SceneObject* SceneObjectHelper::findActiveSceneObjectByName(const std::string& name) {
    for (SceneObject* root : eng::World::current().activeScene().rootObjects())
        if (SceneObject* found = findActive(root, name)) return found;
    return nullptr;
}

} // namespace tb
