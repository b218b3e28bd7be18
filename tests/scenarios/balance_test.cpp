// `tossbrawl balance`: a tiny range played in child processes, summed up into balance.json and
// drawn into balance.png; bad options refused before anything runs.
#include "../support/player_process.h"
#include "../support/temp_content.h"
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Runs the balance command in child processes and judges it from outside, by exit status, printed
// output and the files it leaves. The first test plays a small range and checks the JSON summary
// row by row, then the chart's file signature. The second passes one bad argument at a time and
// expects status 2 with a prefixed message holding a given fragment.
TEST(BalanceScenario, PlaysEachLevelOfTheRangeOnEverySeedFromItsSavedLevel) {
    TempContent dir;
    const std::string out = dir.path() + "/report";
    PlayerRun run = runPlayer("balance --levels 2-3 --seeds 2 --jobs 2 --out '" + out + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    // Two levels times two seeds make four attempts, so the finished count must read 4/4.
    EXPECT_NE(run.out.find("4/4 attempts done"), std::string::npos) << run.out;

    auto doc = nlohmann::json::parse(std::ifstream(out + "/balance.json"));
    ASSERT_EQ(doc["levels"].size(), 2u) << doc.dump(2);
    for (int i = 0; i < 2; ++i) {
        const auto& row = doc["levels"][i];
        SCOPED_TRACE(row.dump());
        const int level = 2 + i;
        // Each attempt started at its own level (a fresh data directory saved there) and ended.
        EXPECT_EQ(row["level"], level);
        EXPECT_EQ(row["layout"], level);
        EXPECT_EQ(row["layoutName"], "Level" + std::to_string(level));
        EXPECT_EQ(row["wins"].get<int>() + row["losses"].get<int>(), 2);
        EXPECT_EQ(row["unfinished"], 0);
        EXPECT_GT(row["meanTimeToEnd"].get<double>(), 1.0);
        // With two seeds the 90th percentile leans to the slower attempt, so it cannot be below
        // the mean; with many seeds one very long attempt could break this order.
        EXPECT_GE(row["p90TimeToEnd"].get<double>(), row["meanTimeToEnd"].get<double>());
        EXPECT_GT(row["meanThrows"].get<double>(), 0.0);
    }
    // The mechanics come from what each layout holds.
    const auto& level3 = doc["levels"][1]["mechanics"];
    EXPECT_NE(std::find(level3.begin(), level3.end(), "bots"), level3.end()) << level3.dump();
    EXPECT_EQ(std::find(level3.begin(), level3.end(), "trees"), level3.end()) << level3.dump();

    std::ifstream png(out + "/balance.png", std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    // A PNG starts with one non-letter byte, then P, N, G, hence the offset of 1. An unreadable
    // file leaves zeros and fails here.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

TEST(BalanceScenario, RefusesBadOptionsWithAOneLineMessage) {
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"balance --levels 3-2", "--levels"},
        {"balance --levels 0-4", "--levels"},
        {"balance --levels two", "--levels"},
        {"balance --seeds 0", "--seeds"},
        {"balance --jobs -1", "--jobs"},
        {"balance --out ''", "--out"},
        {"balance --frobnicate", "unknown option"},
        {"balance --content /nonexistent", "content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        PlayerRun run = runPlayer(c.args);
        EXPECT_EQ(run.status, 2) << run.out;
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(run.out.rfind("tossbrawl balance: ", 0), 0u) << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    }
}

} // namespace
