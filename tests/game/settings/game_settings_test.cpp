// Settings start-up, saved progress, the layout and level data record choice, level arithmetic.
#include "../../support/temp_content.h"
#include "../support/game_fixture.h"
#include "engine/content/reflection.h"
#include "engine/core/log.h"
#include <climits>

using namespace tb;
using tbtest::GameFixture;

namespace {

// Notes what it saw when it was created: every reader of the settings starts after them.
struct SettingsReader : eng::Component {
    // Static so that a test can read them without finding the component. They are not reset, which
    // is enough because one test alone places a reader in its scene.
    static inline bool sawConfig = false;
    static inline bool sawLayout = false;
    void awake() override {
        sawConfig = GameSettings::config() != nullptr;
        sawLayout = eng::findObjectOfType<LevelObject>() != nullptr;
    }
};
// Lets a scene file create the reader by its type name.
ENG_COMPONENT(SettingsReader, 0);

struct SettingsTest : GameFixture {};

} // namespace

TEST_F(SettingsTest, FirstLaunchWithAnEmptyStore) {
    writeContent(3, 2);
    boot();
    EXPECT_EQ(GameSettings::curLevel(), 1);
    EXPECT_EQ(GameSettings::numDiamonds(), 0);
    EXPECT_EQ(GameSettings::curSessionIdx(), 1);
    EXPECT_EQ(GameSettings::CurOriginalLevelIdx(), 1);
    EXPECT_EQ(layoutNames(), std::vector<std::string>{"Level1"});
    // The launch has already counted itself as session 1 and written that to the store.
    EXPECT_EQ(store().getInt("SessionIdx"), 1);
    EXPECT_EQ(eng::time().targetFrameRate, 60);
}

TEST_F(SettingsTest, LayoutAndLoopFollowTheLevelWithTenLayouts) {
    struct Case {
        int level, layout, loops;
    };
    // The layout is (level - 1) % 10 + 1 and the round (level - 1) / 10 + 1. Level 20 is the last
    // of round 2 on layout 10, and level 21 opens round 3 on layout 1.
    const Case cases[] = {{1, 1, 1}, {7, 7, 1}, {10, 10, 1}, {11, 1, 2}, {20, 10, 2}, {21, 1, 3}};
    for (const Case& c : cases) {
        fresh();
        writeContent(10, 1);
        preset("Level", c.level);
        boot();
        EXPECT_EQ(GameSettings::CurOriginalLevelIdx(), c.layout) << "level " << c.level;
        EXPECT_EQ(GameSettings::LevelsLoops(), c.loops) << "level " << c.level;
        EXPECT_EQ(layoutNames(), std::vector<std::string>{"Level" + std::to_string(c.layout)})
            << "level " << c.level;
    }
}

TEST_F(SettingsTest, ArithmeticWithoutSettingsObject) {
    // Nothing has been booted here, so these calls have to answer without a settings object. With
    // no layouts to count, the loop number is -1 instead of a division by zero.
    EXPECT_EQ(GameSettings::LevelsLoops(), -1);
    EXPECT_FALSE(GameSettings::IsFatalityLevel());
    EXPECT_EQ(GameSettings::CurLevelData(), nullptr);
    EXPECT_FALSE(GameSettings::active());
}

TEST_F(SettingsTest, FatalityLevelsAreMultiplesOfTheSetting) {
    writeContent(3, 1, R"("fatalityEveryLevel": 5)");
    boot();
    // With a setting of 5, level 10 matches because 10 % 5 is 0, and 14 does not because 4
    // remains. The level is changed without a reload, so the answer follows the current level at
    // each call.
    for (auto [level, fatality] : {std::pair{4, false}, {5, true}, {10, true}, {14, false}, {15, true}}) {
        GameSettings::setCurLevel(level);
        EXPECT_EQ(GameSettings::IsFatalityLevel(), fatality) << "level " << level;
    }
}

TEST_F(SettingsTest, ScreenPixelsPerCentimetre) {
    writeContent(1, 1);
    boot();
    engine->input.setScreen(1080, 1920, 0);
    // A density of 0 means the screen does not report one, and 160 dots per inch are used in its
    // place, about 63 pixels per centimetre. With 254 reported the result is 254 / 2.54 = 100.
    EXPECT_NEAR(GameSettings::screenPixelsPerCm(), 160 / 2.54f, 1e-4);
    engine->input.setScreen(1080, 1920, 254);
    EXPECT_NEAR(GameSettings::screenPixelsPerCm(), 100, 1e-4);
}

TEST_F(SettingsTest, CountersLoadLazilyAndWriteThroughWithASave) {
    writeContent(1, 1);
    preset("NumDiamonds", 40);
    boot();
    EXPECT_EQ(GameSettings::numDiamonds(), 40);
    store().setInt("NumDiamonds", 99); // after the first read the cache answers
    EXPECT_EQ(GameSettings::numDiamonds(), 40);
    const int saves = saveCount();
    // The cached 40 is raised, not the 99 written behind the cache, so the store ends at 45. The
    // change costs exactly one save.
    GameSettings::addDiamonds(5);
    EXPECT_EQ(store().getInt("NumDiamonds"), 45);
    EXPECT_EQ(saveCount(), saves + 1);
    // The balance goes from 45 to -5. Checking that enough diamonds are there is left to the
    // caller.
    GameSettings::removeDiamonds(50);
    EXPECT_EQ(GameSettings::numDiamonds(), -5) << "no lower bound";

    // The list of recent records is stored without a save of its own.
    const int before = saveCount();
    GameSettings::config()->setLastUsedLevelsDatas({3, 1});
    EXPECT_EQ(store().getString("LastUsedLevelsDatas"), "3,1");
    EXPECT_EQ(saveCount(), before);
}

TEST_F(SettingsTest, CountersAtTheTopOfIntStayThere) {
    writeContent(3, 1);
    // Each of these five is raised somewhere below: the session by the boot, the starts by
    // startGame(), the level and the gift window count by the win, the diamonds by addDiamonds().
    // Adding one to INT_MAX would overflow, so the value has to stay put.
    for (const char* key :
         {"Level", "NumDiamonds", "ElapsedSublevelLastGiftWindow", "SessionIdx", "NumLevelsStart"})
        preset(key, INT_MAX);
    boot(); // a launch counts a session
    GameController::current()->startGame();
    frames(1); // no opponents: won at once
    ASSERT_TRUE(GameController::current()->isWin);
    GameSettings::addDiamonds(5);
    for (const char* key :
         {"Level", "NumDiamonds", "ElapsedSublevelLastGiftWindow", "SessionIdx", "NumLevelsStart"})
        EXPECT_EQ(store().getInt(key), INT_MAX) << key;
    EXPECT_EQ(GameSettings::curLevel(), INT_MAX);
    // The layout is worked out from level - 1, which cannot overflow at the top of the range.
    // INT_MAX - 1 is divisible by 3, so the result is layout 1.
    EXPECT_EQ(GameSettings::CurOriginalLevelIdx(), (INT_MAX - 1) % 3 + 1);
    // Taking INT_MAX away leaves exactly 0, which shows that the cached balance had also stopped
    // at the top.
    GameSettings::removeDiamonds(INT_MAX);
    EXPECT_EQ(GameSettings::numDiamonds(), 0);
}

TEST_F(SettingsTest, SavedCountersBelowTheirRangeReadAsTheDefault) {
    struct Case {
        const char* key;
        // The getters are static, so a plain function pointer lets one loop read a different
        // counter for each row.
        int (*read)();
        int saved, expected;
        bool warned;
    };
    // The smallest valid level is 1, while diamonds and revives may be 0. The rows at exactly 1
    // and 0 mark the edge: they are kept and give no warning. The saved session of -9 counts as 0
    // and becomes 1 with this launch.
    const Case cases[] = {
        {"Level", GameSettings::curLevel, 0, 1, true},
        {"Level", GameSettings::curLevel, INT_MIN, 1, true},
        {"Level", GameSettings::curLevel, 1, 1, false},
        {"NumDiamonds", GameSettings::numDiamonds, -1, 0, true},
        {"NumDiamonds", GameSettings::numDiamonds, -40, 0, true},
        {"NumDiamonds", GameSettings::numDiamonds, 0, 0, false},
        {"SessionIdx", GameSettings::curSessionIdx, -9, 1, true}, // then this launch's
        {"CurNumRevives", GameSettings::curNumRevives, -2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.saved));
        fresh();
        writeContent(3, 1);
        preset(c.key, c.saved);
        // Reset right before the boot, so the warnings counted below come from this row's saved
        // value and not from an earlier one.
        eng::log::resetCounters();
        boot();
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(eng::log::warnings().size(), c.warned ? 1u : 0u);
    }
}

TEST_F(SettingsTest, ClearSavesWipesTheStoreOnTheFirstStartUp) {
    writeContent(2, 1, R"("CLEAR_SAVES": true)");
    preset("Level", 2);
    preset("Other", "x");
    boot();
    // Other is not one of the counters checked in these tests. Its absence shows that the whole
    // store is emptied, not just a few known keys.
    EXPECT_FALSE(store().hasKey("Other"));
    EXPECT_EQ(GameSettings::curLevel(), 1);
}

TEST_F(SettingsTest, WinAdvancesUnlessTheSwitcherHoldsTheLevel) {
    for (bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "held" : "advancing");
        fresh();
        writeContent(3, 1, hold ? R"("dontChangeLevelOnWin": true)" : "");
        // Level 3 is the last of three layouts. A win that advances therefore leads to level 4 and
        // back to layout 1, while a held level returns to layout 3, so the two outcomes differ
        // after the reload.
        preset("Level", 3);
        preset("ElapsedSublevelLastGiftWindow", 2);
        preset("CurNumRevives", 1);
        boot();
        frames(1); // no opponents: won at once
        ASSERT_TRUE(GameController::current()->isWin);
        // Holding the level freezes everything that goes with a win: the level, the gift window
        // count, the revives and the changed mark all keep their earlier values.
        EXPECT_EQ(GameSettings::curLevel(), hold ? 3 : 4);
        EXPECT_EQ(GameSettings::elapsedSublevelLastGiftWindow(), hold ? 2 : 3);
        EXPECT_EQ(GameSettings::curNumRevives(), hold ? 1 : 0);
        EXPECT_EQ(GameSettings::wasLevelChange(), !hold);
        ASSERT_TRUE(restartFromScreen());
        ASSERT_TRUE(runUntil([&] { return engine->scenes.loadCount() == 2; }, 2));
        EXPECT_EQ(layoutNames(), std::vector<std::string>{hold ? "Level3" : "Level1"});
    }
}

TEST_F(SettingsTest, StartsBeforeEveryReaderAndASecondLoadKeepsTheLiveObject) {
    writeContent(2, 1, R"("giantHats": ["@Level2"])",
                 R"({"name": "Reader", "components": [{"type": "SettingsReader"}]},
                    {"name": "EditorLayout", "components": [{"type": "LevelObject"}]})");
    boot();
    EXPECT_TRUE(SettingsReader::sawConfig);
    EXPECT_TRUE(SettingsReader::sawLayout);
    EXPECT_EQ(layoutNames(), std::vector<std::string>{"Level1"}) << "the editor's layout went at once";
    GameSettings* live = GameSettings::config();
    frames(1); // a level without opponents is won on its first frame: level 2 comes next

    // Emptied so that the hat found after the reload can come only from the second settings
    // object. The time scale is altered for the same reason: a value of 1 afterwards shows that
    // the load reset it.
    live->giantHats.clear();
    engine->time.timeScale = 0.4f;
    engine->scenes.loadScene("Level");
    frames(1);
    EXPECT_EQ(GameSettings::config(), live);
    EXPECT_EQ(live->giantHats.size(), 1u) << "the copy handed its hats over";
    EXPECT_EQ(engine->time.timeScale, 1);
    EXPECT_EQ(layoutNames(), std::vector<std::string>{"Level2"}) << "one layout, built afresh";
    frames(1);
    // Counted one frame after the load has been checked, when the second settings object is gone.
    EXPECT_EQ(engine->world.findObjectsOfType<GameSettings>().size(), 1u) << "the copy removed itself";
    EXPECT_EQ(GameSettings::curSessionIdx(), 1) << "the first-run set-up runs once per launch";
}

// Record choice: a = level - 1 below the table's size is used as is; beyond it the last record
// is kept until the level changes, then a record not among the last three is drawn.
TEST_F(SettingsTest, LevelDataRecordChoice) {
    // The ten records carry the names r0 to r9, so tilesIndexes tells which one was chosen. Level
    // 3 takes record 3 - 1 = 2, whatever the saved list says.
    writeContent(3, 10);
    preset("Level", 3);
    preset("LastUsedLevelsDatas", "5");
    boot();
    EXPECT_EQ(GameSettings::CurLevelData()->tilesIndexes, "r2");
    EXPECT_EQ(store().getString("LastUsedLevelsDatas"), "5") << "no level change yet: nothing appended";

    // A restart of a looped level before any level change reuses the last record, and the list
    // is trimmed to three.
    GameSettings::setCurLevel(12);
    // Level 12 asks for record 11 of ten, so the last entry of the list, 9, is used. Of the four
    // entries the oldest, 4, is dropped.
    GameSettings::config()->setLastUsedLevelsDatas({4, 7, 2, 9});
    GameSettings::config()->initLevel();
    EXPECT_EQ(GameSettings::CurLevelData()->tilesIndexes, "r9");
    EXPECT_EQ(store().getString("LastUsedLevelsDatas"), "7,2,9");

    // After a level change every choice is fresh: never one of the last three.
    GameSettings::wasLevelChange() = true;
    // The draw is random, so it is repeated. In each round the new record joins the end and the
    // oldest leaves, which keeps the list at three and frees one record to be drawn again.
    for (int round = 0; round < 20; ++round) {
        std::vector<int> before = GameSettings::config()->lastUsedLevelsDatas();
        GameSettings::config()->initLevel();
        const std::vector<int>& after = GameSettings::config()->lastUsedLevelsDatas();
        ASSERT_EQ(after.size(), 3u);
        EXPECT_EQ(std::count(before.begin(), before.end(), after.back()), 0) << "round " << round;
        EXPECT_EQ(GameSettings::CurLevelData()->tilesIndexes, "r" + std::to_string(after.back()));
    }

    // Below the table's size, a level change appends the level's own record.
    GameSettings::setCurLevel(2);
    GameSettings::config()->initLevel();
    // Level 2 uses record 1, and here it is appended without regard to what the list already
    // holds.
    EXPECT_EQ(GameSettings::config()->lastUsedLevelsDatas().back(), 1);
}

TEST_F(SettingsTest, LoopedLevelWithoutHistoryDrawsAndRemembersARecord) {
    writeContent(2, 4);
    preset("Level", 9);
    boot();
    // Level 9 asks for record 8 of four, and there is no last record to fall back on. One is drawn
    // and remembered, which is what lets the relaunch below find the same one.
    const std::vector<int> used = GameSettings::config()->lastUsedLevelsDatas();
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(GameSettings::CurLevelData()->tilesIndexes, "r" + std::to_string(used[0]));
    relaunch();
    EXPECT_EQ(GameSettings::CurLevelData()->tilesIndexes, "r" + std::to_string(used[0]))
        << "a relaunch keeps it";
}

TEST_F(SettingsTest, UnreadableRecentRecordEntriesAreSkipped) {
    writeContent(2, 10);
    preset("Level", 15);
    preset("LastUsedLevelsDatas", "4,x,7,");
    eng::log::resetCounters();
    boot();
    // The x and the blank after the last comma are dropped and the readable numbers keep their
    // order. Level 15 is beyond the ten records, so the last readable number, 7, decides.
    EXPECT_EQ(GameSettings::config()->lastUsedLevelsDatas(), (std::vector<int>{4, 7}));
    EXPECT_EQ(GameSettings::CurLevelData()->tilesIndexes, "r7");
    EXPECT_EQ(eng::log::warnings().size(), 1u) << "one for the whole list";
}

TEST_F(SettingsTest, AHugeRecentRecordListCostsOneWarning) {
    // Two long lists: ten million separators with nothing between them, and a million single
    // digits each followed by an unreadable x. A warning for each bad entry would flood the log in
    // both cases.
    const std::string commas(10'000'000, ',');
    std::string numbers;
    for (int i = 0; i < 1'000'000; ++i)
        numbers += std::to_string(i % 10) + ",x,";
    // Pointers, because an initializer list of strings would copy both of these large texts.
    for (const std::string* saved : std::initializer_list<const std::string*>{&commas, &numbers}) {
        fresh();
        writeContent(2, 10);
        preset("Level", 15);
        preset("LastUsedLevelsDatas", *saved);
        eng::log::resetCounters();
        boot();
        ASSERT_EQ(eng::log::warnings().size(), 1u);
        // The limit on length shows that the warning does not quote the saved list in full.
        EXPECT_LT(eng::log::warnings()[0].size(), 200u);
        EXPECT_LE(GameSettings::config()->lastUsedLevelsDatas().size(), 3u);
        // Three one-digit records and two commas take 5 characters, well within this limit. The
        // long text must have been replaced in the store, or the next launch would read it again.
        EXPECT_LE(store().getString("LastUsedLevelsDatas").size(), 8u) << "stored trimmed";
    }
}

// Uses no game fixture, because the values have to be refused by content validation, before a game
// runs.
TEST(SettingsContent, ValuesTheGameCannotTakeAreRefusedAtLoad) {
    namespace fs = std::filesystem;
    struct Case {
        const char* field;
        // Holds JSON because the rows mix types: an array for the templates and numbers for the
        // rest.
        nlohmann::ordered_json value;
        const char* expected;
    };
    const Case cases[] = {
        {"levelsTemplates", nlohmann::ordered_json::array(), "must not be empty"},
        {"throwObjMassMulOnThrow", 0, "must be greater than 0 (is 0)"},
        {"throwObjMassMulOnThrow", -1, "must be greater than 0 (is -1)"},
        {"scorePerEnemyHit", -1, "must be from 0 to 1000000 (is -1)"},
        {"fatalityEveryLevel", 0, "must be at least 1 (is 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Each row edits its own temporary copy of the real content, so the rows do not affect one
        // another and the original files stay as they are.
        TempContent tc;
        fs::copy(TB_CONTENT_DIR, tc.dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::ifstream in(tc.dir / "scenes/LevelBase.json"); // the hand-written part of the level scene
        // The whole file is parsed into memory before the edited text is written to the same path
        // further down. The ordered type keeps the keys in their original order.
        auto scene = nlohmann::ordered_json::parse(in);
        bool edited = false;
        for (auto& o : scene["objects"]) {
            // Objects without components are passed over first, since reading a missing key
            // through a non-const object would add it to the scene.
            if (!o.contains("components")) continue;
            for (auto& comp : o["components"])
                if (comp["type"] == "GameSettings") {
                    comp[c.field] = c.value;
                    edited = true;
                }
        }
        // Without this check a renamed or moved settings component would leave the scene unedited,
        // and the failure would point at validation instead of the missing edit.
        ASSERT_TRUE(edited);
        tc.write("scenes/LevelBase.json", scene.dump());
        eng::Content content(tc.path());
        std::vector<std::string> errors;
        EXPECT_FALSE(content.validateAll(errors));
        // Exactly one error shows that the rest of the content passes and that the bad value is
        // reported once. The message names the file, the component, the field and the broken rule.
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_EQ(errors[0], std::string("scenes/LevelBase.json: GameSettings: GameSettings.") + c.field + ": " + c.expected);
    }
}
