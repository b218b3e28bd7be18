#pragma once
// Deep copies of object trees (templates or live objects) with every serialized component field.
// References that point inside the copied tree are remapped to the copy; run-time fields start at
// their constructor values. The copy joins `parent`'s scene (or the active scene) and is activated.
#include "engine/scene/scene_object.h"
#include <vector>

namespace eng {

SceneObject* instantiate(const SceneObject* original, Transform* parent = nullptr);
SceneObject* instantiate(const SceneObject* original, Vec3 position, Quat rotation, Transform* parent = nullptr);
// A detached copy, not yet in any scene (for building trees before attaching them).
SceneObject* cloneDetached(const SceneObject* original);
// Detached copies of several trees at once: references from one tree into another go to the copy.
std::vector<SceneObject*> cloneDetached(const std::vector<SceneObject*>& originals);

} // namespace eng
