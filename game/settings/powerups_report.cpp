/*
 * Puts the power-up counters into the headless report: attach registers a callback that looks up
 * counts() only when the section is written, so it shows the totals of that moment.
 */
#include "game/settings/powerups_report.h"
#include "engine/loop/engine.h"
#include "game/core/game_run.h"
#include <nlohmann/json.hpp>

namespace tb {

namespace {
PerRun<PowerupsReport> s_counts;
}

PowerupsReport& PowerupsReport::counts() { return *s_counts; }

void PowerupsReport::attach(eng::Engine& engine) {
    engine.addReportSection("powerups", [](nlohmann::ordered_json& out) { counts().write(out); });
}

void PowerupsReport::write(nlohmann::ordered_json& out) const {
    out["growFiguresTaken"] = growFiguresTaken;
    out["superModes"] = superModes;
}

} // namespace tb
