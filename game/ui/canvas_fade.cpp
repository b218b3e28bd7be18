/*
 * Fades a window by tweening the alpha of its canvas group; fadeGroupTo gets the group through
 * fadeGroup, so its target always has one.
 */
#include "game/ui/canvas_fade.h"
#include "engine/loop/engine.h"
#include "engine/ui/canvas.h"

namespace tb {

eng::CanvasGroup* fadeGroup(eng::SceneObject* window) {
    auto* group = window->getComponent<eng::CanvasGroup>();
    return group ? group : window->addComponent<eng::CanvasGroup>();
}

eng::Tween fadeGroupTo(eng::SceneObject* window, float alpha, float seconds, eng::Ease ease) {
    eng::Ref<eng::CanvasGroup> ref(fadeGroup(window));
    return eng::tweens()
        .to(
            window, [ref] { return ref ? ref->alpha : 1.0f; },
            [ref](float a) {
                // The group may be gone by the time a step runs.
                if (ref) ref->alpha = a;
            },
            alpha, seconds)
        .setEase(ease)
        .setUpdate(eng::TweenUpdate::Real);
}

} // namespace tb
