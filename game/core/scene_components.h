#pragma once
// Two tiny scene components: a spinner and the splash material setter.
#include "engine/core/schema_fwd.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace tb {

// Spins its object about its own forward axis.
class AutoRotating : public eng::Component {
public:
    float degreesInSecond = 120;

    void update() override;
    static void reflect(eng::ComponentReflector& r);
};

// Puts the splash objects on the layer that nothing hits and gives them one shared material, then
// combines the level's still scenery into the renderer's static batch.
class BatchingConfigurator : public eng::Component {
public:
    std::shared_ptr<const eng::Material> splashesMaterial;

    void awake() override;
    static void reflect(eng::ComponentReflector& r);
};

} // namespace tb
