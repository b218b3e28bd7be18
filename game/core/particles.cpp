#include "game/core/particles.h"

namespace tb::particles {

void play(eng::SceneObject*) {}
void stop(eng::SceneObject*, bool) {}
float duration(const eng::SceneObject*) { return 1; }

} // namespace tb::particles
