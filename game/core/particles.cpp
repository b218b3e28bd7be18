/*
 * Reaches a scene object's effect through the first particle system in its hierarchy, so play and
 * stop do nothing, and duration gives 0, for a null object or one without particles.
 */
#include "game/core/particles.h"
#include "engine/content/instantiate.h"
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

eng::SceneObject* playCopy(const eng::SceneObject* fx, eng::Vec3 position) {
    if (!fx) return nullptr;
    eng::SceneObject* copy = eng::instantiate(fx);
    copy->setActive(true);
    // Detached before the position is set, so no parent moves the copy afterwards.
    copy->transform().setParent(nullptr);
    copy->transform().setPosition(position);
    stop(copy, false);
    play(copy);
    return copy;
}

bool alive(const eng::SceneObject* obj) {
    if (!obj) return false;
    // Checks the whole hierarchy, not just the first system: a child with particles left keeps the
    // effect alive.
    for (const eng::ParticleSystem* p : obj->getComponentsInChildren<eng::ParticleSystem>(true))
        if (p->isAlive()) return true;
    return false;
}

} // namespace tb::particles
