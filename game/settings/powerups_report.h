#pragma once
// What the power-ups of a run did, as the headless report's "powerups" section shows it: grow
// figures the hero took and the times super mode came on.
#include "engine/core/json_fwd.h"

namespace eng {
class Engine;
}

namespace tb {

struct PowerupsReport {
    int growFiguresTaken = 0;
    int superModes = 0;

    static PowerupsReport& counts();
    // Adds the "powerups" section to this engine's report.
    static void attach(eng::Engine& engine);
    void write(nlohmann::ordered_json& out) const;
};

} // namespace tb
