// The built-in player in the headless player: the first shipped level played to its end on many
// seeds, the report lists each level, a scripted tap-and-drag walks the hero, the built-in player
// takes a reward item only when it is free, and walks round the cannon tower from a wedge and round
// a raised shield.
#include "../support/player_process.h"
#include "../support/shipped_level.h"
#include "../support/temp_content.h"
#include "engine/input/input_script.h"
#include "engine/loop/engine.h"
#include "engine/physics/rigidbody.h"
#include "game/autoplay/autoplayer.h"
#include "game/characters/hero.h"
#include "game/characters/throw_object.h"
#include "game/level/game_controller.h"
#include "game/objects/shield_object.h"
#include "game/objects/tower_cannon.h"
#include "game/opponents/bot.h"
#include "game/opponents/enemy.h"
#include "game/settings/game_settings.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

std::string run(const std::string& args) { return runPlayer(args).out; }

TEST(AutoplayScenario, PlaysTheFirstLevelToAnEndOnTwentySeedsAndWinsMostOfThem) {
    TempContent dir;
    int wins = 0;
    for (int seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const std::string data = dir.path() + "/data" + std::to_string(seed);
        const std::string report = dir.path() + "/r" + std::to_string(seed) + ".json";
        run("--headless --autoplay --levels 1 --seed " + std::to_string(seed) + " --data-dir '" + data +
            "' --report '" + report + "'");
        auto r = nlohmann::json::parse(std::ifstream(report));
        EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump();
        ASSERT_EQ(r["levels"].size(), 1u) << r["levels"].dump();
        const auto& level = r["levels"][0];
        EXPECT_EQ(level["level"], 1);
        ASSERT_FALSE(level["result"].is_null()) << "the level did not end";
        if (level["result"] == "win") ++wins;
        // It started the level with a tap and played it through the input layer only.
        EXPECT_GE(r["autoplay"]["startTaps"].get<int>(), 1);
        EXPECT_GE(r["autoplay"]["pickupsAimedAt"].get<int>(), 1);
    }
    EXPECT_GE(wins, 15);
}

TEST(AutoplayScenario, StopsAfterTheGivenNumberOfLevels) {
    TempContent dir;
    const std::string report = dir.path() + "/r.json";
    run("--headless --autoplay --levels 3 --seed 2 --data-dir '" + dir.path() + "/data' --report '" + report +
        "'");
    auto r = nlohmann::json::parse(std::ifstream(report));
    EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump();
    int ended = 0;
    for (const auto& l : r["levels"])
        ended += l["result"].is_null() ? 0 : 1;
    EXPECT_EQ(ended, 3) << r["levels"].dump();
    EXPECT_EQ(r["levels"].back()["result"].is_null(), false) << "no level is left running";
}

// The first win completes the level complete screen's item: the built-in player takes it when that
// costs no advert, and gives it up rather than watch one.
TEST(AutoplayScenario, TakesAnItemTheRewardScreenCompletesOnlyWhenNoAdvertIsReady) {
    const struct {
        bool advertsServed;
        const char* tapped;
        bool owned;
    } cases[] = {{false, "UseBtn", true}, {true, "LoseItBtn", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.advertsServed);
        TempContent dir;
        const std::string data = dir.path() + "/data";
        const std::string dd = " --data-dir '" + data + "'";
        runPlayer("store set CurLCSItem string item10" + dd);
        runPlayer("store set CurLCSScore int 299" + dd);
        std::ofstream(data + "/services.json") << R"({"ads.rewarded.fill": )" << (c.advertsServed ? "true" : "false")
                                               << "}";
        const std::string report = dir.path() + "/r.json";
        run("--headless --autoplay --levels 2 --seed 1" + dd + " --report '" + report + "'");
        auto r = nlohmann::json::parse(std::ifstream(report));
        ASSERT_EQ(r["levels"][0]["result"], "win") << r["levels"].dump();
        const auto& taps = r["autoplay"]["buttons"];
        EXPECT_TRUE(std::find(taps.begin(), taps.end(), c.tapped) != taps.end()) << taps.dump();
        const std::string owned = r["store"].value("ShopUnlockedSlots", "");
        EXPECT_EQ(owned.find("item10") != std::string::npos, c.owned) << owned;
    }
}

TEST(AutoplayScenario, ALevelThatRunsOutTheLevelLimitStopsTheRunThere) {
    // The first level takes the built-in player well over half a second: held to that, it is
    // stopped as a stuck level would be, long before the time of the other levels is spent.
    TempContent dir;
    const std::string report = dir.path() + "/r.json";
    const PlayerRun p =
        runPlayer("--headless --autoplay --levels 50 --level-seconds 0.5 --seed 1 --data-dir '" + dir.path() +
                  "/data' --report '" + report + "'");
    EXPECT_EQ(p.status, 0) << p.out;
    EXPECT_NE(p.out.find("level 1 (layout 1) ran 0.5 s without an end: run stopped"), std::string::npos)
        << p.out;
    auto r = nlohmann::json::parse(std::ifstream(report));
    ASSERT_EQ(r["levels"].size(), 1u) << r["levels"].dump();
    EXPECT_TRUE(r["levels"][0]["result"].is_null());
    EXPECT_NEAR(r["seconds"].get<double>() - r["levels"][0]["start"].get<double>(), 0.5, 0.02);
}

// The headless player's loop, in process, on the shipped content and an input script.
TEST(HeroWalkScenario, ATapAndADragWalkTheHeroAtItsSpeed) {
    {
        eng::EngineConfig cfg;
        cfg.contentDir = TB_CONTENT_DIR;
        eng::Engine engine(cfg);
        std::vector<std::string> errors;
        ASSERT_TRUE(engine.loadContent(errors)) << errors.front();
        engine.input.setScreen(1080, 1920, 420);
        ASSERT_TRUE(engine.scenes.loadSceneNow("Level"));
        // A tap starts the level; then the finger goes down and drags left past the knob's travel
        // for one second (frames 21 to 81).
        eng::InputScript script;
        std::string why;
        ASSERT_TRUE(script.parse(R"([{"frame": 5, "tap": [540, 760]}, {"frame": 20, "down": [540, 760]},
                                     {"frame": 21, "move": [200, 760]}, {"frame": 81, "up": [200, 760]}])",
                                 why))
            << why;
        eng::Vec3 from, to;
        for (int frame = 1; frame <= 90; ++frame) {
            script.apply(engine.time.realtimeSinceStartup + 1.0 / 60, engine.time.frameCount + 1,
                         engine.input, nullptr);
            engine.frame(1.0 / 60);
            tb::Hero* hero = tb::Hero::current();
            ASSERT_NE(hero, nullptr);
            if (frame == 21) from = hero->transform().position();
            if (frame == 81) to = hero->transform().position();
        }
        ASSERT_TRUE(tb::GameController::current()->gameStarted);
        const float walked = std::hypot(to.x - from.x, to.z - from.z);
        EXPECT_NEAR(walked, tb::Hero::current()->speed, 0.25f);
        EXPECT_LT(to.x - from.x, -0.8f * walked) << "leftwards";
        // Let go: it stands.
        const eng::Vec3 rest = tb::Hero::current()->transform().position();
        engine.frame(1.0 / 60);
        EXPECT_NEAR(eng::Vec3::distance(rest, tb::Hero::current()->transform().position()), 0, 1e-3f);
    }
}

// The tree-and-tower layout with its tower built and its shields up, the only throwables a ball and
// a crate, and something between them and the hero. Walking at either comes no nearer; the way is
// round the tower's open side, away from the fence, or round the end of the shield.
TEST(AutoplayScenario, ThePlayerWalksRoundWhatStandsBetweenItAndItsGoal) {
    struct Case {
        const char* what;
        eng::Vec3 hero, ball, crate;
    };
    // The tower stands at (0, -6.9) with a radius of 0.75; the fence's face is at z = -8.
    const Case cases[] = {
        {"both just beyond the tower, each the nearer in turn as the hero moves",
         {1.1f, 0, -6.7f},
         {-1.07f, 0.35f, -7.0f},
         {-1.12f, 0.45f, -7.65f}},
        {"the ball in the gap, out of reach from this side, the crate far off along the fence",
         {0.84f, 0, -7.6f}, {-0.53f, 0.3f, -7.74f}, {-5.7f, 0.45f, -7.4f}},
        // The east shield stands at (2.8, -0.8); the hero presses against its north face with both
        // within a hand's reach but for the shield.
        {"both just behind a raised shield", {1.6f, 0, -0.2f}, {2.05f, 0.3f, -1.38f}, {1.87f, 0.45f, -2.05f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShippedLevel level;
        ASSERT_TRUE(level.load());
        eng::Engine& engine = *level.engine;
        tb::GameSettings::setCurLevel(28);
        ASSERT_TRUE(engine.scenes.loadSceneNow("Level"));
        tb::Autoplayer player;
        auto play = [&](double s) {
            for (int i = 0; i < int(s * 60); ++i) {
                player.act(engine);
                engine.frame(1.0 / 60);
            }
        };
        engine.frame(1.0 / 60); // the scene starts; the level waits for the first tap

        // The tower stands but holds its fire, the shields are up (no wood work left), one opponent
        // stands still far off and the bots are gone.
        tb::TowerCannon* tower = eng::findObjectOfType<tb::TowerCannon>();
        ASSERT_NE(tower, nullptr);
        tower->buildThisTower();
        tower->setEnabled(false);
        for (const eng::Ref<tb::ShieldObject>& s : tb::ShieldObject::allShieldObjects())
            if (s) s->activate(nullptr);
        for (tb::Bot* b : eng::findObjectsOfType<tb::Bot>())
            b->object()->setActive(false);
        std::vector<tb::Enemy*> enemies = eng::findObjectsOfType<tb::Enemy>();
        ASSERT_FALSE(enemies.empty());
        for (tb::Enemy* en : enemies)
            if (en != enemies.front()) en->object()->setActive(false);
        enemies.front()->setEnabled(false);
        tb::ThrowObject *ball = nullptr, *crate = nullptr;
        for (tb::ThrowObject* t : eng::findObjectsOfType<tb::ThrowObject>()) {
            if (t->object()->name == "Ball2")
                ball = t;
            else if (t->object()->name == "Crate1")
                crate = t;
            else
                t->object()->setActive(false);
        }
        ASSERT_TRUE(ball && crate && ball->body && crate->body);
        ball->body->setPosition(c.ball);
        crate->body->setPosition(c.crate);
        tb::Hero* hero = tb::Hero::current();
        ASSERT_NE(hero, nullptr);
        hero->transform().setPosition(c.hero);

        const tb::ThrowObject* taken = nullptr;
        for (int i = 0; i < 20 * 4 && !taken; ++i) {
            play(0.25);
            taken = hero->throwObject.get();
        }
        const eng::Vec3 at = hero->transform().position();
        EXPECT_TRUE(taken == ball || taken == crate) << "the hero is at x " << at.x << ", z " << at.z;
    }
}

} // namespace
