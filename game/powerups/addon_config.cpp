/*
 * Carries a snapshot of the engine's time and 2D physics settings from construction to awake,
 * where apply writes it back. Between the two, loaded content may overwrite single fields through
 * reflect. A field that content leaves out therefore writes back the value that was read, which
 * makes the order construct, load, awake essential.
 */
#include "game/powerups/addon_config.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"

namespace tb {

ENG_COMPONENT(AddonConfig, 0);

// These names are the keys content uses. `inited` is not among them: it reports what the
// constructor did and is not a setting.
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

// Without an engine the defaults from the class stay in place and `inited` stays false, so a
// component can be built before the engine exists. A setting changed in the engine after this
// point is not noticed, and apply puts the older value back.
AddonConfig::AddonConfig() {
    if (!eng::Engine::exists()) return;
    const eng::Engine& e = eng::Engine::current();
    fixedTimestep = e.time.fixedDeltaTime;
    maximumAllowedTimestep = e.time.maximumDeltaTime;
    timeScale = e.time.timeScale;
    const eng::Physics2DSettings& p = e.physics2D;
    velocityIteration = p.velocityIterations;
    positionIteration = p.positionIterations;
    velocityThreshold = p.velocityThreshold;
    maxLinearCorrection = p.maxLinearCorrection;
    maxAngularCorrection = p.maxAngularCorrection;
    maxTranslationSpeed = p.maxTranslationSpeed;
    maxRotationSpeed = p.maxRotationSpeed;
    baumgarteScale = p.baumgarteScale;
    baumgarteTimeOfImpactScale = p.baumgarteTimeOfImpactScale;
    timeToSleep = p.timeToSleep;
    linearSleepTolerance = p.linearSleepTolerance;
    angularSleepTolerance = p.angularSleepTolerance;
    defaultContactOffset = p.defaultContactOffset;
    useMultithreading = p.useMultithreading;
    inited = true;
}

// Needs a running engine, as there is no check for one here, unlike in the constructor.
void AddonConfig::apply() const {
    eng::Engine& e = eng::Engine::current();
    // A step of zero or less would stall the physics and the clock, a negative time scale run it
    // backwards: such values are not taken.
    if (fixedTimestep > 0) e.time.fixedDeltaTime = fixedTimestep;
    if (maximumAllowedTimestep > 0) e.time.maximumDeltaTime = maximumAllowedTimestep;
    // Zero is let through here, unlike for the two steps above: a time scale of 0 is a valid
    // pause.
    if (timeScale >= 0) e.time.timeScale = timeScale;

    // The physics values are copied as they stand, with no range check, so whoever authors or
    // changes them must keep them sensible. A new setting has to be added in four places: the
    // field, reflect, the constructor and this list. Left out of the constructor, it would
    // overwrite the engine's value with the class default.
    eng::Physics2DSettings& p = e.physics2D;
    p.velocityIterations = velocityIteration;
    p.positionIterations = positionIteration;
    p.velocityThreshold = velocityThreshold;
    p.maxLinearCorrection = maxLinearCorrection;
    p.maxAngularCorrection = maxAngularCorrection;
    p.maxTranslationSpeed = maxTranslationSpeed;
    p.maxRotationSpeed = maxRotationSpeed;
    p.baumgarteScale = baumgarteScale;
    p.baumgarteTimeOfImpactScale = baumgarteTimeOfImpactScale;
    p.timeToSleep = timeToSleep;
    p.linearSleepTolerance = linearSleepTolerance;
    p.angularSleepTolerance = angularSleepTolerance;
    p.defaultContactOffset = defaultContactOffset;
    p.useMultithreading = useMultithreading;
}

} // namespace tb
