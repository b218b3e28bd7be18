/*
 * Checks how a launch draws and keeps a test group, when saved values are wiped and which version
 * goes to analytics, with a last case for the remote settings fetch. Most tests write a scene
 * whose manager object is built as JSON, preset stored keys and only then boot, because the
 * manager works from both at startup. Two keys carry the state between launches: ABTestIdx holds
 * the group, counted from 0, and LastABTestVer the test version it belongs to.
 */
#include "../support/game_fixture.h"
#include "engine/services/fakes.h"
#include "game/services/ab_test.h"
#include "game/services/remote_config_manager.h"

namespace {

using namespace tbtest;

// The test manager with `groups` groups; group k ignores aim mode when `ignoreAim[k]` holds.
std::string abTestObject(const std::vector<bool>& ignoreAim, const std::string& version = "1.0.0") {
    // The list's length sets the number of groups, and an empty list gives an empty array. For
    // {false, true} the result is {"ignoreAimMode": false},{"ignoreAimMode": true}.
    std::string groups;
    for (size_t i = 0; i < ignoreAim.size(); ++i)
        groups += std::string(i ? "," : "") + R"({"ignoreAimMode": )" + (ignoreAim[i] ? "true" : "false") + "}";
    return R"({"name": "ABTest", "components": [{"type": "ABTest", "ABTestVersion": ")" + version +
           R"(", "baseAnalyticsVersion": "8.8", "ABTestSettings": [)" + groups + "]}]}";
}

struct ABTestFixture : GameFixture {
    void writeWith(const std::string& abTest) { writeContent(3, 1, "", abTest); }
};

TEST_F(ABTestFixture, FirstLaunchDrawsAGroupKeepsTheSavesAndReportsTheBuildVersion) {
    writeWith(abTestObject({false, false, false}));
    // Only the level is stored. A missing test version means a first launch and not a changed
    // test, so the save must survive.
    preset("Level", 6);
    boot(); // no frame: the empty level would be won at once and advance

    ASSERT_TRUE(tb::ABTest::active());
    const int group = tb::ABTest::instance()->curABTestID;
    EXPECT_GE(group, 0);
    EXPECT_LT(group, 3);
    // The fallback of -1 can never be a drawn group, so a key that was not written fails here.
    EXPECT_EQ(store().getInt("ABTestIdx", -1), group);
    EXPECT_EQ(store().getString("LastABTestVer"), "1.0.0");
    EXPECT_EQ(tb::GameSettings::curLevel(), 6) << "nothing is wiped on a first launch";
    // Groups count from 0 but the reported build counts from 1: group 2 reports 8.8.3.
    EXPECT_EQ(progression().build, "8.8." + std::to_string(group + 1));
    EXPECT_EQ(tb::ABTest::trackingVersion(), progression().build);
}

TEST_F(ABTestFixture, LaterLaunchesAndReloadsKeepTheGroupAndOneManager) {
    writeWith(abTestObject({false, false, false}));
    preset("ABTestIdx", 2);
    // The stored version equals the authored one, which is what keeps the group from being drawn
    // again.
    preset("LastABTestVer", "1.0.0");
    preset("Level", 4);
    boot();
    frames(1);
    tb::ABTest* live = tb::ABTest::instance();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->curABTestID, 2);
    EXPECT_EQ(progression().build, "8.8.3");

    // The reloaded scene brings a second manager, while the first one survives the load and keeps
    // its group.
    ASSERT_TRUE(engine->scenes.loadSceneNow("Level"));
    frames(2);
    EXPECT_EQ(tb::ABTest::instance(), live) << "the first manager stays live";
    EXPECT_EQ(engine->world.findObjectsOfType<tb::ABTest>(true).size(), 1u) << "a later copy removes itself";

    // Read back instead of assuming 4, since an empty level can be won at once and move the player
    // on.
    const int level = tb::GameSettings::curLevel();
    relaunch();
    EXPECT_EQ(tb::ABTest::instance()->curABTestID, 2);
    EXPECT_EQ(tb::GameSettings::curLevel(), level);
}

TEST_F(ABTestFixture, ANewTestVersionWipesEverySavedValueBeforeTheSettingsReadThem) {
    writeWith(abTestObject({false, false}, "2.0.0"));
    preset("LastABTestVer", "1.0.0");
    preset("ABTestIdx", 7); // gone with the wipe: a fresh group is drawn
    preset("Level", 9);
    preset("NumDiamonds", 300);
    preset("itemHero2", 1);
    boot();

    // Level 1 and no diamonds are what an empty store yields; settings read before the wipe would
    // still show 9 and 300.
    EXPECT_EQ(tb::GameSettings::curLevel(), 1);
    EXPECT_EQ(tb::GameSettings::numDiamonds(), 0);
    EXPECT_FALSE(store().hasKey("itemHero2"));
    EXPECT_EQ(store().getString("LastABTestVer"), "2.0.0");
    const int group = store().getInt("ABTestIdx", -1);
    EXPECT_TRUE(group == 0 || group == 1) << group;
    EXPECT_EQ(tb::GameSettings::curSessionIdx(), 1) << "the wiped launch counts as the first";
}

TEST_F(ABTestFixture, ASavedGroupBeyondTheAuthoredOnesIsDrawnAgain) {
    writeWith(abTestObject({false, true}));
    // Matching versions rule out a wipe, so the index 5 with only two groups is the sole reason
    // for a new draw.
    preset("LastABTestVer", "1.0.0");
    preset("ABTestIdx", 5);
    boot();
    frames(1);
    const int group = tb::ABTest::instance()->curABTestID;
    EXPECT_TRUE(group == 0 || group == 1) << group;
    EXPECT_EQ(store().getInt("ABTestIdx", -1), group);
    EXPECT_NE(tb::ABTest::curABTestSetting(), nullptr);
}

TEST_F(ABTestFixture, NextTestWipesTheStoreAndWrapsAfterTheLastGroup) {
    writeWith(abTestObject({false, false, false}));
    const struct {
        int from, to;
    } cases[] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto& c : cases) {
        // Clears the state of the previous case, so the presets have to follow it. The content
        // written before the loop stays in use.
        fresh();
        preset("LastABTestVer", "1.0.0");
        preset("ABTestIdx", c.from);
        boot();
        frames(1);
        store().setInt("NumDiamonds", 50);
        tb::ABTest::instance()->nextABTest();
        EXPECT_EQ(tb::ABTest::instance()->curABTestID, c.to) << c.from;
        // The new group is stored after the wipe, otherwise it would be lost with the other keys.
        EXPECT_EQ(store().getInt("ABTestIdx", -1), c.to) << c.from;
        EXPECT_FALSE(store().hasKey("NumDiamonds")) << c.from;
        EXPECT_FALSE(store().hasKey("LastABTestVer")) << "every key goes";
        EXPECT_EQ(progression().build, "8.8." + std::to_string(c.from + 1)) << "the build waits for the next launch";
    }
}

TEST_F(ABTestFixture, TheGroupMayPlayAimLevelsWithoutAim) {
    const struct {
        bool ignore;
        // The layout asks for aim in both cases, so only the group's flag can turn it off.
        bool aim;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        fresh();
        content.write("templates/Levels.json",
                      layoutTemplates(1, R"("components": [{"type": "LevelObject", "useAimMode": true}])"));
        content.write("levels/Config.json", levelsConfig(1));
        // With a single group the draw can only give 0, so the flag under test is sure to apply.
        content.write("scenes/Level.json", levelScene(1, "", abTestObject({c.ignore})));
        boot();
        frames(1);
        EXPECT_EQ(tb::GameController::run().isAimMode, c.aim) << c.ignore;
    }
}

TEST_F(ABTestFixture, WithoutAManagerAimFollowsTheLayoutAndNoVersionIsTracked) {
    content.write("templates/Levels.json",
                  layoutTemplates(1, R"("components": [{"type": "LevelObject", "useAimMode": true}])"));
    content.write("levels/Config.json", levelsConfig(1));
    content.write("scenes/Level.json", levelScene(1));
    boot();
    frames(1);
    EXPECT_TRUE(tb::GameController::run().isAimMode);
    // Without a manager the static calls answer with null and an empty string, so callers must
    // expect both.
    EXPECT_EQ(tb::ABTest::curABTestSetting(), nullptr);
    EXPECT_EQ(tb::ABTest::trackingVersion(), "");
}

TEST_F(ABTestFixture, AnEmptyGroupListIsRefusedAtLoad) {
    writeWith(abTestObject({}));
    // The engine is built by hand because the scene load is meant to fail, and its result is the
    // thing checked.
    engine = std::make_unique<eng::Engine>(content.config());
    std::vector<std::string> errors;
    engine->loadContent(errors);
    EXPECT_FALSE(engine->scenes.loadSceneNow("Level"));
}

TEST_F(GameFixture, RemoteSettingsAreFetchedOnceAndTakeNoValue) {
    writeContent(1, 1);
    boot();
    auto remote = std::make_unique<eng::FakeRemoteConfig>();
    // Ownership moves to the engine's services on install, so a plain pointer is kept to drive the
    // fake; it is valid only while that service stays installed.
    eng::FakeRemoteConfig* fake = remote.get();
    engine->services.install(std::move(remote));

    tb::RemoteConfigManager::init();
    // The second call comes while the first fetch is still unanswered, so the guard must be set
    // when the fetch starts and not when it completes.
    tb::RemoteConfigManager::init();
    EXPECT_EQ(fake->fetchCount, 1);
    EXPECT_TRUE(tb::RemoteConfigManager::inited());

    fake->complete({eng::ConfigOrigin::Remote, {{"rateUsWindowFirstLevel", 5}}});
    // The answer carried 5 for this key, yet the setting keeps its -1.
    EXPECT_EQ(tb::RemoteConfigManager::rateUsWindowFirstLevel(), -1);
}

} // namespace
