#pragma once
// The fade every window of the interface opens and closes with: the transparency of a canvas group
// on the window's own object (added when missing), tweened in real time so that slow motion and
// paused play do not stretch it.
#include "engine/tween/tween_service.h"

namespace eng {
class CanvasGroup;
class SceneObject;
} // namespace eng

namespace tb {

// The window's group, added when missing.
eng::CanvasGroup* fadeGroup(eng::SceneObject* window);
// Tweens the group's transparency from its current value to `alpha` over `seconds`.
eng::Tween fadeGroupTo(eng::SceneObject* window, float alpha, float seconds, eng::Ease ease);

} // namespace tb
