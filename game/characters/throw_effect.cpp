/*
 * init() collects and configures the particle systems below the object and hides it; play() shows,
 * mirrors and restarts them. init() must come first, because play() works from the collected list.
 */
#include "game/characters/throw_effect.h"
#include "engine/content/reflection.h"
#include "engine/scene/scene_object.h"

namespace tb {

ENG_COMPONENT(ThrowEffect, 0);

void ThrowEffect::reflect(eng::ComponentReflector& r) {
    r.field("startDelay", &ThrowEffect::startDelay).field("simulationSpeed", &ThrowEffect::simulationSpeed);
}

void ThrowEffect::init() {
    particles.clear();
    for (eng::ParticleSystem* p : object()->getComponentsInChildren<eng::ParticleSystem>(true)) {
        p->startDelay = startDelay;
        p->simulationSpeed = simulationSpeed;
        particles.emplace_back(p);
    }
    object()->setActive(false);
}

void ThrowEffect::play(int dir) {
    object()->setActive(true);
    eng::Vec3 s = transform().localScale();
    // This replaces the x scale rather than multiplying it: dir 1 gives -1 and dir -1 gives 1.
    s.x = -float(dir);
    transform().setLocalScale(s);
    for (auto& p : particles) {
        if (!p) continue;
        // Stopping and clearing first lets a trail still running from an earlier throw start
        // afresh.
        p->stop(false);
        p->clear(false);
        p->play(false);
    }
}

} // namespace tb
