#pragma once
// Lookups of scene objects by name and changes to whole hierarchies. Callers rely on the search
// orders: direct children in child order, roots in the scene's root order, subtrees depth first.
#include "engine/math/geometry.h"
#include "engine/scene/scene_object.h"
#include <string>

namespace tb {

struct SceneObjectHelper {
    // The first direct child named exactly `name`; grandchildren are never searched.
    static eng::SceneObject* getChildByName(const eng::SceneObject* obj, const std::string& name);
    // The first direct child whose name begins with `name`.
    static eng::SceneObject* getChildByNamePrefix(const eng::SceneObject* obj, const std::string& name);
    // The first root of the active scene named exactly `name`; inactive roots count too.
    static eng::SceneObject* getSceneObjectByName(const std::string& name);
    // Sets the layer of `obj`, then of every descendant, depth first in child order.
    static void SetLayerRecursively(eng::SceneObject* obj, int layer);
    // The world box around every enabled renderer in obj's active hierarchy (obj included); a box
    // of size 0 at the origin when there is none.
    static eng::Bounds getWorldBounds(const eng::SceneObject* obj);

    // The first object named `name` below `obj` (not obj itself), depth first in child order,
    // inactive ones included.
    static eng::SceneObject* findInChildren(const eng::SceneObject* obj, const std::string& name);
    // The first object of the active scene named `name` that is active in the scene, roots in
    // root order, each searched depth first.
    static eng::SceneObject* findActiveSceneObjectByName(const std::string& name);
};

} // namespace tb
