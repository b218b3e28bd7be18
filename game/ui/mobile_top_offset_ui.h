#pragma once
// Moves the top elements of a screen down on tall phones (a notch or rounded corners eat the top):
// when the canvas is narrower than `minScreenAspectRatio` (width / height), each listed direct
// child goes down by 3.5 percent of the canvas height. Wider screens are left as they are.
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"
#include <string>

namespace tb {

class MobileTopOffsetUI : public eng::Component {
public:
    std::string offsetObjectChildsNames; // names of direct children, separated by ","
    float minScreenAspectRatio = 0.5f;

    void start() override;
    static void reflect(eng::ComponentReflector& r);
};

} // namespace tb
