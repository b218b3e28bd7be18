#pragma once
// Settings of a 2D physics simulation, kept as values: content authored for engines that run one
// sets them, and nothing here simulates in 2D.
namespace eng {

struct Physics2DSettings {
    int velocityIterations = 8;
    int positionIterations = 3;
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
};

} // namespace eng
