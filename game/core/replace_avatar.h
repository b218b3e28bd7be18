#pragma once
// Swapping one avatar object for a copy of another, as skin changes do.
#include "engine/scene/scene_object.h"

namespace tb {

// A fresh, active copy of `avatarTemplate` in `old`'s place: the same parent and local position,
// rotation and scale. `old` is switched off, detached and destroyed at the end of the frame.
eng::SceneObject* replaceAvatar(eng::SceneObject& old, const eng::SceneObject& avatarTemplate);

} // namespace tb
