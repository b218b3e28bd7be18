// The revive offer after a loss: its opening, the countdown in game time against the real-time
// decline button and countdown end, and exactly one answer to the level controller on every way
// out.
#include "../support/game_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/characters/character.h"
#include "game/ui/revive_screen.h"
#include <functional>

using namespace tb;
using tbtest::GameFixture;

namespace {

// A loss needs a player to fall, and the hero makes itself one after the base class has woken up.
struct ReviveHero : Character {
    void awake() override {
        Character::awake();
        setIsPlayer();
    }
};
ENG_COMPONENT(ReviveHero, 0);

// The readiness, the advert events and the counted calls all go by this unit name, so it has to be
// the one the scene's ads manager asks for.
constexpr const char* kRew = "REWARDED_AD_UNIT_ID";
const eng::AdInfo kRewInfo{kRew, eng::AdKind::Rewarded};

// Two children match the revive button's name, with ExtraBlocksBtnOld first, so the order in this
// list decides which one the screen takes. The bar is given by its path from the root, which
// breaks if an object on the way is renamed.
const char* kReviveCanvas = R"({"name": "ReviveCanvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "ReviveScreen", "components": [{"type": "RectTransform", "sizeDelta": [900, 1200], "anchoredPosition": [0, 0]},
        {"type": "ReviveScreen", "progressBarObject": "ReviveCanvas/ReviveScreen/Bar"}], "children": [
        {"name": "Bar", "components": [{"type": "RectTransform", "anchoredPosition": [0, 300]},
                                       {"type": "Image", "fillMethod": "Radial360"}]},
        {"name": "ExtraBlocksBtnOld", "components": [{"type": "RectTransform", "anchoredPosition": [0, 600]},
                                                     {"type": "Image"}, {"type": "Button"}]},
        {"name": "ExtraBlocksBtn", "components": [{"type": "RectTransform", "anchoredPosition": [0, 0]},
                                                  {"type": "Image"}, {"type": "Button"}]},
        {"name": "NoThanksBtn", "components": [{"type": "RectTransform", "anchoredPosition": [0, -300]},
                                               {"type": "Image"}, {"type": "Button"}]}]}]})";

struct ReviveTest : GameFixture {
    // The choice of advert service has to be made before SetUp() boots the game.
    ReviveTest() { useFakeAds = true; }
    // Kept as text because it is pasted into the settings JSON. A change takes effect only with
    // the next SetUp().
    std::string timeout = "5";
    // GoogleTest runs this before each test, and some tests run it again after fresh() to get a
    // new game. The rewarded advert is made ready before the first frame, so that an offer can
    // open on the first loss.
    void SetUp() override {
        content.write(
            "templates/Levels.json",
            R"({"templates": [{"name": "Level1", "components": [{"type": "LevelObject"}], "children": [
                          {"name": "Hero", "components": [{"type": "ReviveHero"}]},
                          {"name": "Enemy", "position": [0, 0, 5], "components": [{"type": "Enemy"}]}]}]})");
        content.write("levels/Config.json", tbtest::levelsConfig(1));
        content.write("scenes/Level.json",
                      tbtest::levelScene(1,
                                         "\"SEC_REVIVE_TIMEOUT\": " + timeout +
                                             R"(, "DELAY_SEC_SHOW_NO_THANKS_BTN": 1.5)",
                                         tbtest::apiManagerObject() + "," + kReviveCanvas));
        boot();
        fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
        fakeAds->setReady(eng::AdKind::Rewarded, kRew, true);
        frames(1);
    }
    // Asked for at each use, because a loss reloads the scene and replaces the screen and the
    // controller.
    ReviveScreen& screen() { return *ReviveScreen::current(); }
    GameController& gc() { return *GameController::current(); }
    // The hero stands before the enemy in the template, and this counts on the same order in the
    // list.
    Character& hero() { return *Character::allCharacters().front(); }
    // The hero falls in a started level; the offer opens in the same frame.
    void lose() {
        GameController::StartGame();
        hero().kill();
        frames(1);
    }
    bool open() { return screen().object()->activeSelf(); }
    bool declineShown() { return screen().noThanksBtn->object()->activeSelf(); }
    float bar() { return screen().progressBarObject->fillAmount; }
    // Answers the controller got: losses given up (each reports "lose") and revives.
    int losses() {
        // Counts each "level_finish" whatever its result; no test here kills the enemy, so they
        // are all losses.
        int n = 0;
        for (const eng::EventRecord& e : events().reported)
            n += e.name == "level_finish";
        return n;
    }
    int revives() { return GameSettings::curNumRevives(); }
    // The reward comes between the showing and the closing. The same sequence without it is the
    // advert closed early, which ends in a loss.
    void watchAdvert() {
        fakeAds->events().rewardedDisplayed.emit(kRewInfo);
        fakeAds->events().rewardedReceivedReward.emit({"life", 1}, kRewInfo);
        fakeAds->events().rewardedHidden.emit(kRewInfo);
    }
};

} // namespace

// Follows one offer from the loss to the reload without touching a button. Real time and game time
// are pulled apart by the time scale, so that a timer running on the wrong clock misses its check.
TEST_F(ReviveTest, OpensOnALossWithAnAdvertAndCountsDownInGameTime) {
    EXPECT_FALSE(open());
    EXPECT_EQ(screen().timeSecShowBar, 5) << "from the settings";
    EXPECT_EQ(screen().button->object()->name, "ExtraBlocksBtn") << "the last matching child wins";
    lose();
    ASSERT_TRUE(open());
    EXPECT_LT(screen().transform().localScale().x, 0.5f) << "it grows in from small";
    EXPECT_FALSE(declineShown());
    EXPECT_EQ(losses(), 0) << "no loss is reported while the offer is open";

    // Slow motion: the opening, the decline button and the countdown end keep their real-time
    // pace, the countdown itself slows down.
    engine->time.timeScale = 0.5f;
    // The opening takes 0.3 real seconds, so at half speed it is just over here; in game time only
    // about 0.175 s have passed.
    seconds(0.35);
    EXPECT_TRUE(screen().isFullShow);
    EXPECT_EQ(screen().transform().localScale(), eng::Vec3::one());
    // 0.35 + 1.1 = 1.45 s, just short of the 1.5 s set for the decline button; the next 0.1 s goes
    // past it.
    seconds(1.1);
    EXPECT_FALSE(declineShown());
    seconds(0.1);
    EXPECT_TRUE(declineShown()) << "1.5 real seconds after the opening";
    // The countdown starts after the 0.3 s opening. The 1.25 real seconds since then are 0.625
    // game seconds at half speed, an eighth of 5, so the bar stands at 0.875.
    EXPECT_NEAR(bar(), 1 - (1.55 - 0.3) * 0.5 / 5, 0.01);

    engine->time.timeScale = 1;
    // Half of the bar is 2.5 game seconds. 0.625 of them are spent, and the remaining 1.875 now
    // pass at full speed.
    ASSERT_TRUE(runUntil([&] { return bar() <= 0.5f; }, 5));
    EXPECT_NEAR(engine->time.realtimeSinceStartup, 1.0 / 60 + 0.3 + 1.25 + 2.5 - 0.625, 0.05)
        << "2.5 game seconds for the second half";
    ASSERT_TRUE(runUntil([&] { return !screen().isFullShow; }, 3));
    // The moment the countdown ends, from which the 0.2 s until giving up are measured.
    const double end = engine->time.realtimeSinceStartup;
    EXPECT_FLOAT_EQ(bar(), 0);
    seconds(0.15);
    EXPECT_EQ(losses(), 0) << "the countdown's end gives up 0.2 s later";
    seconds(0.1);
    EXPECT_EQ(losses(), 1);
    EXPECT_FALSE(open()) << "shrunk away meanwhile";
    EXPECT_NEAR(engine->time.realtimeSinceStartup - end, 0.25, 0.02);
    ASSERT_TRUE(runUntil([&] { return engine->scenes.loadCount() == 2; }, 2)) << "the level starts over";
}

// The controller must hear one revive or one loss, never both and never the same twice. The cases
// aim at the moments when two answers could meet.
TEST_F(ReviveTest, EveryWayOutAnswersExactlyOnce) {
    struct Case {
        const char* name;
        std::function<void(ReviveTest&)> act;
        bool revived;
    };
    const Case cases[] = {
        {"decline", [](ReviveTest& t) { t.seconds(1.6), t.screen().noThanksBtn->click(); }, false},
        {"countdown over", [](ReviveTest&) {}, false},
        {"decline in the countdown's last moment",
         [](ReviveTest& t) {
             // 1.6 s brings the decline button up. The click then falls into the 0.2 s between the
             // countdown's end and its own giving up, where a second loss could be reported.
             t.seconds(1.6);
             ASSERT_TRUE(t.runUntil([&] { return !t.screen().isFullShow; }, 6));
             t.screen().noThanksBtn->click();
         },
         false},
        {"advert fails to display",
         [](ReviveTest& t) {
             // The first wait lets the 0.3 s opening finish, the second lets the click animation
             // finish, after which the advert is asked for.
             t.seconds(0.4), t.screen().button->click();
             t.seconds(0.4);
             t.fakeAds->events().rewardedDisplayFailed.emit(kRewInfo, {5, "no"});
         },
         false},
        {"advert closed early",
         [](ReviveTest& t) {
             t.seconds(0.4), t.screen().button->click();
             t.seconds(0.4);
             t.fakeAds->events().rewardedDisplayed.emit(kRewInfo);
             t.fakeAds->events().rewardedHidden.emit(kRewInfo);
         },
         false},
        {"advert watched",
         [](ReviveTest& t) {
             t.seconds(0.4), t.screen().button->click();
             t.seconds(0.4);
             t.watchAdvert();
         },
         true},
        {"both buttons in one frame",
         [](ReviveTest& t) {
             t.seconds(1.6);
             // The revive click comes first and must win: the decline in the same frame is to have
             // no effect.
             t.screen().button->click();
             t.screen().noThanksBtn->click();
             t.seconds(0.4);
             t.watchAdvert();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own game and counters. SetUp() has to follow, because it writes the
        // content and boots again.
        fresh();
        SetUp();
        lose();
        c.act(*this);
        // Long enough for the untouched offer, 0.3 + 5 + 0.2 s, and for the reload, so a late
        // second answer would still be counted.
        seconds(7);
        // A loss and a revive together would give 2, and an offer that never answers gives 0.
        EXPECT_EQ(losses() + revives(), 1);
        EXPECT_EQ(revives(), c.revived ? 1 : 0);
        if (c.revived) {
            EXPECT_FALSE(open());
            EXPECT_FALSE(hero().isDead);
            EXPECT_FALSE(gc().gameFinished);
            EXPECT_FALSE(gc().gameStarted) << "the next tap starts the level again";
            // A revive goes on in the same scene, while a loss loads the level again.
            EXPECT_EQ(engine->scenes.loadCount(), 1);
        } else {
            EXPECT_EQ(engine->scenes.loadCount(), 2);
        }
    }
}

TEST_F(ReviveTest, AReviveTapKeepsTheDeclineHiddenAndAnAdvertThatCannotShowGivesUpLater) {
    lose();
    seconds(0.5);
    fakeAds->setReady(eng::AdKind::Rewarded, kRew, false); // gone since the offer opened
    screen().button->click();
    EXPECT_FLOAT_EQ(bar(), 0) << "the countdown stops and empties";
    EXPECT_FALSE(screen().button->interactable);
    // The click animation takes 0.34 s and giving up follows 0.3 s later, at 0.64 s. The checks
    // stand at 0.59 and 0.69 s.
    seconds(0.34 + 0.25);
    EXPECT_EQ(losses(), 0);
    seconds(0.1);
    EXPECT_EQ(losses(), 1) << "0.3 s after the click animation";
    seconds(1.5);
    EXPECT_FALSE(declineShown()) << "chosen before the decline button was due";
    // Readiness is looked at again after the click, so an advert that has gone is not even asked
    // to show.
    EXPECT_EQ(fakeAds->countCalls("showRewardedAd REWARDED_AD_UNIT_ID"), 0u);
}

TEST_F(ReviveTest, ARevivedHeroThatFallsAgainGetsANewOffer) {
    lose();
    seconds(0.4);
    screen().button->click();
    seconds(0.4);
    watchAdvert();
    seconds(0.5);
    ASSERT_FALSE(open());
    // The second offer needs an advert too, so readiness is set again before the hero falls.
    fakeAds->setReady(eng::AdKind::Rewarded, kRew, true);
    lose();
    ASSERT_TRUE(open());
    // The earlier click had emptied the bar, so a new offer has to fill it again.
    EXPECT_FLOAT_EQ(bar(), 1);
    seconds(2);
    EXPECT_TRUE(declineShown());
    screen().noThanksBtn->click();
    seconds(1);
    // The counters run over both offers: the first ended in the revive, the second in the loss.
    EXPECT_EQ(revives(), 1);
    EXPECT_EQ(losses(), 1);
}

TEST_F(ReviveTest, ACountdownOfNoLengthGivesUpRightAfterTheOpening) {
    fresh();
    // Changed between fresh() and SetUp(), because the first SetUp() has already written a scene
    // with 5 seconds.
    timeout = "0";
    SetUp();
    lose();
    // With nothing to count down, only the 0.3 s opening and the 0.2 s before giving up remain,
    // which makes 0.5 s.
    seconds(0.3 + 0.25);
    EXPECT_EQ(losses(), 1);
    EXPECT_FALSE(open());
}
