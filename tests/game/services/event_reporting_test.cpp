// The analytics lines of the level flow and of the reporting calls the shop, the rate-us window and
// the A/B tests make: names, parameters in order, integer types, moments and flushes.
#include "../support/game_fixture.h"
#include "game/characters/character.h"
#include "game/core/fade_effect_scene_load.h"
#include "game/services/api_manager.h"
#include "game/services/event_reporting.h"

using namespace tb;
using tbtest::GameFixture;

namespace {

// A bare character that counts as the player, so a test can lose a level by killing it. The base
// awake runs first and the player mark is set on the character it has prepared.
struct ReportHero : Character {
    void awake() override {
        Character::awake();
        setIsPlayer();
    }
};
// Registration makes the type available to the layout files, which ask for it by the name
// ReportHero.
ENG_COMPONENT(ReportHero, 0);

std::string fighterAt(const std::string& name, const std::string& type, int x) {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 0.5, 4], "components": [{"type": ")" + type + R"("}]})";
}

// The order of add() is part of the expectation. The number and the name follow the layout, while
// count is the running total of level starts, so the two can differ widely.
eng::EventParams levelStartParams(int number, const std::string& name, int count, int loop) {
    eng::EventParams p;
    p.add("level_number", number).add("level_name", name).add("level_count", count).add("level_loop", loop);
    return p;
}

// The number of revives is reported under the name continue. Time is in whole seconds and progress
// in percent, both as integers.
eng::EventParams levelFinishParams(int number, const char* result, const std::string& name, int count,
                                   int loop, int time, int progress, int revives) {
    eng::EventParams p;
    p.add("level_number", number)
        .add("result", result)
        .add("level_name", name)
        .add("level_count", count)
        .add("level_loop", loop)
        .add("time", time)
        .add("progress", progress)
        .add("continue", revives);
    return p;
}

eng::ProgressionRecord progressionLine(eng::ProgressionStatus status, const std::string& level) {
    return {"progression", status, level, ""};
}

struct LevelEventsTest : GameFixture {
    // `layouts` layouts, each with a hero and `enemies` enemies; the scene also holds an ads manager.
    void writeLevels(int layouts, int enemies, const std::string& managerFields = "") {
        // The hero stands at x 0 and the enemies at 2, 4, 6 and so on, so no two fighters start in
        // the same place.
        std::string children = fighterAt("Hero", "ReportHero", 0);
        for (int i = 0; i < enemies; ++i)
            children += "," + fighterAt("Enemy" + std::to_string(i), "Enemy", 2 * i + 2);
        content.write(
            "templates/Levels.json",
            tbtest::layoutTemplates(layouts, R"("components": [{"type": "LevelObject"}], "children": [)" +
                                                 children + "]"));
        content.write("levels/Config.json", tbtest::levelsConfig(1));
        content.write("scenes/Level.json",
                      tbtest::levelScene(layouts, "", tbtest::apiManagerObject(managerFields)));
    }
    GameController& gc() { return *GameController::current(); }
    // The list can hold empty entries, so each is checked before its name is read. A name that is
    // not found gives null, and the tests use the result directly, so they must ask for fighters
    // that the layout holds.
    Character* named(const std::string& name) {
        for (auto& c : Character::allCharacters())
            if (c && c->object()->name == name) return c.get();
        return nullptr;
    }
    std::vector<eng::EventRecord> levelEvents() {
        std::vector<eng::EventRecord> out;
        for (const eng::EventRecord& e : events().reported)
            if (e.name.starts_with("level_")) out.push_back(e);
        return out;
    }
    // Every level event was flushed right after it was reported.
    bool levelEventsFlushed() {
        const auto& all = events().reported;
        // The flushed count equals the number of records when nothing was reported after the last
        // flush. The counts are compared first, so back() is not reached while both are 0.
        // Otherwise the newest record must be something other than a level event.
        return events().flushedCount == all.size() || !all.back().name.starts_with("level_");
    }
};

} // namespace

TEST_F(LevelEventsTest, DescriptorsNameTheLevelItsLayoutAndTheShareOfHits) {
    writeLevels(5, 4);
    preset("Level", 7);
    boot();
    EXPECT_EQ(gc().getLevelStr(), "LEVEL7");
    // Level 7 on five layouts uses layout (7 - 1) % 5 + 1 = 2. The progression name keeps the
    // saved level and the event name takes the layout.
    EXPECT_EQ(gc().getLevelEventName(), "level_2");

    struct Case {
        int enemies, hits, progress;
    };
    // Progress is hits * 100 / enemies, cut to a whole number and held at 100: 2 hits on 3 enemies
    // give 66, and 6 on 4 give 100 instead of 150. Without enemies there is nothing to divide by,
    // so one hit or more gives 100 and none gives 0.
    for (const Case c :
         {Case{4, 3, 75}, Case{4, 0, 0}, Case{4, 6, 100}, Case{3, 2, 66}, Case{0, 5, 100}, Case{0, 0, 0}}) {
        gc().levelNumEnemies = c.enemies;
        gc().numEnemyHits = c.hits;
        EXPECT_EQ(gc().getLevelProgress(), c.progress) << c.hits << " hits on " << c.enemies << " enemies";
    }
}

TEST_F(LevelEventsTest, AWinReportsItsStartAndItsCompletionBeforeTheLevelAdvances) {
    writeLevels(5, 2);
    preset("Level", 7);
    preset("NumLevelsStart", 4);
    preset("CurNumRevives", 2);
    boot();
    // This time before the tap must not show in the report: the finish gives 3 s for the 3.5 s
    // played after StartGame(), not the 5 s since launch.
    seconds(1.5);
    GameController::StartGame();
    EXPECT_EQ(progression().records.back(), progressionLine(eng::ProgressionStatus::Start, "LEVEL7"));
    ASSERT_EQ(levelEvents().size(), 1u);
    // The four saved starts and this one make 5. Level 7 is in the second round of five layouts,
    // as (7 - 1) / 5 + 1 = 2.
    EXPECT_EQ(levelEvents()[0], (eng::EventRecord{"level_start", levelStartParams(2, "level_2", 5, 2)}))
        << "the count already holds this start";
    EXPECT_TRUE(levelEventsFlushed());

    seconds(3.5);
    // One extra hit on top of the two kills brings the count above the number of enemies, so the
    // expected 100 also checks the upper limit of progress.
    GameController::AddEnemyHit();
    named("Enemy0")->kill();
    named("Enemy1")->kill();
    frames(1);
    ASSERT_TRUE(gc().isWin);
    EXPECT_EQ(progression().records.back(), progressionLine(eng::ProgressionStatus::Complete, "LEVEL7"));
    ASSERT_EQ(levelEvents().size(), 2u);
    EXPECT_EQ(levelEvents()[1],
              (eng::EventRecord{"level_finish", levelFinishParams(2, "win", "level_2", 5, 2, 3, 100, 2)}))
        << "three hits on two enemies; the revives before the win reset them";
    EXPECT_TRUE(levelEventsFlushed());
    EXPECT_EQ(GameSettings::curNumRevives(), 0);
    // The win has moved on to level 8 by now. Built after that step, the report would have carried
    // LEVEL8 and level_3.
    EXPECT_EQ(GameSettings::curLevel(), 8);
}

TEST_F(LevelEventsTest, EveryWayALevelEndsReportsOnce) {
    struct Case {
        const char* name;
        // Receives the running fixture, so one table can end the level in different ways while the
        // loop keeps the common set-up and checks.
        std::function<void(LevelEventsTest&)> end;
        const char* result;
        eng::ProgressionStatus status;
    };
    const Case cases[] = {
        {"loss",
         [](LevelEventsTest& t) {
             t.named("Hero")->kill();
             EXPECT_TRUE(t.restartFromScreen());
         },
         "lose", eng::ProgressionStatus::Fail},
        {"revive declined",
         [](LevelEventsTest& t) {
             t.named("Hero")->kill();
             t.gc().onCancelRevive();
             t.gc().gameFinished = true; // the offer was open, so no loss is decided meanwhile
         },
         "lose", eng::ProgressionStatus::Fail},
        {"in-game restart",
         [](LevelEventsTest& t) {
             t.gc().restart(true);
             t.frames(3);
             // A second request while the first restart is under way must not report the end
             // again; the count of finishes below would become 2.
             t.gc().restart(true);
         },
         "restart", eng::ProgressionStatus::Fail},
        {"skip", [](LevelEventsTest& t) { t.gc().skipLevel(); }, "skip", eng::ProgressionStatus::Complete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        writeLevels(3, 1);
        boot();
        frames(1);
        GameController::StartGame();
        seconds(2.2);
        c.end(*this);
        // The boot was the first scene load, so a count of 2 means that the level has been loaded
        // again and its end is complete.
        ASSERT_TRUE(runUntil([&] { return engine->scenes.loadCount() == 2; }, 3));
        int finishes = 0;
        for (const eng::EventRecord& e : levelEvents())
            if (e.name == "level_finish") {
                ++finishes;
                EXPECT_EQ(e.params, levelFinishParams(1, c.result, "level_1", 1, 1, 2, 0, 0));
            }
        EXPECT_EQ(finishes, 1);
        EXPECT_EQ(progression().records[1], progressionLine(c.status, "LEVEL1"));
        // One start and one end. The reloaded level waits for its tap, so it has not added a start
        // of its own.
        EXPECT_EQ(progression().records.size(), 2u);
        EXPECT_TRUE(levelEventsFlushed());
    }
}

TEST_F(LevelEventsTest, ALossWithARewardedAdvertReadyStillReachesTheFailPath) {
    useFakeAds = true;
    writeLevels(1, 1);
    boot();
    fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
    fakeAds->setReady(eng::AdKind::Rewarded, "REWARDED_AD_UNIT_ID", true);
    ASSERT_TRUE(APIManager::IsRewardedAdReady());
    frames(1);
    named("Hero")->kill();
    frames(1);
    // Entry 1 is the result, the second parameter of a finish report. The loss is reported even
    // though the level was never started by a tap.
    EXPECT_EQ(levelEvents().back().params.entries()[1].second, eng::EventParams::Value(std::string("lose")));
    EXPECT_TRUE(runUntil([] { return FailScreen::IsActive(); }, 2))
        << "without a revive screen the fail screen opens";
}

TEST_F(LevelEventsTest, ReviveStartsTheLevelAgainAndARestartBeforeTheTapCountsFromLaunch) {
    writeLevels(1, 1);
    boot();
    frames(1);
    GameController::StartGame();
    named("Hero")->kill();
    // Called directly so that the loss is reported without waiting for the game to get there. The
    // revive then allows a second start, which raises the count of starts to 2.
    gc().onFail();
    GameController::Revive();
    GameController::StartGame();
    ASSERT_EQ(levelEvents().size(), 3u) << "start, lose, start";
    EXPECT_EQ(levelEvents()[2], (eng::EventRecord{"level_start", levelStartParams(1, "level_1", 2, 1)}));

    fresh();
    writeLevels(1, 1);
    boot();
    // StartGame() is not called in this launch, so the time runs from the launch: 4.5 s are
    // reported as 4. The count of starts stays 0 and the finish is the one level event.
    seconds(4.5);
    gc().restart(true);
    ASSERT_EQ(levelEvents().size(), 1u);
    EXPECT_EQ(levelEvents()[0].params, levelFinishParams(1, "restart", "level_1", 0, 1, 4, 0, 0));
}

TEST_F(LevelEventsTest, ShopRateUsAndBuildReports) {
    writeLevels(1, 1);
    boot();
    struct Case {
        const char* item;
        const char* unlockType;
        const char* design;
        const char* skinType;
        const char* reportedUnlock;
    };
    // The shop section and the skin type are worked out separately. The last item starts with item
    // and contains bgitem, so its type is hero while its section is shop_background.
    const Case cases[] = {
        {"bgitem3", "", "shop_background", "", "specific_achievement"},
        {"floatitem1", "random_currency", "shop_floatobj", "", "random_currency"},
        {"item4", "random_currency", "shop_skin", "hero", "random_currency"},
        {"hat2", "", "shop_skin", "hat", "specific_achievement"},
        {"enemy1", "specific_achievement", "shop_skin", "enemy", "specific_achievement"},
        {"itembgitem", "", "shop_background", "hero", "specific_achievement"},
    };
    // The build has to be set before the unlocks that carry it. With 8.8 and 1 the reports show
    // 8.8.2, so the last number is one higher than the value passed in.
    events::configureBuild("8.8", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        events::skinUnlock(c.item, c.unlockType);
        // One unlock writes two records, a design line with the shop section and build, and an
        // analytics event with the details of the skin.
        EXPECT_EQ(progression().records.back(),
                  (eng::ProgressionRecord{"design", eng::ProgressionStatus::Start, c.design, "8.8.2"}));
        eng::EventParams p;
        p.add("skin_name", c.item)
            .add("skin_type", c.skinType)
            .add("skin_rarity", "common")
            .add("unlock_type", c.reportedUnlock);
        EXPECT_EQ(events().reported.back(), (eng::EventRecord{"skin_unlock", p}));
    }
    events::rateUs(4);
    eng::EventParams rate;
    rate.add("show_reason", "new_player").add("rate_result", 4);
    EXPECT_EQ(events().reported.back(), (eng::EventRecord{"rate_us", rate}));
    // No level was started or ended in this test, so a flush could come only from the unlock or
    // rating calls.
    EXPECT_EQ(events().flushCalls, 0) << "only level events are flushed";
}

TEST_F(LevelEventsTest, TheConnectionFlagFollowsReachability) {
    writeLevels(1, 1);
    boot();
    auto app = std::make_unique<eng::FakeAppServices>();
    eng::FakeAppServices* fake = app.get();
    // The install takes over ownership, which is why a plain pointer was kept first. It stays
    // usable as long as these services remain installed.
    engine->services.install(std::move(app));
    for (auto [reach, flag] : {std::pair{eng::NetworkReachability::NotReachable, 0},
                               std::pair{eng::NetworkReachability::ReachableViaCarrierDataNetwork, 1},
                               std::pair{eng::NetworkReachability::ReachableViaLocalAreaNetwork, 1}}) {
        // The flag is read afresh on each call, so changing the fake between calls is enough. Both
        // kinds of connection give 1.
        fake->reachability = reach;
        EXPECT_EQ(events::connectionFlag(), flag);
    }
}
