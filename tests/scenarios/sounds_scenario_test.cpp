// A headless autoplayed level makes no sound but its report counts what a player would have heard.
#include "../support/player_process.h"
#include "../support/temp_content.h"
#include "game/core/game_sounds.h"
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(SoundsScenario, TheReportCountsTheSoundsOfAnAutoplayedLevel) {
    TempContent dir;
    const std::string report = dir.path() + "/r.json";
    runPlayer("--headless --autoplay --levels 1 --seed 2 --data-dir '" + dir.path() + "/data' --report '" + report + "'");
    auto r = nlohmann::json::parse(std::ifstream(report));
    EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump();
    const auto& sounds = r["sounds"];
    int throws = 0;
    for (const char* t : {"throw_small", "throw_medium", "throw_large"}) throws += sounds.value(t, 0);
    EXPECT_GE(throws, 1) << sounds.dump();
    EXPECT_GE(sounds.value("kill", 0), 1) << sounds.dump();
    const std::string result = r["levels"][0]["result"];
    EXPECT_EQ(sounds.value(result == "win" ? "win_jingle" : "fail_jingle", 0), 1) << sounds.dump();
    EXPECT_EQ(r["audio"]["output"], "none");
    // Content is checked against the game's list of sounds: every one played must be on it.
    for (const auto& [name, plays] : sounds.items())
        EXPECT_NE(std::find(std::begin(tb::kGameSounds), std::end(tb::kGameSounds), name), std::end(tb::kGameSounds))
            << name << " is played but not in kGameSounds";
}

// Every button tap of a longer run sounds once, on the level complete screens, the gift window and
// the revive offer alike: as many "button_tap" sounds as clicks that reached a button.
TEST(SoundsScenario, EveryButtonTapOfARunSounds) {
    TempContent dir;
    const std::string report = dir.path() + "/r.json";
    runPlayer("--headless --autoplay --levels 12 --seed 2 --data-dir '" + dir.path() + "/data' --report '" + report + "'");
    auto r = nlohmann::json::parse(std::ifstream(report));
    const int clicks = r["ui"]["clicks"];
    EXPECT_GE(clicks, 10) << r["ui"].dump();
    EXPECT_EQ(r["sounds"].value("button_tap", 0), clicks) << r["ui"].dump();
}
