/*
 * Puts the woodwork counters into the headless report through a callback that looks up counts()
 * only when the section is written.
 */
#include "game/settings/woodwork_report.h"
#include "engine/loop/engine.h"
#include "game/core/game_run.h"
#include <nlohmann/json.hpp>

namespace tb {

namespace {
PerRun<WoodworkReport> s_counts;
}

WoodworkReport& WoodworkReport::counts() { return *s_counts; }

void WoodworkReport::attach(eng::Engine& engine) {
    engine.addReportSection("woodwork", [](nlohmann::ordered_json& out) { counts().write(out); });
}

// An ordered_json keeps its keys in the order they are first assigned, so these lines also set the
// order in the report.
void WoodworkReport::write(nlohmann::ordered_json& out) const {
    out["treeCuts"] = treeCuts;
    out["woodCollected"] = woodCollected;
    out["towersBuilt"] = towersBuilt;
    out["cannonShots"] = cannonShots;
    out["shieldsRaised"] = shieldsRaised;
    out["shieldHits"] = shieldHits;
}

} // namespace tb
