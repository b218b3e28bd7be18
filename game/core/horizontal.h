#pragma once
// The ground plane: reaches of the game (cutting, collecting, building) are measured horizontally.
#include "engine/math/vec.h"

namespace tb {

// `v` with its height dropped.
inline eng::Vec3 flat(eng::Vec3 v) { return eng::Vec3(v.x, 0, v.z); }
inline float horizontalDistance(eng::Vec3 a, eng::Vec3 b) { return flat(a - b).length(); }

} // namespace tb
