#pragma once
// Particle effects of scene objects, played and stopped together with their children.
#include "engine/scene/scene_object.h"

namespace tb::particles {

void play(eng::SceneObject* obj);
void stop(eng::SceneObject* obj, bool clear);
// The duration of the effect: that of the first particle system on obj or below; 0 without one.
float duration(const eng::SceneObject* obj);

} // namespace tb::particles
