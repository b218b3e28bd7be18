#pragma once
// How a throwable sits in a hand: local position and Euler rotation (degrees) under the hand bone.
// Unset numbers are NaN; a pose with any NaN is unset and the object then follows the hand instead.
#include "engine/core/schema_fwd.h"
#include "engine/math/vec.h"
#include <cmath>
#include <limits>

namespace tb {

struct TOPos {
    static constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
    eng::Vec3 position{kUnset, kUnset, kUnset};
    eng::Vec3 rotation{kUnset, kUnset, kUnset};

    bool isSet() const {
        for (int i = 0; i < 3; ++i)
            if (std::isnan(position[i]) || std::isnan(rotation[i])) return false;
        return true;
    }

    static void reflect(eng::Reflector<TOPos>& r);
};

} // namespace tb
