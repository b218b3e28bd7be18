#pragma once
// An engine's simulation state between two frames as a few hashes, to find the first frame where
// two runs of the same content, seed and input part, and which side parted first: the random
// generator and the clock; every simulated body (pose, velocities, sleep) and character
// controller; and the world pose of every live component's object (animated bones, tweened and
// scripted objects), visual-only objects left out. Everything is walked in execution order, then
// creation order, never by address. It walks the whole world: for runs that ask for it, never part
// of a normal frame.
#include <cstdint>

namespace eng {

class Engine;

struct WorldStateHash {
    uint64_t random = 0, bodies = 0, poses = 0;
};

WorldStateHash hashWorldState(Engine& engine);

} // namespace eng
