#pragma once
// The game's side of a run's state hash (see engine/loop/world_state_hash.h): the level's flow and
// every fighter's and throwable's state, in the order they came into the level.
#include <cstdint>

namespace tb {

uint64_t hashGameState();

} // namespace tb
