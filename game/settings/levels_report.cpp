/*
 * Records one entry per level attempt and writes the entries into the engine's report. An attempt
 * is open from levelBegan() until levelEnded(), and throws and catches count only towards the open
 * one, which is the last in the list.
 */
#include "game/settings/levels_report.h"
#include "engine/loop/engine.h"
#include "game/core/game_run.h"
#include "game/core/slow_motion_pulse.h"
#include "game/settings/game_settings.h"
#include "game/settings/powerups_report.h"
#include "game/settings/woodwork_report.h"

namespace tb {

namespace {
PerRun<std::vector<LevelsReport::Entry>> s_entries;
double now() { return eng::time().realtimeSinceStartup; }
} // namespace

void LevelsReport::attach(eng::Engine& engine) {
    engine.addReportSection("levels", [](nlohmann::ordered_json& out) {
        out = nlohmann::ordered_json::array();
        for (const Entry& e : *s_entries) {
            nlohmann::ordered_json j;
            j["level"] = e.level;
            j["layout"] = e.layout;
            // An attempt still being played is written with null for both result and end.
            j["result"] =
                e.result.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(e.result);
            j["start"] = e.start;
            j["end"] = e.end ? nlohmann::ordered_json(*e.end) : nlohmann::ordered_json(nullptr);
            j["throws"] = e.throws;
            j["catches"] = e.catches;
            out.push_back(std::move(j));
        }
    });
    engine.addReportSection("currentLevel",
                            [](nlohmann::ordered_json& out) { out = GameSettings::curLevel(); });
    WoodworkReport::attach(engine);
    PowerupsReport::attach(engine);
    SlowMotionPulse::attach(engine);
}

void LevelsReport::levelBegan(int level, int layout) {
    // Closes an attempt that was left without an outcome. If the last one already ended, say with
    // "win", this does nothing and that result stands.
    levelEnded("restart");
    s_entries->push_back({level, layout, "", now(), std::nullopt, 0, 0});
}

void LevelsReport::levelEnded(const char* result) {
    // The first result given to an attempt is final; later calls change neither it nor the end
    // time.
    if (s_entries->empty() || s_entries->back().end) return;
    s_entries->back().result = result;
    s_entries->back().end = now();
}

void LevelsReport::heroThrew() {
    // Throws before the first level or after an outcome are not counted.
    if (!s_entries->empty() && !s_entries->back().end) ++s_entries->back().throws;
}

void LevelsReport::heroCaught() {
    if (!s_entries->empty() && !s_entries->back().end) ++s_entries->back().catches;
}

const std::vector<LevelsReport::Entry>& LevelsReport::entries() { return *s_entries; }

} // namespace tb
