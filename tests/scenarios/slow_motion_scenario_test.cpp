// Slow motion over whole autoplayed levels: kills, threat focus and aim-mode throws pulse the time
// scale and the field of view, and between pulses both are at rest on every frame.
#include "../support/player_process.h"
#include "../support/temp_content.h"
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(SlowMotionScenario, BetweenPulsesTheTimeScaleIsOneAndTheCameraAtRestOnEveryFrame) {
    TempContent dir;
    // Layouts where slow motion used to stick: 6, and 15 with aim mode (the first test group).
    for (int level : {6, 15})
        for (int seed = 1; seed <= 3; ++seed) {
            const std::string tag = std::to_string(level) + "_" + std::to_string(seed);
            SCOPED_TRACE(tag);
            const std::string dd = " --data-dir '" + dir.path() + "/data" + tag + "'";
            const std::string report = dir.path() + "/r" + tag + ".json";
            runPlayer("store set Level int " + std::to_string(level) + dd);
            runPlayer("store set ABTestIdx int 0" + dd);
            const PlayerRun p = runPlayer("--headless --autoplay --levels 1 --seed " + std::to_string(seed) + dd +
                                          " --report '" + report + "'");
            ASSERT_EQ(p.status, 0) << p.out;
            const auto r = nlohmann::json::parse(std::ifstream(report));
            EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump();
            ASSERT_EQ(r["levels"].size(), 1u) << r["levels"].dump();
            EXPECT_FALSE(r["levels"][0]["result"].is_null()) << "the level ended";
            EXPECT_GT(r["slowMotion"]["pulses"].get<int>(), 0) << r["slowMotion"].dump();
            EXPECT_EQ(r["slowMotion"]["framesOffRestWithoutPulse"], 0) << r["slowMotion"].dump();
        }
}

} // namespace
