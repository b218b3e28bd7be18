#pragma once
// Particle effects of scene objects, played and stopped together with their children.
#include "engine/math/vec.h"
#include "engine/scene/scene_object.h"

namespace tb::particles {

void play(eng::SceneObject* obj);
void stop(eng::SceneObject* obj, bool clear);
// The duration of the effect: that of the first particle system on obj or below; 0 without one.
float duration(const eng::SceneObject* obj);
// Plays a copy of the effect template `fx` at `position`, as a root object, and returns the copy (null
// without a template); the caller drops it when it is done.
eng::SceneObject* playCopy(const eng::SceneObject* fx, eng::Vec3 position);
// Some particle system on obj or below is playing or still has particles.
bool alive(const eng::SceneObject* obj);

} // namespace tb::particles
