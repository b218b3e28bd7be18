// The built-in player on the shipped tree-and-tower level: it cuts the trees, collects the wood,
// builds the cannon tower and its shields, and the cannon fires.
#include "../support/player_process.h"
#include "../support/temp_content.h"
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(WoodworkScenario, TheAutoplayerCutsCollectsBuildsAndTheCannonFires) {
    TempContent dir;
    for (int seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        const std::string dd = " --data-dir '" + dir.path() + "/data" + std::to_string(seed) + "'";
        const std::string report = dir.path() + "/r" + std::to_string(seed) + ".json";
        runPlayer("store set Level int 11" + dd);
        runPlayer("--headless --autoplay --levels 1 --seed " + std::to_string(seed) + dd + " --report '" +
                  report + "'");
        auto r = nlohmann::json::parse(std::ifstream(report));
        EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump();
        ASSERT_EQ(r["levels"].size(), 1u) << r["levels"].dump();
        EXPECT_EQ(r["levels"][0]["level"], 11);
        EXPECT_FALSE(r["levels"][0]["result"].is_null()) << "the level did not end";
        const auto& w = r["woodwork"];
        // Ten pieces build the tower: at least five cuts of two pieces each.
        EXPECT_GE(w["treeCuts"].get<int>(), 5) << w.dump();
        EXPECT_GE(w["woodCollected"].get<int>(), 10) << w.dump();
        EXPECT_EQ(w["towersBuilt"], 1) << w.dump();
        EXPECT_GE(w["cannonShots"].get<int>(), 1) << w.dump();
        EXPECT_GE(w["shieldsRaised"].get<int>(), 1) << w.dump();
    }
}

} // namespace
