#pragma once
// Draws the eye to a button: after a delay it pulses the object's scale a few times, rests, and
// repeats the cycle. A click on the button (when resetOnClick) stops it at its rest scale.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "engine/tween/tween_service.h"

namespace tb {

class AttractAnimation : public eng::Component {
public:
    bool startAutomaticaly = true;
    bool resetOnClick = true;
    float startDelay = 2;          // real seconds
    int numRepeatsInCycle = 2;     // pulses per cycle
    int numCycles = -1;            // -1: forever
    float repeatsTimeInterval = 3; // seconds of rest after each cycle
    float animScaleFactor = 1.3f;
    float animSpeedCoef = 1;

    bool isPlaying = false;

    // Starts over: the running cycle ends at its rest scale, the pending delay goes.
    void startAnimation();
    // With reset, the object returns to its rest scale; without, it stays as it is.
    void stopAnimation(bool reset);

    void start() override;
    void onDestroy() override;
    static void reflect(eng::ComponentReflector& r);

private:
    void buildSequence();
    eng::Tween m_delay;
    eng::Sequence m_sequence;
};

} // namespace tb
