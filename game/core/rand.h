#pragma once
// Random helpers on the engine's one generator.
#include "engine/loop/engine.h"

namespace tb {

struct Rand {
    // +1 or -1 with even odds.
    static int RandSign() { return eng::random().value() > 0.5f ? 1 : -1; }
};

} // namespace tb
