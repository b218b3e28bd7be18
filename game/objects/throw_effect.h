#pragma once
// The trail shown along a throw: one copy per fighter, mirrored for the left and the right hand.
#include "engine/content/reflection.h"
#include "engine/scene/component.h"
#include <vector>
#if __has_include("engine/render/particle_system.h")
#include "engine/render/particle_system.h"
#define TB_HAS_PARTICLES 1
#endif

namespace tb {

class ThrowEffect : public eng::Component {
public:
    float startDelay = 0.6f;
    float simulationSpeed = 1;
#ifdef TB_HAS_PARTICLES
    std::vector<eng::Ref<eng::ParticleSystem>> particles;
#endif

    static void reflect(eng::ComponentReflector& r);
    void init();
    // dir -1 for a throw from the left hand, 1 from the right.
    void play(int dir);
};

} // namespace tb
