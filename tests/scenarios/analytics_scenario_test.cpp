// The analytics files of whole levels on the shipped content: a win played by the built-in player,
// and a loss after the interstitial interval, with its advert. Every line is checked.
#include "../support/player_process.h"
#include "../support/shipped_level.h"
#include "../support/temp_content.h"
#include "engine/loop/engine.h"
#include "game/characters/hero.h"
#include "game/level/game_controller.h"
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

std::vector<Json> readLines(const std::string& path) {
    std::vector<Json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(Json::parse(line));
    return out;
}

// What a line says, without the fields that vary by play (time, wall clock) but with its order.
Json withoutClock(Json line) {
    line.erase("time");
    line.erase("wall");
    return line;
}

// The shipped scene's test manager draws the first of its groups with seed 2 (its draw is the run's
// first), and every line carries that group's build version from the start.
constexpr const char* kBuild = "8.8.1";

Json eventLine(int seq, const char* event, Json params) {
    return Json{{"seq", seq}, {"launch", 1}, {"build", kBuild}, {"event", event}, {"params", std::move(params)}};
}
Json progressionLine(int seq, const char* status, const char* level) {
    return Json{{"seq", seq},       {"launch", 1},   {"build", kBuild}, {"type", "progression"},
                {"status", status}, {"level", level}};
}
Json initializeLine() { return Json{{"seq", 1}, {"launch", 1}, {"build", kBuild}, {"type", "initialize"}}; }
Json adParams(const char* type, const char* placement, const char* result) {
    return Json{{"ad_type", type}, {"placement", placement}, {"result", result}, {"connection", 1}};
}
Json startParams() {
    return Json{{"level_number", 1}, {"level_name", "level_1"}, {"level_count", 1}, {"level_loop", 1}};
}
Json finishParams(const char* result, int time, int progress) {
    return Json{{"level_number", 1}, {"result", result}, {"level_name", "level_1"}, {"level_count", 1},
                {"level_loop", 1},   {"time", time},     {"progress", progress},    {"continue", 0}};
}

void expectLines(const std::vector<Json>& got, const std::vector<Json>& want) {
    ASSERT_EQ(got.size(), want.size()) << Json(got).dump(1);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(withoutClock(got[i]), want[i]) << "line " << i + 1;
}

TEST(AnalyticsScenario, AWonLevelWritesItsStartTheBannerAndItsFinish) {
    TempContent dir;
    const std::string data = dir.path() + "/data";
    const std::string report = dir.path() + "/r.json";
    runPlayer("--headless --autoplay --levels 1 --seed 2 --data-dir '" + data + "' --report '" + report +
              "'");
    auto r = nlohmann::json::parse(std::ifstream(report));
    ASSERT_EQ(r["levels"].size(), 1u);
    ASSERT_EQ(r["levels"][0]["result"], "win");
    const auto events = readLines(data + "/analytics/events.ndjson");
    ASSERT_EQ(events.size(), 3u) << Json(events).dump(1);
    // The play time is the whole seconds from the start tap to the win.
    const double started = events[0]["time"], ended = r["levels"][0]["end"];
    const int played = int(ended - started);
    expectLines(events, {eventLine(1, "level_start", startParams()),
                         eventLine(2, "video_ads_watch", adParams("banner", "banner", "watched")),
                         eventLine(3, "level_finish", finishParams("win", played, 100))});
    expectLines(
        readLines(data + "/analytics/progression.ndjson"),
        {initializeLine(), progressionLine(2, "start", "LEVEL1"), progressionLine(3, "complete", "LEVEL1")});
}

// In process, so the hero can fall at a chosen moment: 40 s into the level, after the first
// interstitial became due; the revive offer it gets runs out.
TEST(AnalyticsScenario, ALostLevelWritesItsFinishAndTheInterstitialThatFollows) {
    TempContent dir;
    const std::string data = dir.path() + "/data";
    {
        ShippedLevel level;
        ASSERT_TRUE(level.load(data));
        auto seconds = [&](double s) { level.seconds(s); };
        seconds(0.5);
        tb::GameController::StartGame();
        seconds(40);
        ASSERT_FALSE(tb::GameController::current()->gameFinished) << "nobody downs an idle hero";
        tb::Hero::current()->kill();
        // A rewarded advert is ready, so the revive offer opens; left alone, its countdown runs out
        // 5.5 s later and gives the level up: the loss, the interstitial, the reload behind the
        // fade, the advert's close.
        seconds(14);
        EXPECT_EQ(level.engine->scenes.loadCount(), 2);
    }
    expectLines(readLines(data + "/analytics/events.ndjson"),
                {eventLine(1, "level_start", startParams()),
                 eventLine(2, "video_ads_watch", adParams("banner", "banner", "watched")),
                 eventLine(3, "level_finish", finishParams("lose", 45, 0)),
                 eventLine(4, "video_ads_available", adParams("interstitial", "ad_on_replay", "success")),
                 eventLine(5, "video_ads_started", adParams("interstitial", "ad_on_replay", "start")),
                 eventLine(6, "video_ads_watch", adParams("interstitial", "ad_on_replay", "watched"))});
    expectLines(
        readLines(data + "/analytics/progression.ndjson"),
        {initializeLine(), progressionLine(2, "start", "LEVEL1"), progressionLine(3, "fail", "LEVEL1")});
}

} // namespace
