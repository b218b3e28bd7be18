#pragma once
// A float range used for every random delay, radius and amount of the tuning values.
#include "engine/core/schema_fwd.h"
#include "engine/core/random.h"
#include "engine/loop/engine.h"

namespace tb {

struct GSMinMaxFloat {
    float min = 0;
    float max = 0;

    // Uniform in [min, max], both ends included.
    float getRandValue() const { return eng::random().range(min, max); }

    static void reflect(eng::Reflector<GSMinMaxFloat>& r) {
        r.field("min", &GSMinMaxFloat::min).field("max", &GSMinMaxFloat::max);
    }
};

} // namespace tb
