// The heads-up display's part in starting a level: the play button, the level text, the restart
// button during fades and the after-restart menu that a tap must not start the level through.
#include "../support/game_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/characters/character.h"
#include "game/characters/hero_links.h"
#include "game/core/fade_effect_scene_load.h"
#include "game/core/interface_rect_helper.h"
#include "game/settings/levels_report.h"
#include "game/ui/ui_manager.h"

using namespace tb;
using tbtest::GameFixture;

namespace {

// The level needs a player for the controller to start and finish it; the hero becomes one after
// the base class has woken up.
struct UiHero : Character {
    void awake() override {
        Character::awake();
        setIsPlayer();
    }
};
ENG_COMPONENT(UiHero, 0);

// The names are what the display and the tests search for, so a renamed object breaks both. The
// menu mixes the cases that matter for a tap: buttons with their own Image, StartBiggerBtn whose
// images sit only in its three state children, and Decoration, an image with no button. Gem comes
// first under DiamondsTF, because its position is read as the first child.
const char* kHud =
    R"({"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UIManager"}], "children": [
    {"name": "LevelTF", "components": [{"type": "RectTransform", "sizeDelta": [400, 100], "anchoredPosition": [0, 800]},
                                       {"type": "Text"}]},
    {"name": "DiamondsTF", "components": [{"type": "RectTransform", "sizeDelta": [200, 100], "anchoredPosition": [400, 800]},
                                          {"type": "Text"}],
     "children": [{"name": "Gem", "components": [{"type": "RectTransform", "anchoredPosition": [120, 0]}]}]},
    {"name": "IngameRestartBtn", "components": [{"type": "RectTransform", "sizeDelta": [100, 100],
                                                 "anchoredPosition": [-450, 850]}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "AfterRestartMenu", "components": [{"type": "RectTransform", "sizeDelta": [900, 200],
                                                 "anchoredPosition": [0, -700]}], "children": [
        {"name": "SkipLevelBtn", "components": [{"type": "RectTransform", "sizeDelta": [200, 200],
                                                 "anchoredPosition": [-300, 0]}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "StartBiggerBtn", "components": [{"type": "RectTransform", "sizeDelta": [200, 200], "anchoredPosition": [300, 0]}, {"type": "Button"},
            {"type": "ButtonStated", "normalState": "Canvas/AfterRestartMenu/StartBiggerBtn/Normal",
             "pressedState": "Canvas/AfterRestartMenu/StartBiggerBtn/Pressed",
             "disabledState": "Canvas/AfterRestartMenu/StartBiggerBtn/Disabled"}], "children": [
            {"name": "Normal", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image"}]},
            {"name": "Pressed", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image"}]},
            {"name": "Disabled", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image"}]}]},
        {"name": "ShopBtn", "components": [{"type": "RectTransform", "sizeDelta": [200, 200],
                                            "anchoredPosition": [0, 300]}, {"type": "Image"}, {"type": "Button"}],
         "children": [{"name": "Indicator", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
        {"name": "Decoration", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image"}]}]},
    {"name": "PlayBtn", "components": [{"type": "RectTransform", "sizeDelta": [300, 300]}, {"type": "Image"}]},
    {"name": "ThrowFadeEffect", "components": [{"type": "RectTransform", "sizeDelta": [1080, 1920]}, {"type": "Image"}]}]})";

struct HudTest : GameFixture {
    // Only writes the content. Each test calls boot() itself and can still set saved values or
    // replace the scene before it.
    void SetUp() override {
        content.write("templates/Levels.json",
                      R"({"templates": [{"name": "Level1", "components": [{"type": "LevelObject"}],
            "children": [{"name": "Hero", "components": [{"type": "UiHero"}]},
                         {"name": "Enemy", "components": [{"type": "Enemy"}]}]}]})");
        content.write("levels/Config.json", tbtest::levelsConfig(1));
        content.write("scenes/Level.json", tbtest::levelScene(1, "", kHud));
    }
    UIManager& ui() { return *UIManager::current(); }
    GameController& gc() { return *GameController::current(); }
    // Goes by the first object the display can locate. When there is none the test fails, and the
    // point returned is of no use.
    eng::Vec2 centre(const std::string& name) {
        eng::Vec2 c;
        EXPECT_TRUE(engine->ui.locate(name, c)) << name;
        return c;
    }
    // Down and up are given a frame each, so that the game sees a press and then a release.
    void tap(eng::Vec2 p) {
        engine->input.queuePointerDown(p);
        frames(1);
        engine->input.queuePointerUp(p);
        frames(1);
    }
    // Uses the same lookup as centre(), so a name that gives false here is one that cannot be
    // tapped.
    bool active(const std::string& name) {
        eng::Vec2 c;
        return engine->ui.locate(name, c);
    }
};

} // namespace

// The three taps go to the same menu and differ only in what lies under them. The level has to
// stay unstarted through the first two, or the third would prove nothing.
TEST_F(HudTest, TapOnAMenuButtonDoesNotStartTheLevelButATapElsewhereDoes) {
    boot();
    frames(1);
    EXPECT_TRUE(ui().afterRestartMenuActive);
    tap(centre("SkipLevelBtn"));
    EXPECT_FALSE(gc().gameStarted);
    // No advert service runs here, so this button wears its disabled look, and that look still has
    // to hold back the start.
    tap(centre("StartBiggerBtn"));
    EXPECT_FALSE(gc().gameStarted) << "a stated button blocks through its look, disabled or not";
    tap(centre("Decoration")); // no button: it does not block the start
    EXPECT_TRUE(gc().gameStarted);
    // The two blocked taps must not have been counted as starts either.
    EXPECT_EQ(GameSettings::numLevelsStart(), 1);
    seconds(0.5);
    EXPECT_FALSE(ui().afterRestartMenuActive) << "the menu goes once the player holds a started level";
    EXPECT_FALSE(active("SkipLevelBtn"));
}

TEST_F(HudTest, HoldingOnAMenuButtonKeepsTheMenuUntilThePointerLeavesIt) {
    boot();
    frames(1);
    // Started from code, so that no pointer is down yet and the press that follows is the first
    // one on the running level.
    GameController::StartGame();
    engine->input.queuePointerDown(centre("SkipLevelBtn"));
    frames(5);
    EXPECT_TRUE(ui().afterRestartMenuActive);
    // The pointer moves to the middle of the screen without being released: leaving the button is
    // enough for the menu to go.
    engine->input.queuePointerMove(eng::Vec2(540, 960));
    frames(2);
    EXPECT_FALSE(ui().afterRestartMenuActive);
}

// The play button belongs to the first screen of a launch. The scene that is loaded again contains
// the same PlayBtn, so its staying hidden rests on something that outlives the scene.
TEST_F(HudTest, PlayButtonAndLevelTextOnTheFirstScreenOfALaunch) {
    preset("Level", 1);
    boot();
    frames(1);
    EXPECT_EQ(ui().levelTF->text, "LEVEL 1");
    EXPECT_TRUE(UIManager::HasPlayBtn());
    tap(centre("PlayBtn"));
    EXPECT_FALSE(UIManager::HasPlayBtn());
    EXPECT_TRUE(gc().gameStarted) << "the play button is no start-blocking element";

    // After a reload the display is new, the play button stays hidden, and the restart button
    // waits for the end of the fade.
    gc().restart(true);
    ASSERT_TRUE(runUntil([&] { return engine->scenes.loadCount() == 2; }, 1));
    frames(1);
    EXPECT_FALSE(UIManager::HasPlayBtn());
    // The fade is checked first, because the hidden restart button on the next line means
    // something only while it runs.
    EXPECT_TRUE(FadeEffectSceneLoad::areWeFading());
    EXPECT_FALSE(active("IngameRestartBtn"));
    ASSERT_TRUE(runUntil([&] { return !FadeEffectSceneLoad::areWeFading(); }, 1));
    // The display gets one more frame to react to the end of the fade.
    frames(1);
    EXPECT_TRUE(active("IngameRestartBtn"));
}

TEST_F(HudTest, RestartButtonRestartsInGameAndDiamondsFollowTheSavedCount) {
    preset("NumDiamonds", 12);
    boot();
    frames(1);
    EXPECT_EQ(ui().diamondsTF->text, "12");
    GameSettings::addDiamonds(30);
    // No frame runs in between, so the text is changed by addDiamonds() itself: 12 + 30 = 42.
    EXPECT_EQ(ui().diamondsTF->text, "42");
    tap(centre("IngameRestartBtn"));
    EXPECT_TRUE(gc().isSceneChanging);
    // The button goes as soon as the scene change begins, which leaves nothing to tap a second
    // time.
    EXPECT_FALSE(active("IngameRestartBtn"));
}

TEST_F(HudTest, FinishedLevelHidesTheRestartButton) {
    boot();
    frames(1);
    // Counts on the hero being first in the list, as it is in the template.
    Character* hero = Character::allCharacters().front().get();
    hero->kill();
    frames(1);
    EXPECT_FALSE(active("IngameRestartBtn"));
    EXPECT_FALSE(ui().afterRestartMenuActive);
}

// A point counts from the left edge up to, but not including, the right edge, and likewise from
// the bottom to the top. Two rectangles that share an edge therefore never both claim a point on
// it.
TEST_F(HudTest, PointerRectTestIncludesTheLeftAndBottomEdgesOnly) {
    boot();
    // The buttons grow from almost nothing, so a rectangle measured earlier would not match the
    // one tested later.
    seconds(0.5); // the menu has popped in
    auto* rect = ui().skipLevelBtn->object()->getComponent<eng::RectTransform>();
    eng::Rect r = rect->screenRect();
    struct Case {
        eng::Vec2 p;
        bool hit;
    };
    const Case cases[] = {{{r.x, r.y + 10}, true},
                          {{r.x + 10, r.y}, true},
                          {{r.x + r.width, r.y + 10}, false},
                          {{r.x + 10, r.y + r.height}, false},
                          {{r.x - 0.5f, r.y + 10}, false}};
    for (const Case& c : cases) {
        engine->input.queuePointerMove(c.p);
        // The queued move reaches the pointer position only with a frame.
        frames(1);
        EXPECT_EQ(InterfaceRectHelper::hitsMouse(rect), c.hit) << c.p.x << ", " << c.p.y;
    }
}

TEST_F(HudTest, MenuPopsInAndOutAroundEachButtonsOwnScale) {
    boot();
    eng::Transform& skip = ui().skipLevelBtn->transform();
    eng::Transform& bigger = ui().startBiggerBtn->transform();
    // Checked before any frame has run, so the small scale has to be set as the menu comes up and
    // no full-size button flashes first.
    EXPECT_EQ(skip.localScale(), eng::Vec3(0.01f, 0.01f, 1)) << "the pop-in starts small";
    // Three frames are about 0.05 s. The skip button has grown all that time, while the next one
    // started at 0.04 s and is hardly under way.
    frames(3);
    EXPECT_GT(skip.localScale().x, bigger.localScale().x) << "each later button starts 0.04 s later";
    seconds(0.5);
    EXPECT_EQ(skip.localScale(), eng::Vec3::one());

    ui().hideAfterRestartMenu(true);
    EXPECT_FALSE(ui().skipLevelBtn->interactable) << "buttons stop at once";
    // Caught in the middle of the shrinking: the object has to stay on until the animation is
    // over, or it would vanish at once.
    seconds(0.17);
    EXPECT_LT(skip.localScale().x, 0.9f) << "shrinking";
    EXPECT_TRUE(skip.object()->activeSelf());
    seconds(0.2);
    EXPECT_FALSE(skip.object()->activeSelf());
    EXPECT_FALSE(bigger.object()->activeSelf());
    // The scale is put back when the object is switched off, so that the small end value does not
    // become the size it returns to.
    EXPECT_EQ(skip.localScale(), eng::Vec3::one()) << "switched off at its own scale";
}

TEST_F(HudTest, TheHeroFindsTheThrowFadeEffectThroughItsLink) {
    boot();
    frames(1);
    // The link itself must be set before it can be called; what it gives back is checked
    // separately.
    ASSERT_TRUE(HeroLinks::get().throwFadeEffectObject);
    eng::SceneObject* fx = HeroLinks::get().throwFadeEffectObject();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->name, "ThrowFadeEffect");
    EXPECT_FALSE(fx->activeSelf()) << "hidden until a throw";
}

TEST_F(HudTest, TheSkipButtonShowsOnlyWithARewardedAdvertReady) {
    useFakeAds = true;
    // Replaces the scene from SetUp() with one that also holds the ads manager, and so has to be
    // written before boot().
    content.write("scenes/Level.json",
                  tbtest::levelScene(1, "", std::string(kHud) + "," + tbtest::apiManagerObject()));
    boot();
    frames(1);
    ASSERT_TRUE(ui().afterRestartMenuActive);
    // Without an advert the skip button is left out altogether, while StartBiggerBtn stays and
    // only changes its look.
    EXPECT_FALSE(active("SkipLevelBtn"));
    EXPECT_TRUE(active("StartBiggerBtn"));
    EXPECT_FALSE(active("ShopBtn")) << "no shop to open";
    fakeAds->setReady(eng::AdKind::Rewarded, "REWARDED_AD_UNIT_ID", true);
    ASSERT_TRUE(engine->scenes.loadSceneNow("Level"));
    frames(1);
    EXPECT_TRUE(active("SkipLevelBtn"));
}

namespace {

// The display with the ads manager on a scripted advert service, loaded once the service is up.
struct HudAdsTest : HudTest {
    // Chosen in the constructor, because bootAds() boots the game and the advert service is picked
    // by then.
    HudAdsTest() { useFakeAds = true; }
    // Loads the scene twice: once in boot(), and again after the advert state is set. The load
    // count therefore stands at 2 when a test begins, and one more load makes it 3.
    void bootAds(bool rewardedReady) {
        content.write("scenes/Level.json",
                      tbtest::levelScene(1, "", std::string(kHud) + "," + tbtest::apiManagerObject()));
        boot();
        fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
        fakeAds->setReady(eng::AdKind::Rewarded, kRewarded, rewardedReady);
        ASSERT_TRUE(engine->scenes.loadSceneNow("Level")); // the menu sees the advert state
        seconds(0.5);                                      // popped in
    }
    size_t rewardedShows() { return fakeAds->countCalls(std::string("showRewardedAd ") + kRewarded); }
    // Walks back from the newest event to the last advert start. The placement is read by
    // position, as the second parameter, so a change in their order would break it. An empty text
    // means that no advert has started.
    std::string lastPlacement() {
        for (auto it = events().reported.rbegin(); it != events().reported.rend(); ++it)
            if (it->name == "video_ads_started") return std::get<std::string>(it->params.entries()[1].second);
        return "";
    }
    // Stands for an advert that was asked for but could not be shown; the game hears of it within
    // this call.
    void failAdvert() { fakeAds->events().rewardedDisplayFailed.emit(kInfo, {5, "no"}); }
    void watchAdvert() {
        fakeAds->events().rewardedDisplayed.emit(kInfo);
        fakeAds->events().rewardedReceivedReward.emit({"r", 1}, kInfo);
        fakeAds->events().rewardedHidden.emit(kInfo);
    }
    static constexpr const char* kRewarded = "REWARDED_AD_UNIT_ID";
    const eng::AdInfo kInfo{kRewarded, eng::AdKind::Rewarded};
};

} // namespace

TEST_F(HudAdsTest, StartBiggerWithoutAnAdvertLooksDisabledAndIgnoresClicks) {
    bootAds(false);
    EXPECT_FALSE(active("SkipLevelBtn"));
    EXPECT_TRUE(active("Disabled"));
    EXPECT_FALSE(active("Normal"));
    // Called directly and not through the button, so that the handler itself has to refuse without
    // an advert.
    ui().startBiggerClick();
    seconds(0.4);
    EXPECT_EQ(rewardedShows(), 0u);
    // A click would start by changing the scale, so an untouched scale shows that it was turned
    // down at the start.
    EXPECT_EQ(ui().startBiggerBtn->transform().localScale(), eng::Vec3::one()) << "no click animation";

    // The scene is not loaded again: readiness alone must bring the button back to life within a
    // frame.
    fakeAds->setReady(eng::AdKind::Rewarded, kRewarded, true);
    frames(1);
    EXPECT_TRUE(active("Normal")) << "the look follows the advert";
    EXPECT_TRUE(ui().startBiggerBtn->interactable);
}

TEST_F(HudAdsTest, StartBiggerPlaysItsAdvertAndAFailedOneLeavesTheButtonForAnotherTry) {
    bootAds(true);
    eng::Button& bigger = *ui().startBiggerBtn;
    bigger.click();
    seconds(0.2);
    EXPECT_EQ(rewardedShows(), 0u) << "the click animation comes first";
    // Comes 0.2 s after the first click, while its animation still runs. If it counted, a second
    // advert could follow.
    bigger.click(); // ignored while it animates
    seconds(0.2);
    // The animation is over by 0.4 s, and the two clicks have led to one advert.
    ASSERT_EQ(rewardedShows(), 1u);
    EXPECT_EQ(lastPlacement(), "start_bigger");
    EXPECT_FALSE(bigger.interactable);
    failAdvert();
    // Checked with no frame in between: the failure itself has to free the button.
    EXPECT_TRUE(bigger.interactable);
    EXPECT_TRUE(active("StartBiggerBtn"));

    // The second try needs an advert ready again, and a frame for the button to notice it.
    fakeAds->setReady(eng::AdKind::Rewarded, kRewarded, true);
    frames(1);
    bigger.click();
    seconds(0.4);
    ASSERT_EQ(rewardedShows(), 2u);
    watchAdvert();
    EXPECT_FALSE(active("StartBiggerBtn")) << "paid out: the button goes";
    // The reward makes the hero bigger for the coming level, but the start is still left to the
    // player.
    EXPECT_FALSE(gc().gameStarted);
}

TEST_F(HudAdsTest, SkipDisablesTheMenuAndPaysWithTheNextLevel) {
    // The failed advert is tried first, then the watched one in a new game, since the first leaves
    // its menu disabled for good.
    for (bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "watched" : "failed");
        fresh();
        bootAds(true);
        ui().skipLevelBtn->click();
        // All buttons must stop in the same call as the click, or another could be pressed while
        // the skip animates. Children without a Button, such as Decoration, are passed over.
        for (eng::Transform* child : ui().afterRestartMenu->transform().children())
            if (auto* b = child->object()->getComponent<eng::Button>()) {
                EXPECT_FALSE(b->interactable) << child->object()->name << ": at once";
            }
        seconds(0.4);
        EXPECT_FALSE(active("SkipLevelBtn"));
        ASSERT_EQ(rewardedShows(), 1u);
        EXPECT_EQ(lastPlacement(), "skip_level");
        if (!watched) {
            failAdvert();
            seconds(1);
            // A failed skip gives nothing back, unlike a failed StartBiggerBtn advert, which lets
            // the player try again.
            EXPECT_FALSE(ui().startBiggerBtn->interactable) << "the menu stays disabled";
            EXPECT_FALSE(gc().gameFinished);
            continue;
        }
        watchAdvert();
        EXPECT_EQ(LevelsReport::entries().back().result, "skip");
        // Boot and bootAds() have made two loads, so the third is the next level.
        ASSERT_TRUE(runUntil([&] { return engine->scenes.loadCount() == 3; }, 1));
        EXPECT_EQ(GameSettings::curLevel(), 2);
    }
}

// A pulse lifts the scale to 1.04 at once and lets it sink back to 1. If a second call took the
// running scale as its base, the values would pile up, as 1.04 x 1.04 = 1.0816, and the text would
// end up larger each time.
TEST_F(HudTest, DiamondPulseStartsFromTheRestScaleEachTime) {
    boot();
    frames(1);
    eng::Transform& tf = ui().diamondsTF->transform();
    UIManager::AnimateAddDiamonds();
    EXPECT_FLOAT_EQ(tf.localScale().x, 1.04f);
    seconds(0.05);
    UIManager::AnimateAddDiamonds(); // the running pulse completes first
    EXPECT_FLOAT_EQ(tf.localScale().x, 1.04f);
    seconds(0.2);
    EXPECT_FLOAT_EQ(tf.localScale().x, 1);
    // The position given out is that of Gem, the first child, and not that of the text.
    EXPECT_EQ(ui().getDiamandsTfPos(), ui().diamondsTF->transform().children().front()->position());
}
