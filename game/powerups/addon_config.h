#pragma once
// Applies a scene's time settings (physics step, longest frame step, time scale) and its 2D
// physics settings when the scene starts. A new component starts from the engine's current values
// (`inited` once taken), so content that names only some of them leaves the rest as they are.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"

namespace tb {

class AddonConfig : public eng::Component {
public:
    AddonConfig();

    bool inited = false; // the engine's values were taken
    float fixedTimestep = 0.02f;
    float maximumAllowedTimestep = 1.0f / 3.0f;
    float timeScale = 1;
    int velocityIteration = 8;
    int positionIteration = 3;
    float velocityThreshold = 1;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 8;
    float maxTranslationSpeed = 100;
    float maxRotationSpeed = 360;
    float baumgarteScale = 0.2f;
    float baumgarteTimeOfImpactScale = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 2;
    float defaultContactOffset = 0.01f;
    bool useMultithreading = false;

    // Puts the values into the engine; also for a change made while the game runs.
    void apply() const;

    static void reflect(eng::ComponentReflector& r);
    void awake() override { apply(); }
};

} // namespace tb
