// The level controller: play modes from the layout, waves, win and loss, the fatality pause,
// restarts and skips behind the fade, and the shop's skins.
#include "../support/game_fixture.h"
#include "engine/content/reflection.h"
#include "game/characters/character.h"
#include "game/core/fade_effect_scene_load.h"
#include "game/opponents/enemy.h"
#include "game/services/api_manager.h"
#include "game/settings/levels_report.h"
#include "game/ui/outcome_screens.h"

using namespace tb;
using tbtest::GameFixture;

namespace {

// Shared log of avatar changes across both fighter types below, in call order. An entry reads
// "name:index" for a numbered avatar and "name:template" for an object, so a test sees which
// overload ran. It is a global and outlives a test, hence the clearing in the fixture's
// constructor.
std::vector<std::string> g_avatarCalls;

// The player's fighter, marked as the hero marks itself on creation.
struct TestHero : Character {
    void awake() override {
        Character::awake();
        setIsPlayer();
    }
    void changeAvatar(int index) override {
        g_avatarCalls.push_back(object()->name + ":" + std::to_string(index));
    }
};
// Neither override calls the base class, so an avatar change is only logged and the fighter keeps
// its look. Both overloads are needed: the layout's replacement avatar arrives as an object, the
// shop's choice as an index.
struct TestEnemy : Enemy {
    void changeAvatar(int index) override {
        g_avatarCalls.push_back(object()->name + ":" + std::to_string(index));
    }
    void changeAvatar(const eng::SceneObject* t) override {
        g_avatarCalls.push_back(object()->name + ":" + t->name);
    }
};
// Counts the throws it hears of.
struct ListeningEnemy : Enemy {
    int throwNotices = 0;
    void onOtherThrow(ThrowObject*, Character*, Character*) override { ++throwNotices; }
};
// The layouts written below name their components by these type strings, so each fighter type must
// be registered before a boot can create it.
ENG_COMPONENT(TestHero, 0);
ENG_COMPONENT(TestEnemy, 0);
ENG_COMPONENT(ListeningEnemy, 0);

constexpr const char* kInterUnit = "INTERSTITIAL_AD_UNIT_ID";

// Placements of the interstitial requests that reached the advert service.
std::vector<std::string> interstitialRequests(const eng::RecordingEventAnalytics& events) {
    // The parameters are read by position: entry 0 holds the kind of advert, entry 1 the
    // placement. Reordering them where the event is reported breaks this filter, and std::get
    // throws if either one is not a string.
    std::vector<std::string> out;
    for (const eng::EventRecord& e : events.reported)
        if (e.name == "video_ads_available" &&
            std::get<std::string>(e.params.entries()[0].second) == "interstitial")
            out.push_back(std::get<std::string>(e.params.entries()[1].second));
    return out;
}

// Builds the JSON of one fighter with a single component. `extra` is raw JSON fields without a
// leading comma, which is added here only when there is something to add. The height is fixed at
// 0.5, which the position checks in the wave test rely on.
std::string fighter(const std::string& name, const std::string& type, float x, float z,
                    const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", 0.5, " +
           std::to_string(z) + R"(], "components": [{"type": ")" + type + "\"" +
           (extra.empty() ? "" : ", " + extra) + "}]}";
}

// Tests write their content and presets first and call boot() afterwards, since the controller
// takes its modes, waves and opponents from the layout that boot loads.
struct ControllerTest : GameFixture {
    ControllerTest() { g_avatarCalls.clear(); }

    // One layout holding the given children, with the given LevelObject fields.
    void writeLayout(const std::string& fields, const std::string& children, const std::string& settings = "",
                     const std::string& extraObjects = "") {
        // The comma before `fields` is left out when there are none, as JSON allows no trailing
        // comma. `children` is pasted between the brackets as it stands, so the caller puts the
        // commas between fighters.
        content.write("templates/Levels.json",
                      R"({"templates": [{"name": "Level1", "components": [{"type": "LevelObject")" +
                          (fields.empty() ? "" : ", " + fields) + R"(}], "children": [)" + children + "]}]}");
        content.write("levels/Config.json", tbtest::levelsConfig(1));
        content.write("scenes/Level.json", tbtest::levelScene(1, settings, extraObjects));
    }
    GameController& gc() { return *GameController::current(); }
    // Also finds fighters whose object is still inactive, such as those of a later wave. An
    // unknown name gives nullptr, which the tests dereference unchecked, so the name must match
    // the layout exactly.
    Character* fighterNamed(const std::string& name) {
        for (auto& c : Character::allCharacters())
            if (c && c->object()->name == name) return c.get();
        return nullptr;
    }
    // Looks in the persistent scene, apart from the level scene that a restart replaces. Each
    // match adds 1 through the bool, so two fades started on top of each other would show as 2.
    int faders() {
        int n = 0;
        for (eng::SceneObject* r : engine->world.persistentScene().rootObjects())
            n += r->name == "Fader";
        return n;
    }
};

} // namespace

TEST_F(ControllerTest, LevelWithoutOpponentsIsWonOnItsFirstFrameAndTheNextLayoutLoads) {
    writeContent(3, 1);
    boot();
    EXPECT_FALSE(gc().gameFinished);
    frames(1);
    EXPECT_TRUE(gc().isWin);
    EXPECT_FALSE(gc().gameStarted) << "won before any tap";
    EXPECT_EQ(GameSettings::curLevel(), 2);
    EXPECT_EQ(store().getInt("Level"), 2);

    // The win screen comes after 3 s of real time; its restart button pulses, then the scene
    // reloads behind a half-second fade.
    seconds(2.9);
    // The win fell on the first frame, so about 2.92 s have passed here, just short of the 3 s
    // delay. The next 0.2 s carry the clock over it.
    EXPECT_FALSE(WinScreen::IsActive());
    seconds(0.2);
    EXPECT_TRUE(WinScreen::IsActive());
    EXPECT_FALSE(FadeEffectSceneLoad::areWeFading());
    ASSERT_TRUE(restartFromScreen());
    ASSERT_TRUE(runUntil([&] { return engine->scenes.loadCount() == 2; }, 1.5));
    EXPECT_EQ(layoutNames(), std::vector<std::string>{"Level2"});
    // The sum is 3.1 s run so far, 0.34 s for the button's pulse and 0.5 s of fade, so the reload
    // is due at about 3.94 s.
    EXPECT_NEAR(engine->time.realtimeSinceStartup, 3.1 + 0.34 + 0.5, 0.05);

    const auto& levels = LevelsReport::entries();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].level, 1);
    EXPECT_EQ(levels[0].result, "win");
    // The level ended on the first frame, one sixtieth of a second after the start. The reload has
    // already opened the second entry, for level 2.
    EXPECT_NEAR(*levels[0].end, 1.0 / 60, 1e-9);
    EXPECT_EQ(levels[1].level, 2);
    EXPECT_EQ(levels[1].layout, 2);
}

// Wave 1 holds A and B, the other two waves one opponent each. The next wave comes in only when
// the whole current one is down, and the win waits for the last.
TEST_F(ControllerTest, ThreeWavesSpawnAtThePointAndTheLastOneDecides) {
    writeLayout(R"("wavesConfig": [{"waveEnemies": ["Level1/A", "Level1/B"]}, {"waveEnemies": ["Level1/C"]},
                                   {"waveEnemies": ["Level1/D"]}],
                   "wavesSpawnPointObject": "Level1/Spawn")",
                R"({"name": "Spawn", "position": [0, 0, 9]},)" + fighter("Hero", "TestHero", 0, -3) + "," +
                    fighter("A", "Enemy", 1, 1) + "," + fighter("B", "Enemy", 2, 2) + "," +
                    fighter("C", "Enemy", 3, 3) + "," + fighter("D", "Enemy", 4, 4));
    boot();
    Character *a = fighterNamed("A"), *b = fighterNamed("B"), *c = fighterNamed("C"), *d = fighterNamed("D");
    EXPECT_FALSE(c->object()->activeSelf());
    EXPECT_FALSE(d->object()->activeSelf());
    // A's layout place is (1, 0.5, 1) and the spawn point lies at (0, 0, 9): x and z come from the
    // point, while the height of 0.5 stays A's own.
    EXPECT_EQ(a->transform().position(), eng::Vec3(0, 0.5f, 9)) << "spawned at the point, own height kept";
    EXPECT_EQ(gc().levelNumEnemies, 4) << "counted before the waves are set up";

    frames(1);
    a->kill();
    frames(1);
    EXPECT_FALSE(c->object()->activeSelf()) << "one opponent of wave 1 is still up";
    b->kill();
    frames(1);
    EXPECT_TRUE(c->object()->activeSelf());
    // Spawned at the point, it runs in towards its place at 30 units a second.
    EXPECT_TRUE(c->isSpawnAnim);
    // One frame has passed since C came in: 30 units a second over 60 frames is 0.5 units away
    // from the point.
    EXPECT_NEAR(eng::Vec3::distance(c->transform().position(), eng::Vec3(0, 0.5f, 9)), 30.0f / 60, 0.05f);
    EXPECT_EQ(gc().curWave, 1);
    EXPECT_FALSE(gc().gameFinished);
    c->kill();
    frames(1);
    EXPECT_TRUE(d->object()->activeSelf());
    EXPECT_FALSE(gc().gameFinished);
    d->kill();
    frames(1);
    EXPECT_TRUE(gc().isWin);
    // The wave index counts from 0: it was 1 while C fought, and clearing the last of three waves
    // moves it one past the end, to 3.
    EXPECT_EQ(gc().curWave, 3);
}

// Near stands 2 units from the hero and Far 20, so a search that ignored the waves would pick
// Near. Its wave is the second one and its object stays inactive until Far is dead.
TEST_F(ControllerTest, AWaveThatHasNotComeInIsNoTargetAndHearsNoThrow) {
    writeLayout(R"("wavesConfig": [{"waveEnemies": ["Level1/Far"]}, {"waveEnemies": ["Level1/Near"]}])",
                fighter("Hero", "TestHero", 0, 0) + "," + fighter("Far", "ListeningEnemy", 0, 20) + "," +
                    fighter("Near", "ListeningEnemy", 0, 2));
    boot();
    frames(1);
    Character* hero = fighterNamed("Hero");
    // The casts are unchecked and hold only because the layout above gives both fighters the
    // ListeningEnemy type.
    auto* far = static_cast<ListeningEnemy*>(fighterNamed("Far"));
    auto* near = static_cast<ListeningEnemy*>(fighterNamed("Near"));
    ASSERT_FALSE(near->object()->activeSelf());
    EXPECT_EQ(Character::getClosestCharacter(hero, true, false), far) << "the nearer one is not in yet";
    Character::OnThrow(nullptr, hero, far);
    EXPECT_EQ(far->throwNotices, 1);
    EXPECT_EQ(near->throwNotices, 0);

    far->kill();
    frames(1);
    ASSERT_TRUE(near->object()->activeSelf());
    EXPECT_EQ(Character::getClosestCharacter(hero, true, false), near);
    Character::OnThrow(nullptr, hero, near);
    // Still 1 after two throws: the one made before Near came in was not kept for later delivery.
    EXPECT_EQ(near->throwNotices, 1);
}

// Both die between two frames, so a single check sees the hero down and no opponent left. The loss
// has to win over the victory in that case.
TEST_F(ControllerTest, HeroAndLastOpponentDownTogetherIsALoss) {
    writeLayout("", fighter("Hero", "TestHero", 0, 0) + "," + fighter("Enemy", "Enemy", 0, 5));
    boot();
    frames(2);
    EXPECT_FALSE(gc().gameFinished);
    fighterNamed("Hero")->kill();
    fighterNamed("Enemy")->kill();
    frames(1);
    EXPECT_TRUE(gc().gameFinished);
    EXPECT_FALSE(gc().isWin);
    EXPECT_EQ(LevelsReport::entries().back().result, "lose");

    // Without a revive offer the fail screen opens after 0.7 s; its restart reloads the same level.
    ASSERT_TRUE(runUntil([] { return FailScreen::IsActive(); }, 1.5));
    // Two frames ran before the deaths, which puts the screen at about 0.7 + 0.033 = 0.733 s. The
    // tolerance of 0.02 s is a little more than one frame.
    EXPECT_NEAR(engine->time.realtimeSinceStartup, 0.7 + 2.0 / 60, 0.02);
    ASSERT_TRUE(restartFromScreen());
    ASSERT_TRUE(runUntil([&] { return engine->scenes.loadCount() == 2; }, 1.5));
    EXPECT_EQ(GameSettings::curLevel(), 1);
}

TEST_F(ControllerTest, ReviveClearsTheEndAndTheNextStartCountsAgain) {
    writeLayout("", fighter("Hero", "TestHero", 0, 0) + "," + fighter("Enemy", "Enemy", 0, 5));
    boot();
    frames(1);
    GameController::StartGame();
    EXPECT_EQ(GameSettings::numLevelsStart(), 1);
    fighterNamed("Hero")->kill();
    // The failure is reported directly instead of by running a frame, so the revive follows before
    // any time has passed.
    GameController::current()->onFail();
    GameController::Revive();
    EXPECT_FALSE(fighterNamed("Hero")->isDead);
    EXPECT_FALSE(gc().gameFinished);
    EXPECT_FALSE(gc().gameStarted);
    EXPECT_EQ(GameSettings::curNumRevives(), 1);
    // A full second is longer than the 0.7 s after which a fail screen would open, so an end that
    // the revive had left pending would have had its time.
    seconds(1);
    EXPECT_EQ(engine->scenes.loadCount(), 1) << "the revived level goes on";
    GameController::StartGame();
    // The revive cleared gameStarted, so this start is counted like a first one and also sets the
    // level's start time anew.
    EXPECT_EQ(GameSettings::numLevelsStart(), 2);
    EXPECT_NEAR(gc().levelStartTime, engine->time.realtimeSinceStartup, 1e-6);
}

// The giant is the only opponent, so once it is marked dead nothing but the open offer holds the
// win back. Each answer gets an engine of its own through fresh().
TEST_F(ControllerTest, FatalityOfferPausesTheCheckAndItsAnswerDecides) {
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accept" : "cancel");
        fresh();
        writeLayout("", fighter("Hero", "TestHero", 0, 0) + "," +
                            fighter("Giant", "Enemy", 0, 5, R"("isGiant": true)"));
        boot();
        frames(1);
        EXPECT_TRUE(GameController::run().isGiantMode);
        Character* giant = fighterNamed("Giant");
        // The offer opens before the giant is marked dead and no frame runs in between, so the win
        // check never meets a dead giant without an open offer.
        gc().startFatalityDialog();
        giant->isDead = true;
        giant->giant.waitesFatalityResponce = true;
        frames(3);
        EXPECT_FALSE(gc().isWin) << "no decision while the offer is open";
        if (accept) {
            gc().onFatalityAccept();
            // Accepting keeps the offer open for about 2 s: it still stands after 1.9 s and is
            // gone after 2.1 s. Cancelling decides within the call, as no frame runs before the
            // checks below.
            seconds(1.9);
            EXPECT_TRUE(gc().isFatalityDialog);
            seconds(0.2);
        } else {
            gc().onFatalityCancel();
        }
        EXPECT_FALSE(gc().isFatalityDialog);
        EXPECT_TRUE(gc().isWin);
    }
}

// The first restart starts the fade. While it runs, further restarts must add no second fader,
// scene load or report entry, though one called with true still makes its advert request.
TEST_F(ControllerTest, RestartDuringAFadeOnlyAsksForTheAdvert) {
    useFakeAds = true;
    writeLayout("", fighter("Hero", "TestHero", 0, 0) + "," + fighter("Enemy", "Enemy", 0, 5), "",
                tbtest::apiManagerObject(R"("minInterstititialTimeInterval": 0)"));
    boot();
    fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
    frames(1);
    gc().restart(true);
    EXPECT_EQ(LevelsReport::entries().back().result, "restart");
    EXPECT_EQ(interstitialRequests(events()), std::vector<std::string>{"ad_on_replay"});
    // Five frames are about 0.08 s, well inside the half-second fade, so both of the next calls
    // meet a running scene change.
    frames(5);
    gc().restart(true);
    gc().restart(false);
    // One request comes from the first restart and one from the second; the call with false adds
    // none.
    EXPECT_EQ(interstitialRequests(events()).size(), 2u) << "the in-game restart still asks for its advert";
    EXPECT_EQ(faders(), 1);
    ASSERT_TRUE(runUntil([&] { return !FadeEffectSceneLoad::areWeFading(); }, 2));
    EXPECT_EQ(engine->scenes.loadCount(), 2) << "one scene change";
    EXPECT_EQ(LevelsReport::entries().size(), 2u);
}

TEST_F(ControllerTest, SkipCountsAsWonAndIgnoresARunningSceneChange) {
    writeLayout("", fighter("Hero", "TestHero", 0, 0) + "," + fighter("Enemy", "Enemy", 0, 5));
    boot();
    frames(1);
    gc().skipLevel();
    EXPECT_TRUE(gc().isWin);
    EXPECT_FALSE(gc().isSceneChanging);
    EXPECT_EQ(GameSettings::curLevel(), 2);
    EXPECT_EQ(LevelsReport::entries().back().result, "skip");
    ASSERT_TRUE(runUntil([&] { return engine->scenes.loadCount() == 2; }, 1));
}

TEST_F(ControllerTest, DebugKeyRestartsAndWithControlGoesBackToLevelOne) {
    writeContent(3, 1);
    preset("Level", 3);
    boot();
    // Level 3 is won on its first frame; the key press comes before the win's own reload.
    engine->input.queueKeyDown(eng::Key::R, eng::ModCtrl);
    frames(2);
    EXPECT_EQ(GameSettings::curLevel(), 1);
    EXPECT_TRUE(FadeEffectSceneLoad::areWeFading());
    // The limit of 1 s is shorter than the 3 s before the win screen, so this load can only come
    // from the key.
    ASSERT_TRUE(runUntil([&] { return engine->scenes.loadCount() == 2; }, 1));
    EXPECT_EQ(layoutNames(), std::vector<std::string>{"Level1"});
}

TEST_F(ControllerTest, DestroyingTheControllerKillsEveryDelayedCall) {
    writeLayout("", fighter("Hero", "TestHero", 0, 0) + "," + fighter("Enemy", "Enemy", 0, 5));
    boot();
    frames(1);
    bool fired = false;
    // Due at 1 s, while the restart replaces the scene after about half a second. The extra second
    // below runs well past the due time, so a call that survived the old controller would have
    // fired.
    platform::delayedCall(1.0f, [&] { fired = true; });
    gc().restart(false);
    ASSERT_TRUE(runUntil([&] { return engine->scenes.loadCount() == 2; }, 1));
    seconds(1);
    EXPECT_FALSE(fired);
}

// A case's expectations also show the defaults for fields it leaves out: rolls on, throw power 1
// and enemy throw power 2. In the second case aimAllAxis is set without useAimMode and has no
// effect.
TEST_F(ControllerTest, PlayModesComeFromTheLayout) {
    struct Case {
        std::string fields;
        int level;
        bool aim, aimAll, rolls;
        float power, enemyPower;
    };
    const Case cases[] = {
        {R"("useAimMode": true, "aimAllAxis": true, "throwPowerMultiplier": 1.5)", 1, true, true, true, 1.5f,
         2},
        {R"("aimAllAxis": true, "useRolls": false, "throwPowerMultiplierEnemies": 3)", 1, false, false, false,
         1, 3},
        {R"("useRolls": false, "useRollsOnCycleLevel": true)", 1, false, false, false, 1, 2},
        {R"("useRolls": false, "useRollsOnCycleLevel": true)", 2, false, false, true, 1, 2},
    };
    // The last two cases share their fields and differ only in the level. The configuration holds
    // one layout, so level 2 is a repeat of it, and there useRollsOnCycleLevel turns the rolls
    // back on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields + " level " + std::to_string(c.level));
        fresh();
        writeLayout(c.fields, fighter("Hero", "TestHero", 0, 0) + "," + fighter("Enemy", "Enemy", 0, 5));
        preset("Level", c.level);
        boot();
        EXPECT_EQ(GameController::run().isAimMode, c.aim);
        EXPECT_EQ(GameController::run().isAimAllAxis, c.aimAll);
        EXPECT_EQ(GameController::run().useRolls, c.rolls);
        EXPECT_EQ(GameController::run().throwPowerMultiplier, c.power);
        EXPECT_EQ(GameController::run().throwPowerMultiplierEnemies, c.enemyPower);
        EXPECT_FALSE(GameController::run().isGiantMode);
    }
}

TEST_F(ControllerTest, LayoutAvatarAndShopSkinsGoOnTheFighters) {
    content.write("templates/Skins.json", R"({"templates": [{"name": "ZombieSkin"}]})");
    writeLayout(R"("replaceEnemyAvatar": "@ZombieSkin")", fighter("Hero", "TestHero", 0, 0) + "," +
                                                              fighter("E1", "TestEnemy", 0, 5) + "," +
                                                              fighter("E2", "TestEnemy", 2, 5));
    boot();
    EXPECT_EQ(g_avatarCalls, (std::vector<std::string>{"E1:ZombieSkin", "E2:ZombieSkin"}));

    g_avatarCalls.clear();
    // Shop numbers count from 1 and avatar indices from 0: "item3" gives the hero avatar 2 and
    // "enemy2" gives both enemies avatar 1. "hat1" has another prefix and "item4x" does not end in
    // its number, so both are passed over; otherwise the hero would get index 3.
    gc().applySelectedItems({"item3", "enemy2", "hat1", "item4x"});
    EXPECT_EQ(g_avatarCalls, (std::vector<std::string>{"Hero:2", "E1:1", "E2:1"}));
    EXPECT_EQ(gc().initedHeroAvatarIdx, 2);
    EXPECT_EQ(gc().initedEnemiesAvatarIdx, 1);
    g_avatarCalls.clear();
    gc().applySelectedItems({"item3", "enemy2", "hat1"});
    EXPECT_TRUE(g_avatarCalls.empty()) << "the same selection changes no avatar again";
}

TEST_F(ControllerTest, InterstitialWithoutAnAdsManagerEndsAtOnce) {
    writeContent(1, 1);
    boot();
    bool ended = false;
    // The callback has to run even though no advert can be shown, as the flow that waits for it
    // would stop otherwise. It runs inside the call, before false is returned.
    EXPECT_FALSE(gc().showInterstitial([&] { ended = true; }));
    EXPECT_TRUE(ended);
}

TEST_F(ControllerTest, InterstitialEndsWhenTheAdvertIsDisplayed) {
    useFakeAds = true;
    writeContent(1, 1, "", tbtest::apiManagerObject(R"("minInterstititialTimeInterval": 0)"));
    boot();
    fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
    fakeAds->setReady(eng::AdKind::Interstitial, kInterUnit, true);
    bool ended = false;
    EXPECT_TRUE(gc().showInterstitial([&] { ended = true; }));
    // The flag is set as soon as the advert is asked for, before the display event below arrives.
    EXPECT_TRUE(GameController::run().wasInterstitial);
    EXPECT_FALSE(ended) << "the flow waits for the advert";
    fakeAds->events().interstitialDisplayed.emit({kInterUnit, eng::AdKind::Interstitial});
    EXPECT_TRUE(ended);
    EXPECT_EQ(interstitialRequests(events()), std::vector<std::string>{"ad_on_replay"});
}

TEST_F(ControllerTest, GiftWindowCloseRecordsWhetherTheInterstitialWasShown) {
    useFakeAds = true;
    writeContent(1, 1, "", tbtest::apiManagerObject(R"("minInterstititialTimeInterval": 0)"));
    boot();
    fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
    for (bool ready : {false, true}) {
        SCOPED_TRACE(ready);
        fakeAds->setReady(eng::AdKind::Interstitial, kInterUnit, ready);
        // Preset to the opposite of the expected value, so the check passes only if closing the
        // window really writes the flag, in both directions.
        GameController::run().wasInterstitial = !ready;
        gc().onGiftWindowClosed();
        EXPECT_EQ(GameController::run().wasInterstitial, ready);
    }
}
