#pragma once
// Applies a scene's time settings (physics step, longest frame step, time scale) and its 2D
// physics settings when the scene starts. A value left unset (NaN, or -1 for the iteration counts)
// leaves the engine's value as it is, so a partly authored component changes only what it names.
#include "engine/content/reflection.h"
#include "engine/scene/component.h"
#include <limits>

namespace tb {

class AddonConfig : public eng::Component {
public:
    static constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();

    float fixedTimestep = kUnset;
    float maximumAllowedTimestep = kUnset;
    float timeScale = kUnset;
    int velocityIteration = -1;
    int positionIteration = -1;
    float velocityThreshold = kUnset;
    float maxLinearCorrection = kUnset;
    float maxAngularCorrection = kUnset;
    float maxTranslationSpeed = kUnset;
    float maxRotationSpeed = kUnset;
    float baumgarteScale = kUnset;
    float baumgarteTimeOfImpactScale = kUnset;
    float timeToSleep = kUnset;
    float linearSleepTolerance = kUnset;
    float angularSleepTolerance = kUnset;
    float defaultContactOffset = kUnset;
    bool useMultithreading = false;

    // Puts the set values into the engine; also for a change made while the game runs.
    void apply() const;

    static void reflect(eng::ComponentReflector& r);
    void awake() override { apply(); }
};

} // namespace tb
