#pragma once
// Particle effects of scene objects, played and stopped with their children.
#include "engine/scene/scene_object.h"

namespace tb::particles {

// Seam (particles): these forward to the engine's particle systems once they land; until then
// effects are only switched on and off.
void play(eng::SceneObject* obj);
void stop(eng::SceneObject* obj, bool clear);
// The longest duration of the effects on obj and below, in seconds.
float duration(const eng::SceneObject* obj);

} // namespace tb::particles
