#pragma once
// The rolling hint: shown once per installation on level `showLevel`, gone at the first touch.
// Saved key "RollsTutorShowed" (int, present once the hint was shown; written without a save).
#include "engine/core/schema_fwd.h"
#include "engine/scene/component.h"

namespace tb {

class RollsTutor : public eng::Component {
public:
    static constexpr const char* kShowedKey = "RollsTutorShowed";

    int showLevel = 3;

    void start() override;
    void update() override;
    static void reflect(eng::ComponentReflector& r);
};

} // namespace tb
