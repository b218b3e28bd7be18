/*
 * Queues effect requests and plays them in lateUpdate, after finished copies have been destroyed.
 * Play reaches the Effects that awoke last through s_current and drops the request when there is
 * none.
 */
#include "game/core/effects.h"
#include "engine/content/reflection.h"
#include "engine/scene/world.h"
#include "game/core/particles.h"

namespace tb {

ENG_COMPONENT(Effects, 0);

void Effects::reflect(eng::ComponentReflector& r) {
    r.field("hit", &Effects::hit)
        .field("kill", &Effects::kill)
        .field("crateBreak", &Effects::crateBreak)
        .field("grow", &Effects::grow)
        .field("win", &Effects::win);
}

void Effects::awake() { s_current->reset(this); }

void Effects::Play(Kind kind, eng::Vec3 position) {
    if (Effects* fx = s_current->get()) fx->m_asked.emplace_back(kind, position);
}

void Effects::lateUpdate() {
    // Indexed by int(kind), so this order must match the Kind enum.
    const Templates* kinds[] = {&hit, &kill, &crateBreak, &grow, &win};
    std::erase_if(m_playing, [](const eng::Ref<eng::SceneObject>& fx) {
        if (particles::alive(fx.get())) return false;
        if (fx) eng::destroy(fx.get());
        return true;
    });
    for (const auto& [kind, position] : m_asked)
        for (const eng::Ref<eng::SceneObject>& t : *kinds[int(kind)])
            if (eng::SceneObject* fx = particles::playCopy(t.get(), position)) m_playing.emplace_back(fx);
    // Cleared even when a kind had no templates, so a request is not retried next frame.
    m_asked.clear();
}

} // namespace tb
