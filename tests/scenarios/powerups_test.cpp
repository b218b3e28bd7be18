// The autoplayer on the power-up levels: it aims its throws by dragging on the aim levels, and on
// the grow-figure level takes the figures and reaches super mode.
#include "../support/player_process.h"
#include "../support/temp_content.h"
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

nlohmann::json playLevel(TempContent& dir, int level, int seed) {
    const std::string tag = std::to_string(level) + "_" + std::to_string(seed);
    const std::string dd = " --data-dir '" + dir.path() + "/data" + tag + "'";
    const std::string report = dir.path() + "/r" + tag + ".json";
    runPlayer("store set Level int " + std::to_string(level) + dd);
    // The first test group, which plays aim mode where the layout asks for it; a saved group also
    // leaves the run's random draws to the level.
    runPlayer("store set ABTestIdx int 0" + dd);
    runPlayer("--headless --autoplay --levels 1 --seed " + std::to_string(seed) + dd + " --report '" + report + "'");
    return nlohmann::json::parse(std::ifstream(report));
}

TEST(PowerupsScenario, TheAutoplayerAimsByDraggingTakesGrowFiguresAndReachesSuperMode) {
    TempContent dir;
    for (int seed = 2; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        for (int level : {13, 15}) { // aim mode; aim on both axes with columns
            SCOPED_TRACE(level);
            const auto r = playLevel(dir, level, seed);
            EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump();
            ASSERT_EQ(r["levels"].size(), 1u) << r["levels"].dump();
            EXPECT_EQ(r["levels"][0]["result"], "win") << r["levels"].dump();
            EXPECT_GE(r["autoplay"]["aims"].get<int>(), 2) << r["autoplay"].dump();
        }
        const auto r = playLevel(dir, 14, seed);
        EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump();
        ASSERT_EQ(r["levels"].size(), 1u) << r["levels"].dump();
        EXPECT_EQ(r["levels"][0]["result"], "win") << r["levels"].dump();
        EXPECT_GE(r["powerups"]["growFiguresTaken"].get<int>(), 2) << r["powerups"].dump();
        EXPECT_GE(r["powerups"]["superModes"].get<int>(), 1) << r["powerups"].dump();
        EXPECT_EQ(r["autoplay"]["aims"], 0); // no aim line on that level
    }
}

} // namespace
