#include "game/powerups/addon_config.h"
#include "engine/loop/engine.h"
#include <cmath>

namespace tb {

ENG_COMPONENT(AddonConfig, 0);

void AddonConfig::reflect(eng::ComponentReflector& r) {
    r.field("fixedTimestep", &AddonConfig::fixedTimestep)
        .field("maximumAllowedTimestep", &AddonConfig::maximumAllowedTimestep)
        .field("timeScale", &AddonConfig::timeScale)
        .field("velocityIteration", &AddonConfig::velocityIteration)
        .field("positionIteration", &AddonConfig::positionIteration)
        .field("velocityThreshold", &AddonConfig::velocityThreshold)
        .field("maxLinearCorrection", &AddonConfig::maxLinearCorrection)
        .field("maxAngularCorrection", &AddonConfig::maxAngularCorrection)
        .field("maxTranslationSpeed", &AddonConfig::maxTranslationSpeed)
        .field("maxRotationSpeed", &AddonConfig::maxRotationSpeed)
        .field("baumgarteScale", &AddonConfig::baumgarteScale)
        .field("baumgarteTimeOfImpactScale", &AddonConfig::baumgarteTimeOfImpactScale)
        .field("timeToSleep", &AddonConfig::timeToSleep)
        .field("linearSleepTolerance", &AddonConfig::linearSleepTolerance)
        .field("angularSleepTolerance", &AddonConfig::angularSleepTolerance)
        .field("defaultContactOffset", &AddonConfig::defaultContactOffset)
        .field("useMultithreading", &AddonConfig::useMultithreading);
}

namespace {

void set(float& to, float v) {
    if (!std::isnan(v)) to = v;
}

void set(int& to, int v) {
    if (v >= 0) to = v;
}

} // namespace

void AddonConfig::apply() const {
    eng::Engine& e = eng::Engine::current();
    // A step of zero or less would stall the physics and the clock: such a value is not taken.
    if (fixedTimestep > 0) e.time.fixedDeltaTime = fixedTimestep;
    if (maximumAllowedTimestep > 0) e.time.maximumDeltaTime = maximumAllowedTimestep;
    if (timeScale >= 0) e.time.timeScale = timeScale;

    eng::Physics2DSettings& p = e.physics2D;
    set(p.velocityIterations, velocityIteration);
    set(p.positionIterations, positionIteration);
    set(p.velocityThreshold, velocityThreshold);
    set(p.maxLinearCorrection, maxLinearCorrection);
    set(p.maxAngularCorrection, maxAngularCorrection);
    set(p.maxTranslationSpeed, maxTranslationSpeed);
    set(p.maxRotationSpeed, maxRotationSpeed);
    set(p.baumgarteScale, baumgarteScale);
    set(p.baumgarteTimeOfImpactScale, baumgarteTimeOfImpactScale);
    set(p.timeToSleep, timeToSleep);
    set(p.linearSleepTolerance, linearSleepTolerance);
    set(p.angularSleepTolerance, angularSleepTolerance);
    set(p.defaultContactOffset, defaultContactOffset);
    p.useMultithreading = useMultithreading;
}

} // namespace tb
