#pragma once
// A radial (or any filled) bar: the fill of its image follows a percentage.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"

namespace eng {
class Image;
}

namespace tb {

class RadialProgress : public eng::Component {
public:
    eng::Ref<eng::Image> barObject;

    // 0..100; the image clamps the fill.
    void setProgress(float percent);

    static void reflect(eng::ComponentReflector& r);
};

} // namespace tb
