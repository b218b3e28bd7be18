#pragma once
// The trail shown along a throw: one copy per fighter, mirrored for the left and the right hand.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include "engine/render/particle_system.h"
#include <vector>

namespace tb {

class ThrowEffect : public eng::Component {
public:
    float startDelay = 0.6f;
    float simulationSpeed = 1;
    std::vector<eng::Ref<eng::ParticleSystem>> particles;

    static void reflect(eng::ComponentReflector& r);
    void init();
    // dir -1 for a throw from the left hand, 1 from the right.
    void play(int dir);
};

} // namespace tb
