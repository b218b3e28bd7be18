#pragma once
// What the trees, wood, towers and shields of a run did, as the headless report's "woodwork"
// section shows it: segments cut, wood pieces that reached the hero, towers built, cannonballs
// fired, shields raised and hits they took.
#include "engine/core/json_fwd.h"

namespace eng {
class Engine;
}

namespace tb {

struct WoodworkReport {
    int treeCuts = 0;
    int woodCollected = 0;
    int towersBuilt = 0;
    int cannonShots = 0;
    int shieldsRaised = 0;
    int shieldHits = 0;

    static WoodworkReport& counts();
    // Adds the "woodwork" section to this engine's report.
    static void attach(eng::Engine& engine);
    void write(nlohmann::ordered_json& out) const;
};

} // namespace tb
