/*
 * Pulses a button with one yoyo tween: the first loop grows it, the second brings it back, 0.34
 * seconds in all.
 */
#include "game/ui/click_animation.h"
#include "engine/loop/engine.h"

namespace tb {

eng::Tween playClickAnimation(eng::Transform& button, eng::TweenCallback done) {
    // The scale at the moment of the call is the one the button returns to.
    const eng::Vec3 s = button.localScale();
    return eng::tweens()
        .scale(button, eng::Vec3(s.x * 1.3f, s.y * 1.3f, s.z), 0.17f)
        .setLoops(2, eng::LoopType::Yoyo)
        .setEase(eng::Ease::InBack)
        .setUpdate(eng::TweenUpdate::Real)
        .onComplete(std::move(done));
}

} // namespace tb
