// Diamonds owned plus diamonds banked never go down, whenever the game is closed. The reward flows
// that pay by flying coins are stopped at many moments: the same autoplayed run (a run plays
// identically whatever its length) cut short after each of many frame counts, with the sum read
// from the data directory it leaves. The gift window's diamonds, which the built-in player never
// opens, are followed in process frame by frame, and the game is closed while its coins fly.
#include "../support/player_process.h"
#include "../support/shipped_level.h"
#include "../support/temp_content.h"
#include "engine/services/services.h"
#include "game/characters/character.h"
#include "game/level/game_controller.h"
#include "game/services/api_manager.h"
#include "game/settings/game_settings.h"
#include "game/ui/gift_window.h"
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

// The saved whole numbers of a data directory, as the store tool lists them.
std::map<std::string, int> storedInts(const std::string& dataDir) {
    const PlayerRun run = runPlayer("store list --data-dir '" + dataDir + "'");
    std::map<std::string, int> out;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        if (b != std::string::npos && line.compare(a + 1, b - a - 1, "int") == 0)
            out[line.substr(0, a)] = std::stoi(line.substr(b + 1));
    }
    return out;
}

struct Flow {
    const char* scene;
    const char* bankKey;
};

class DiamondsBankedScenario : public ::testing::TestWithParam<Flow> {};

TEST_P(DiamondsBankedScenario, OwnedPlusBankedNeverDropsWhereverTheRunStops) {
    const Flow flow = GetParam();
    TempContent dir; // a scratch directory; the shipped content is used
    const std::string args =
        std::string("--headless --scene ") + flow.scene + " --autoplay --levels 2 --seed 2";
    // The whole run: the reward screen of the first win lies between its end and the second start.
    const std::string report = dir.path() + "/r.json";
    ASSERT_EQ(runPlayer(args + " --data-dir '" + dir.path() + "/full' --report '" + report + "'").status, 0);
    const nlohmann::json levels = nlohmann::json::parse(std::ifstream(report))["levels"];
    ASSERT_EQ(levels.size(), 2u);
    ASSERT_EQ(levels[0]["result"], "win");
    // From just before the screen opens (3 s after the win) to the next level.
    const int from = int((levels[0]["end"].get<double>() + 2.5) * 60),
              to = int(levels[1]["start"].get<double>() * 60);
    ASSERT_GT(to - from, 300) << "the screen stays up for some seconds";

    int last = -1, lastBank = 0, stops = 0;
    // Every 23 frames (a prime, so the stops fall at every phase of the coins' flight).
    for (int frames = from; frames <= to; frames += 23, ++stops) {
        const std::string data = dir.path() + "/stop" + std::to_string(frames);
        ASSERT_EQ(runPlayer(args + " --data-dir '" + data + "' --frames " + std::to_string(frames)).status,
                  0);
        std::map<std::string, int> saved = storedInts(data);
        const int sum = saved["NumDiamonds"] + saved[flow.bankKey];
        EXPECT_GE(sum, last) << "closed after " << frames << " frames: the win's diamonds were lost";
        last = std::max(last, sum);
        lastBank = saved[flow.bankKey];
    }
    EXPECT_GT(last, 0) << "the win paid diamonds";
    EXPECT_EQ(lastBank, 0) << "all landed by the next level";
    EXPECT_GT(stops, 12);
}

INSTANTIATE_TEST_SUITE_P(RewardScreens, DiamondsBankedScenario,
                         ::testing::Values(Flow{"LevelItemProgress", "Collected_NumDiamonds"},
                                           Flow{"LevelMultiplier", "LCSCollected_NumDiamonds2"}),
                         [](const auto& info) { return std::string(info.param.scene); });

int owned() { return eng::store().getInt("NumDiamonds", 0); }
int banked() { return eng::store().getInt("GiftCollected_NumDiamonds", 0); }

TEST(GiftDiamondsScenario, APaidGiftsDiamondsAreNeverLostAndAGameClosedMidFlightPaysTheRestNextTime) {
    TempContent dir;
    const std::string data = dir.path() + "/data";
    int gift = 0;
    {
        ShippedLevel level;
        ASSERT_TRUE(level.load(data));
        eng::Engine& engine = *level.engine;
        // The fifth level is won with a gift due, not the free one, and holding diamonds.
        tb::GameSettings::setCurLevel(5);
        tb::GameSettings::setElapsedSublevelLastGiftWindow(4);
        tb::GiftWindow::setUsedFreeGift(true);
        ASSERT_TRUE(engine.scenes.loadSceneNow("Level"));
        tb::GiftWindow::current()->itemGiftProbability = 0;
        level.seconds(1); // the advert service starts and loads
        ASSERT_TRUE(tb::APIManager::IsRewardedAdReady());
        level.tap(eng::Vec2(540, 700));
        level.seconds(0.5);
        ASSERT_TRUE(tb::GameController::current()->gameStarted);
        for (const eng::Ref<tb::Character>& c : tb::Character::allCharacters())
            if (c && !c->isPlayer) c->kill();
        level.seconds(3);
        ASSERT_TRUE(tb::GiftWindow::IsActive());
        level.tapOn("GetGiftBtn");
        gift = tb::GiftWindow::current()->curGiftNumMoney;

        // The advert (10 s), the box's shake, the pick-up: the sum never drops, frame by frame.
        int last = owned() + banked();
        auto watch = [&](double s) {
            for (int i = 0; i < int(s * 60 + 0.5); ++i) {
                engine.frame(1.0 / 60);
                ASSERT_GE(owned() + banked(), last) << "frame " << engine.time.frameCount;
                last = owned() + banked();
            }
        };
        watch(12.5);
        ASSERT_EQ(banked(), gift) << "the opened gift's diamonds are banked";
        level.tapOn("PickUpBtn");
        while (banked() == gift && engine.time.frameCount < 100000)
            watch(1.0 / 60); // to the first landing
        ASSERT_GT(owned(), 0);
        ASSERT_GT(banked(), 0) << "coins still in the air";
        EXPECT_EQ(owned() + banked(), gift);
    } // the game is closed with coins in the air
    {
        ShippedLevel level;
        ASSERT_TRUE(level.load(data));
        EXPECT_EQ(owned(), gift) << "the next window pays what was left in the bank";
        EXPECT_EQ(banked(), 0);
    }
}

} // namespace
