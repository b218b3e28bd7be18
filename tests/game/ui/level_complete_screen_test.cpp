// The level complete screen: the banked diamonds and score of wins, the single-precision fill, the
// item completing at 100 % without carry-over, the clamped target, the use action with and without
// an advert, and the win flow that opens it.
#include "../support/game_fixture.h"
#include "engine/services/fakes.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui/item_progress.h"
#include "game/ui/level_complete_screen.h"

using namespace tb;
using tbtest::GameFixture;

namespace {

constexpr const char* kRew = "REWARDED_AD_UNIT_ID";
const eng::AdInfo kRewInfo{kRew, eng::AdKind::Rewarded};

// Returns one JSON object without a comma around it; the caller supplies the separators.
std::string button(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]})";
}

// A screen with a picture of one item, "HeroChef".
const std::string kScreen = R"({"name": "RewardCanvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "LevelCompleteScreen", "components": [{"type": "RectTransform"}, {"type": "LevelCompleteScreen"}], "children": [
        {"name": "ItemProgress", "components": [{"type": "RectTransform"}, {"type": "ItemProgress"}], "children": [
            {"name": "Rays1", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
            {"name": "Rays2", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
            {"name": "PercTF", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
            {"name": "HeroChef", "components": [{"type": "RectTransform"}, {"type": "WinFSItem"}], "children": [
                {"name": "ItemImage", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                {"name": "ImageOutline", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                {"name": "FillImage", "components": [{"type": "RectTransform"}, {"type": "Image", "fillMethod": "Vertical"}]}]}]},
        )" + button("UseBtn") + ", " + button("NextBtn") + R"(,
        {"name": "DiamondsFS", "components": [{"type": "RectTransform"}], "children": [
            {"name": "FSDiamondsTF", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
        {"name": "OnCompleteObject", "components": [{"type": "RectTransform"}]},
        )" + button("LoseItBtn") + "]}]}";

struct LevelCompleteTest : GameFixture {
    // `extra` is appended straight after the screen object, so a non-empty value has to start with
    // a comma. Each counted hit is worth 40 points here, the base of the scores in the tests
    // below.
    void bootWith(const std::string& extra = "") {
        // An enemy keeps the level going until the test wins it.
        content.write("templates/Levels.json",
                      R"({"templates": [{"name": "Level1", "components": [{"type": "LevelObject"}], "children": [
                          {"name": "Enemy", "position": [0, 0, 5], "components": [{"type": "Enemy"}]}]}]})");
        content.write("levels/Config.json", tbtest::levelsConfig(1));
        content.write("scenes/Level.json", tbtest::levelScene(1, R"("scorePerEnemyHit": 40)", kScreen + extra));
        boot();
        frames(1);
    }
    LevelCompleteScreen& screen() { return *LevelCompleteScreen::current(); }
    GameController& gc() { return *GameController::current(); }
    // A missing object counts as not shown, so a negative check also passes when the reference is
    // empty. It reads the object's own active flag, not that of its parents.
    bool shown(const eng::Ref<eng::SceneObject>& o) { return o && o->activeSelf(); }
    std::string percText() { return screen().itemProgress->percTF->text; }
    // Needs an active item, so it cannot be used in the tests without a picture.
    float fill() { return screen().itemProgress->activeItem->fillObj->fillAmount; }
    // A won level with `hits` counted hits; true once the screen opened.
    bool win(int hits) {
        // The hits are set between the start and the win because onWin() banks the score from
        // them. Waiting stops at the frame where the screen is active, so later waits count from
        // its opening.
        GameController::StartGame();
        gc().numEnemyHits = hits;
        gc().onWin();
        return runUntil([&] { return screen().isActive; }, 8);
    }
};

} // namespace

TEST_F(LevelCompleteTest, AFirstWinFillsToSixtySixPercentStoresOneHundredNinetyNineAndPaysItsDiamonds) {
    preset("CurLCSItem", std::string("HeroChef"));
    bootWith();
    EXPECT_FALSE(screen().object()->activeSelf()) << "hidden until the win";
    GameController::StartGame();
    gc().numEnemyHits = 5; // 200 points towards 300
    gc().onWin();
    EXPECT_EQ(store().getInt("LCSCollectedScore"), 200) << "banked at the win";
    // The amount varies between 15 and 25, so it is read back once and the later checks compare
    // with that value.
    const int banked = store().getInt("LCSCollected_NumDiamonds");
    EXPECT_GE(banked, 15);
    EXPECT_LE(banked, 25);
    EXPECT_EQ(GameSettings::numDiamonds(), 0) << "paid when the screen shows";
    ASSERT_TRUE(runUntil([&] { return screen().isActive; }, 8));

    // 200 of 300 points are 66.67 %, cut to 66.
    EXPECT_EQ(screen().collectedPerc, 66);
    // Neither the 200 points won nor the 198 that 66 % of 300 would give. The value pins the exact
    // arithmetic, so a change of rounding or precision in the score shows up here.
    EXPECT_EQ(store().getInt("CurLCSScore"), 199);
    EXPECT_EQ(store().getInt("LCSCollectedScore"), 0);
    EXPECT_EQ(GameSettings::numDiamonds(), banked);
    EXPECT_EQ(store().getInt("LCSCollected_NumDiamonds"), 0);
    EXPECT_EQ(screen().diamondsTF->text, "+" + std::to_string(banked));
    EXPECT_EQ(percText(), "0%");

    // 2.2 s in all, long enough for the percentage to count up from 0% to its final value.
    seconds(0.4 + 0.2 + 1.5 + 0.1);
    EXPECT_EQ(percText(), "66%");
    // The fill follows the whole percent: 0.6667 would miss the tolerance of 0.0001.
    EXPECT_NEAR(fill(), 0.66f, 1e-4f);
    EXPECT_TRUE(shown(screen().nextBtn));
    EXPECT_FALSE(shown(screen().useBtn));
    EXPECT_FALSE(shown(screen().onCompleteObject));

    // The next button leads to the next level and takes no second click.
    screen().nextBtn->getComponent<eng::Button>()->click();
    // The click starts the scene change at once, and all buttons are locked so that a second click
    // cannot start another.
    EXPECT_TRUE(gc().isSceneChanging);
    for (const eng::Ref<eng::Button>& b : screen().allBtns) EXPECT_FALSE(b->interactable);
}

TEST_F(LevelCompleteTest, AWinPastOneHundredPercentCompletesTheItemWithoutCarryOverAndMovesTheTarget) {
    preset("CurLCSItem", std::string("HeroChef"));
    preset("CurLCSScore", 270);
    bootWith();
    // 270 of 300 points are 90 %, and 80 more add 26 %. The sum of 116 % is shown as 100%.
    ASSERT_TRUE(win(2)); // 80 points: 26 % more
    ASSERT_EQ(screen().initPerc, 90);
    seconds(0.4 + 0.2 + 1.5 + 0.1);
    EXPECT_EQ(percText(), "100%");
    EXPECT_TRUE(shown(screen().onCompleteObject));
    EXPECT_FALSE(shown(screen().diamondsObj));
    EXPECT_FALSE(shown(screen().itemProgress->percTF->object()));
    EXPECT_TRUE(shown(screen().itemProgress->raysObj1));
    EXPECT_TRUE(shown(screen().itemProgress->activeItem->itemObj));
    EXPECT_TRUE(shown(screen().useBtn));
    EXPECT_TRUE(shown(screen().loseItBtn));
    EXPECT_FALSE(shown(screen().nextBtn));
    // Completing the item resets the score to 0 instead of keeping the 50 points above 300, and
    // moves the target index from 0 to 1, which raises the target from 300 to 600.
    EXPECT_EQ(store().getInt("CurLCSScore"), 0) << "the surplus is not carried over";
    EXPECT_EQ(store().getInt("TragetLCSScoreIDx"), 1);
    EXPECT_EQ(LevelCompleteScreen::targetScore(), 600);
}

// The finished item rocks 10 degrees either side of its resting angle, joining the swing half-way:
// it sets off from where it rests (no snap to an end), anticlockwise first.
TEST_F(LevelCompleteTest, TheFinishedItemRocksFromItsRestingAngle) {
    preset("CurLCSItem", std::string("HeroChef"));
    preset("CurLCSScore", 270);
    bootWith();
    ASSERT_TRUE(win(2));
    ASSERT_TRUE(runUntil([&] { return shown(screen().itemProgress->raysObj1); }, 4));
    const eng::Transform& item = screen().itemProgress->activeItem->object()->transform();
    auto angle = [&] {
        const float z = item.localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    };
    EXPECT_NEAR(angle(), 0, 1.5f) << "no snap to the clockwise end";
    frames(3);
    EXPECT_GT(angle(), 0) << "anticlockwise first";
    seconds(0.35);
    EXPECT_NEAR(angle(), 10, 1.0f);
    seconds(0.7);
    EXPECT_NEAR(angle(), -10, 1.0f);
    seconds(0.7);
    EXPECT_NEAR(angle(), 10, 1.0f);
}

TEST_F(LevelCompleteTest, TheTargetIndexIsClampedOnReadAndWrite) {
    // The valid indexes are 0 to 2, for the targets 300, 600 and 1200, so a saved 7 becomes 2.
    preset("TragetLCSScoreIDx", 7);
    bootWith();
    EXPECT_EQ(LevelCompleteScreen::curScoreIndex(), 2);
    EXPECT_EQ(store().getInt("TragetLCSScoreIDx"), 2) << "written back";
    EXPECT_EQ(LevelCompleteScreen::targetScore(), 1200);
    LevelCompleteScreen::changeItem();
    EXPECT_EQ(store().getInt("TragetLCSScoreIDx"), 2) << "stays on the last target";
}

TEST_F(LevelCompleteTest, DiamondsOfAWinWhoseScreenNeverShowedArePaidAtTheNextShowing) {
    bootWith();
    GameController::StartGame();
    gc().onWin();
    // Read before relaunch(), which destroys this engine; the banked amount survives because the
    // saved values are carried over.
    const int first = store().getInt("LCSCollected_NumDiamonds");
    ASSERT_GT(first, 0);
    relaunch(); // closed during the interstitial
    frames(1);
    ASSERT_TRUE(win(0));
    const int total = GameSettings::numDiamonds();
    // The second win adds at least 15 to what the first one left. As no diamonds were paid before,
    // the text must show the sum of both wins.
    EXPECT_GE(total, first + 15);
    EXPECT_EQ(screen().diamondsTF->text, "+" + std::to_string(total));
}

TEST_F(LevelCompleteTest, WithoutALockedItemOrItsPictureTheNextButtonComesAtOnce) {
    for (const char* item : {"", "NoSuchPicture"}) {
        SCOPED_TRACE(item);
        // Clears the score saved by the previous item, without which the 120 points expected below
        // (3 hits of 40) would add up over the loop.
        fresh();
        preset("CurLCSItem", std::string(item));
        bootWith();
        ASSERT_TRUE(win(3));
        // 0.75 s is well short of the 2.2 s allowed for a fill, so the button must appear without
        // waiting for one.
        seconds(0.4 + 0.35);
        EXPECT_TRUE(shown(screen().nextBtn)) << "the player is never stuck";
        EXPECT_FALSE(shown(screen().itemProgress->object()));
        EXPECT_EQ(store().getInt("CurLCSScore"), 120) << "the score still accumulates";
    }
}

// The use action at a completed item.
struct LevelCompleteUseTest : LevelCompleteTest {
    LevelCompleteUseTest() { useFakeAds = true; }
    // 290 of 300 points are 96 %, and one hit of 40 adds 13 %, enough to complete the item. It
    // returns void because the ASSERT macros leave the function with a plain return.
    void complete(bool advertReady) {
        preset("CurLCSItem", std::string("HeroChef"));
        preset("CurLCSScore", 290);
        bootWith("," + tbtest::apiManagerObject());
        // The service has to finish its initialisation before readiness is set, as in a real
        // start. With `advertReady` false the use button finds no advert to show.
        fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
        fakeAds->setReady(eng::AdKind::Rewarded, kRew, advertReady);
        frames(1);
        ASSERT_TRUE(win(1));
        seconds(0.4 + 0.2 + 0.7 + 0.4);
        ASSERT_TRUE(shown(screen().useBtn));
    }
};

TEST_F(LevelCompleteUseTest, WithoutAnAdvertTheUseActionLeadsToTheNextLevelTwoSecondsLater) {
    complete(false);
    screen().useBtn->getComponent<eng::Button>()->click();
    EXPECT_EQ(fakeAds->countCalls("showRewardedAd REWARDED_AD_UNIT_ID"), 0u);
    EXPECT_FALSE(shown(screen().loseItBtn));
    for (const eng::Ref<eng::Button>& b : screen().allBtns) EXPECT_FALSE(b->interactable);
    // The two waits straddle the delay: nothing after 1.9 s, the scene change by 2.1 s.
    seconds(1.9);
    EXPECT_FALSE(gc().isSceneChanging);
    seconds(0.2);
    EXPECT_TRUE(gc().isSceneChanging);
}

TEST_F(LevelCompleteUseTest, AFailedAdvertBringsTheUseButtonBackAtFullScale) {
    complete(true);
    // Taken before the click, as the scale to which the button must have returned after the
    // failure.
    const eng::Vec3 scale = screen().useBtn->transform().localScale();
    screen().useBtn->getComponent<eng::Button>()->click();
    EXPECT_EQ(fakeAds->countCalls("showRewardedAd REWARDED_AD_UNIT_ID"), 1u);
    fakeAds->events().rewardedDisplayFailed.emit(kRewInfo, {5, "no"});
    seconds(0.5);
    EXPECT_TRUE(shown(screen().useBtn));
    EXPECT_NEAR(screen().useBtn->transform().localScale().x, scale.x, 1e-4f);
    EXPECT_TRUE(screen().useBtn->getComponent<eng::Button>()->interactable);
    // A failed advert gives no reward and leaves the player on the screen, with the button ready
    // for another try.
    EXPECT_FALSE(gc().isSceneChanging);
}
