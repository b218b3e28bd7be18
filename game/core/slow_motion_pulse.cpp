/*
 * Keeps a list of pulses, each with a serial number and a depth that its tween moves. Each depth
 * change passes through setDepth into apply, which writes the time scale and field of view from
 * the deepest entry. The tween callbacks hold the serial, not a pointer, because the list can move
 * its entries as it grows or shrinks.
 */
#include "game/core/slow_motion_pulse.h"
#include "engine/loop/engine.h"
#include <algorithm>

namespace tb {

eng::Tween SlowMotionPulse::start(float half) {
    // Pulses a scene change killed left their entries; the new scene's camera rests where it is.
    std::erase_if(*s_pulses, [](const Pulse& p) { return !p.tween.isActive(); });
    // Only with no pulse left is the camera at rest; reading it during one would store a narrowed
    // view as the resting one.
    if (s_pulses->empty()) {
        *s_camera = eng::Camera::main();
        *s_restingFieldOfView = *s_camera ? (*s_camera)->fieldOfView : 0;
    }
    const int serial = ++*s_lastSerial;
    ++*s_started;
    eng::Tween t =
        eng::tweens()
            .to([serial] { return depthOf(serial); }, [serial](float d) { setDepth(serial, d); }, 1.0f, half)
            .setLoops(2, eng::LoopType::Yoyo)
            .setEase(eng::Ease::InOutQuad)
            .setUpdate(eng::TweenUpdate::Real)
            .onKill([serial] { setDepth(serial, 0); });
    s_pulses->push_back({serial, 0, t});
    return t;
}

bool SlowMotionPulse::running() {
    return std::any_of(s_pulses->begin(), s_pulses->end(), [](const Pulse& p) { return p.tween.isActive(); });
}

float SlowMotionPulse::depthOf(int serial) {
    for (const Pulse& p : *s_pulses)
        if (p.serial == serial) return p.depth;
    return 0;
}

void SlowMotionPulse::setDepth(int serial, float depth) {
    for (Pulse& p : *s_pulses)
        if (p.serial == serial) p.depth = depth;
    apply();
}

// With depths 0.5 and 0.2 under way, 0.5 wins: the time scale is 1 + (0.4 - 1) * 0.5 = 0.7 and the
// view is 5 degrees narrower.
void SlowMotionPulse::apply() {
    float depth = 0;
    for (const Pulse& p : *s_pulses)
        depth = std::max(depth, p.depth);
    // At depth 0 both are exactly their resting values.
    eng::time().timeScale = 1 + (kTimeScale - 1) * depth;
    if (eng::Camera* cam = s_camera->get()) cam->fieldOfView = *s_restingFieldOfView - kFieldOfViewDrop * depth;
}

void SlowMotionPulse::checkFrame() {
    if (running()) return;
    const eng::Camera* cam = s_camera->get();
    if (eng::time().timeScale != 1 || (cam && cam->fieldOfView != *s_restingFieldOfView)) ++*s_framesOffRest;
}

void SlowMotionPulse::attach(eng::Engine& engine) {
    engine.addHook(eng::FramePhase::EndOfFrame, [] { checkFrame(); });
    engine.addReportSection("slowMotion", [](nlohmann::ordered_json& out) {
        out["pulses"] = *s_started;
        out["framesOffRestWithoutPulse"] = *s_framesOffRest;
    });
}

} // namespace tb
