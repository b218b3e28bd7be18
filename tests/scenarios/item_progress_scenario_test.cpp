// The level scene with the item progress screen in the headless player: the built-in player wins
// two levels and leaves each screen by its decline buttons, first phase then second; both wins are
// paid and counted towards the item (the run ends with the third level, before its screen).
#include "../support/player_process.h"
#include "../support/temp_content.h"
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(ItemProgressScenario, TwoWinsArePaidCountedAndLeftThroughBothPhases) {
    TempContent dir; // only for a scratch directory; the shipped content is used
    const std::string report = dir.path() + "/r.json";
    const PlayerRun run = runPlayer("--headless --scene LevelItemProgress --autoplay --levels 3 --seed 2 --data-dir '" +
                                    dir.path() + "/data' --report '" + report + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    auto r = nlohmann::json::parse(std::ifstream(report));
    ASSERT_TRUE(r["errors"].empty()) << r["errors"].dump();
    ASSERT_EQ(r["levels"].size(), 3u);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(r["levels"][i]["result"], "win") << r["levels"].dump();
    // Each of the two finished screens: the first phase's decline, then the second's; a lost third
    // level adds the decline of its revive offer, which comes before that level ends.
    auto expected = nlohmann::json::array({"NoThanksBtn", "NoThanksBtn", "NoThanksBtn", "NoThanksBtn"});
    if (r["levels"][2]["result"] == "lose") expected.push_back("NoThanksBtn");
    EXPECT_EQ(r["autoplay"]["buttons"], expected);
    const auto& store = r["store"];
    EXPECT_GE(store["NumDiamonds"].get<int>(), 2 * 30) << "both wins paid";
    EXPECT_GT(store["CurFsScore"].get<int>(), 0);
    EXPECT_FALSE(store["CurFsItem"].get<std::string>().empty());
}
