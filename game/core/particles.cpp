/*
 * Looks up an object's first particle system anew on each call and forwards to it; for a null
 * object or one without a system, playing and stopping do nothing.
 */
#include "game/core/particles.h"
#include "engine/render/particle_system.h"

namespace tb::particles {

static eng::ParticleSystem* rootSystem(const eng::SceneObject* obj) {
    return obj ? obj->getComponentInChildren<eng::ParticleSystem>(true) : nullptr;
}

void play(eng::SceneObject* obj) {
    if (eng::ParticleSystem* p = rootSystem(obj)) p->play(true);
}

void stop(eng::SceneObject* obj, bool clear) {
    if (eng::ParticleSystem* p = rootSystem(obj)) p->stop(true, clear);
}

float duration(const eng::SceneObject* obj) {
    const eng::ParticleSystem* p = rootSystem(obj);
    return p ? p->duration : 0;
}

} // namespace tb::particles
