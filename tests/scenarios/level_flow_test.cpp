// The shipped level scene in the headless player: the built-in player wins the first levels, each
// win advances the saved level and reloads the scene with the next layout, and a second launch
// carries on from the saved level, the layouts looping after the last one.
#include "../support/temp_content.h"
#include "../support/player_process.h"
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

namespace {
std::string run(const std::string& args) { return runPlayer(args).out; }
} // namespace

TEST(LevelFlowScenario, ThreeWinsAdvanceTheSavedLevelAndASecondLaunchCarriesOn) {
    TempContent dir; // only for a scratch directory; the shipped content is used
    const std::string dd = " --data-dir '" + dir.path() + "/data'";
    const std::string report = dir.path() + "/r.json";
    run("--headless --autoplay --levels 3 --seed 2" + dd + " --report '" + report + "'");
    auto r = nlohmann::json::parse(std::ifstream(report));
    ASSERT_TRUE(r["errors"].empty()) << r["errors"].dump();

    const auto& levels = r["levels"];
    ASSERT_EQ(levels.size(), 3u) << levels.dump();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(levels[i]["level"], i + 1);
        EXPECT_EQ(levels[i]["layout"], i + 1);
        EXPECT_EQ(levels[i]["result"], "win");
        EXPECT_LE(levels[i]["start"].get<double>(), levels[i]["end"].get<double>());
    }
    // A win opens the level complete screen 3 s later and 1 s after the interstitial; its fill
    // starts 0.4 s later (0.2 s delay, 0.7 to 1.5 s), then "NextBtn" pops in (0.3 s) and the
    // player's tap leads to half a second of fade to black before the next level is set up.
    const double gap = levels[1]["start"].get<double>() - levels[0]["end"].get<double>();
    EXPECT_GE(gap, 3 + 1 + 0.4 + 0.2 + 0.7 + 0.5);
    EXPECT_LE(gap, 3 + 1 + 0.4 + 0.2 + 1.5 + 0.3 + 0.6 + 0.5 + 0.05) << "the built-in player taps within 0.6 s";
    for (const auto& b : r["autoplay"]["buttons"])
        EXPECT_EQ(b, "NextBtn") << "every tap goes to the level complete screen's button";
    EXPECT_EQ(r["currentLevel"], 4);
    EXPECT_EQ(run("store get Level" + dd), "4\n");

    run("store set Level int 31" + dd);
    run("--headless --seconds 1" + dd + " --report '" + report + "'");
    auto again = nlohmann::json::parse(std::ifstream(report));
    ASSERT_EQ(again["levels"].size(), 1u);
    EXPECT_EQ(again["levels"][0]["level"], 31);
    EXPECT_EQ(again["levels"][0]["layout"], 1) << "the thirty layouts loop";
    EXPECT_EQ(again["store"]["SessionIdx"], 2);
    EXPECT_EQ(run("store get Level" + dd), "31\n");
}
