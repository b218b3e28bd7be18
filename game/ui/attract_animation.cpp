/*
 * Pulses an object's scale with tweens on real time. startAnimation sets a delayed call, which
 * builds the looping sequence once the delay has passed. stopAnimation ends whichever of the two
 * is pending, on a click or when the component is destroyed.
 */
#include "game/ui/attract_animation.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/ui/button.h"

namespace tb {

ENG_COMPONENT(AttractAnimation, 0);

void AttractAnimation::reflect(eng::ComponentReflector& r) {
    r.field("startAutomaticaly", &AttractAnimation::startAutomaticaly)
        .field("resetOnClick", &AttractAnimation::resetOnClick)
        .field("startDelay", &AttractAnimation::startDelay)
        .field("numRepeatsInCycle", &AttractAnimation::numRepeatsInCycle)
        .field("numCycles", &AttractAnimation::numCycles)
        .field("repeatsTimeInterval", &AttractAnimation::repeatsTimeInterval)
        .field("animScaleFactor", &AttractAnimation::animScaleFactor)
        .field("animSpeedCoef", &AttractAnimation::animSpeedCoef);
}

void AttractAnimation::start() {
    if (startAutomaticaly) startAnimation();
    if (resetOnClick)
        if (auto* b = object()->getComponent<eng::Button>()) {
            eng::Ref<AttractAnimation> self(this);
            b->onClick.addListener([self] {
                if (AttractAnimation* a = self.get()) a->stopAnimation(true);
            });
        }
}

void AttractAnimation::startAnimation() {
    // The old sequence is completed, not just dropped, because buildSequence takes the scale it
    // finds as the rest scale. A scale left in mid-pulse would make each restart grow from a
    // larger base.
    m_sequence.kill(true);
    m_delay.kill(false);
    // Already true during the delay, before the first pulse.
    isPlaying = true;
    eng::Ref<AttractAnimation> self(this);
    m_delay = eng::tweens()
                  .delayedCall(startDelay,
                               [self] {
                                   if (AttractAnimation* a = self.get()) a->buildSequence();
                               })
                  .setTarget(object())
                  .setUpdate(eng::TweenUpdate::Real);
}

void AttractAnimation::buildSequence() {
    eng::Transform& t = transform();
    const eng::Vec3 rest = t.localScale();
    // Each pulse is two yoyo loops, out and back. With the defaults that is 4 loops of 0.5 s and
    // then 3 s of rest, so a cycle takes 5 s. animSpeedCoef divides the time and must not be 0.
    m_sequence = eng::tweens()
                     .sequence()
                     .append(eng::tweens()
                                 .scale(t, rest * animScaleFactor, 0.5f / animSpeedCoef)
                                 .setLoops(2 * numRepeatsInCycle, eng::LoopType::Yoyo)
                                 .setEase(eng::Ease::InOutSine))
                     .appendInterval(repeatsTimeInterval)
                     .setLoops(numCycles)
                     .setTarget(object())
                     .setUpdate(eng::TweenUpdate::Real);
}

void AttractAnimation::stopAnimation(bool reset) {
    m_sequence.kill(reset);
    m_delay.kill(false);
    m_sequence = {};
    m_delay = {};
    isPlaying = false;
}

void AttractAnimation::onDestroy() { stopAnimation(false); }

} // namespace tb
