#pragma once
// The engine clock. The loop owns it; everyone else reads it.
#include <cstdint>

namespace eng {

struct Time {
    float deltaTime = 0;          // min(real frame time, maximumDeltaTime) * timeScale
    float unscaledDeltaTime = 0;  // min(real frame time, maximumDeltaTime)
    double time = 0;              // game time since start-up
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    float fixedDeltaTime = 0.02f; // game seconds per physics step
    double fixedTime = 0;         // game time of the current or last physics step
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;
    uint64_t frameCount = 0;
    int targetFrameRate = 60;
    bool inFixedStep = false;     // true while fixed steps run
};

} // namespace eng
