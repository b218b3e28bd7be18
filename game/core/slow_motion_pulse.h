#pragma once
// The slow-motion moments of a fight (a kill, the hero's threat focus, an aim-mode throw): the
// game's time scale dips from 1 to 0.4 and the main camera's field of view narrows by 10 degrees,
// there and back over `half` seconds each way (ease in-out quadratic), in real time so that the slow
// motion does not stretch them.
//
// Pulses may overlap. Each runs its own depth from 0 to 1 and back; the deepest one under way sets
// both values, measured from the camera's resting field of view (the one it had when no pulse ran),
// so whatever the order of overlapping pulses, once the last one ends the time scale is exactly 1
// and the camera is back at its own field of view.
#include "engine/render/renderer.h"
#include "engine/tween/tween_service.h"
#include "game/core/game_run.h"
#include <vector>

namespace eng {
class Engine;
}

namespace tb {

class SlowMotionPulse {
public:
    static constexpr float kTimeScale = 0.4f;
    static constexpr float kFieldOfViewDrop = 10;

    // Starts a pulse. The returned tween takes an id and start or completion callbacks; its kill
    // callback is the pulse's own.
    static eng::Tween start(float half);
    // Some pulse is under way.
    static bool running();

    // The report's "slowMotion" section: pulses started, and frames that ended with no pulse under
    // way but the time scale or the field of view off its resting value (0 in a sound run).
    static void attach(eng::Engine& engine);

private:
    struct Pulse {
        int serial;
        float depth;
        eng::Tween tween;
    };
    static float depthOf(int serial);
    static void setDepth(int serial, float depth);
    static void apply();
    static void checkFrame();

    static inline PerRun<std::vector<Pulse>> s_pulses;
    static inline PerRun<int> s_lastSerial{0};
    static inline PerRun<eng::Ref<eng::Camera>> s_camera;
    static inline PerRun<float> s_restingFieldOfView{0};
    static inline PerRun<int> s_started{0};
    static inline PerRun<int> s_framesOffRest{0};
};

} // namespace tb
