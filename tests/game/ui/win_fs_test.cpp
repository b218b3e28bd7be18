// The item progress screen: the banked diamonds and score of wins, the single-precision fill, the
// item completing at 100 % without carry-over, the clamped target, the diamond multiplier offer
// growing and resetting, the progress doubler, the use action with and without an advert, the
// timing of the change from the first phase to the second, the flying diamonds, and the shop's
// random unlock leaving the screen's item alone.
#include "../support/game_fixture.h"
#include "engine/services/fakes.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/scene_object_helper.h"
#include "game/services/api_manager.h"
#include "game/ui/item_progress.h"
#include "game/ui/shop.h"
#include "game/ui/win_fs.h"

using namespace tb;
using tbtest::GameFixture;

namespace {

// Readiness, the emitted events and the count of adverts shown all go by this one identifier, so
// the helpers below must keep using the same constant.
constexpr const char* kRew = "REWARDED_AD_UNIT_ID";
const eng::AdInfo kRewInfo{kRew, eng::AdKind::Rewarded};

// Heights matter in this file: the change of phases moves children from the lowest to the highest,
// so the y given here decides when each one moves.
std::string rectAt(int y) {
    return R"({"type": "RectTransform", "anchoredPosition": [0, )" + std::to_string(y) + "]}";
}
std::string text(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"}, {"type": "Text"}]})";
}
// `children` is a run of JSON objects without brackets; when it is empty the whole "children" key
// is left out.
std::string plain(const std::string& name, int y, const std::string& children = "") {
    return R"({"name": ")" + name + R"(", "components": [)" + rectAt(y) + "]" +
           (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}
// A button whose label is its child "Text".
std::string button(const std::string& name, int y, const std::string& children = "") {
    // "Text" must stay the first child, because WinFSTest::label reads whichever child comes
    // first. Further children are added after it.
    return R"({"name": ")" + name + R"(", "components": [)" + rectAt(y) +
           R"(, {"type": "Image"}, {"type": "Button"}], "children": [)" + text("Text") +
           (children.empty() ? "" : "," + children) + "]}";
}

// The item's node is named after the item itself, "HeroChef". The shop's other item, "HeroCook",
// has no picture here.
const std::string kPicture = R"({"name": "ItemProgress", "components": [)" + rectAt(260) +
                             R"(, {"type": "ItemProgress"}], "children": [
    {"name": "Rays1", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"name": "Rays2", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"name": "PercTF", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "HeroChef", "components": [{"type": "RectTransform"}, {"type": "WinFSItem"}], "children": [
        {"name": "ItemImage", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"name": "ImageOutline", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"name": "FillImage", "components": [{"type": "RectTransform"}, {"type": "Image", "fillMethod": "Vertical"}]}]}]})";

// Four children in the first phase and six in the second, at different heights; a picture of one
// item, "HeroChef". `extra` adds children to the screen.
std::string screenJson(bool firstPhase, const std::string& extra) {
    // The heights 700, 260, -300 and -520 make "NoThanksBtn" the first of this phase to move and
    // "Title" the last.
    const std::string fs1 = R"({"name": "FSCont1", "components": [{"type": "RectTransform"}], "children": [)" +
                            plain("Title", 700) + "," + plain("DiamondsFS", 260, text("FSDiamondsTF")) + "," +
                            button("MoneyMultiplierBtn", -300) + "," + button("NoThanksBtn", -520) + "]}";
    // No two heights are equal, not even those of the two buttons that share a place (-420 and
    // -421), so the lowest-first order is never left to a tie. "NoThanksBtn" is lowest and the
    // item picture highest.
    const std::string fs2 = R"({"name": "FSCont2", "components": [{"type": "RectTransform"}], "children": [)" +
                            kPicture + "," + plain("DiamondsFS", -215, text("FSDiamondsTF")) + "," +
                            plain("OnCompleteObject", -85) + "," + button("X2Btn", -420) + "," +
                            button("UseBtn", -421, plain("RewardIcon", 0)) + "," + button("NoThanksBtn", -620) +
                            "]}";
    return std::string(R"({"name": "RewardCanvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "WinFS", "components": [{"type": "RectTransform"}, {"type": "WinFS", "useDiamondsFS": )") +
           (firstPhase ? "true" : "false") + "}], \"children\": [" + fs1 + "," + fs2 + extra + "]}]}";
}

// A shop whose prize store holds two locked items.
const std::string kShop = R"({"name": "ShopCanvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Shop", "components": [{"type": "RectTransform"}, {"type": "Shop"}], "children": [
        {"name": "Prizes", "components": [{"type": "RectTransform"}, {"type": "Store", "unsellable": true}], "children": [
            {"name": "S_HeroChef", "components": [{"type": "RectTransform"}, {"type": "Slot", "itemName": "HeroChef"}]},
            {"name": "S_HeroCook", "components": [{"type": "RectTransform"}, {"type": "Slot", "itemName": "HeroCook"}]}]}]}]})";

// The heads-up display's diamond counter, and the coins flying to it.
const std::string kHud = R"({"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UIManager"}], "children": [
    {"name": "DiamondsTF", "components": [{"type": "RectTransform"}, {"type": "Text"}], "children": [
        {"name": "Gem", "components": [)" + rectAt(900) + "]}]}]}";
// The leading comma lets this follow the second phase's container directly in screenJson.
const std::string kCoins = R"(, {"name": "FlyMoneyCont", "components": [{"type": "RectTransform"}], "children": [)" +
                           plain("Coin1", 0) + "," + plain("Coin2", 0) + "," + plain("Coin3", 0) + "]}";

// Describes what bootWith should build; the defaults give a screen without the first phase and
// with a shop. Each with-method changes the object and returns it, so calls can be chained on a
// temporary within the bootWith call.
struct Scene {
    bool firstPhase = false;
    bool shop = true;
    std::string settings; // more settings fields, each with a leading comma
    std::string extra;    // more children of the screen, each with a leading comma
    std::string hud;      // the heads-up display, when wanted

    Scene& withFirstPhase() { return firstPhase = true, *this; }
    Scene& withoutShop() { return shop = false, *this; }
    Scene& withSettings(std::string s) { return settings = std::move(s), *this; }
    // The coins and the display go in together, since the coins need the counter as the place they
    // fly to.
    Scene& withFlyingCoins() { return extra = kCoins, hud = kHud, *this; }
};

struct WinFSTest : GameFixture {
    // Set in the constructor so that it holds before any test boots; bootWith relies on `fakeAds`
    // being there.
    WinFSTest() { useFakeAds = true; }

    // Stored values must be preset before this call, as the tests do, because it starts the game.
    // It ends with the advert service initialised and one frame run, so the screen and the
    // controller can be used at once.
    void bootWith(const Scene& s) {
        // An enemy keeps the level going until the test wins it.
        content.write("templates/Levels.json",
                      R"({"templates": [{"name": "Level1", "components": [{"type": "LevelObject"}], "children": [
                          {"name": "Enemy", "position": [0, 0, 5], "components": [{"type": "Enemy"}]}]}]})");
        content.write("levels/Config.json", tbtest::levelsConfig(1));
        // With 40 points a hit and a minimum equal to the maximum of 20 diamonds, the rewards are
        // fixed: five hits always bank 200 points and 20 diamonds.
        const std::string settings =
            R"("scorePerEnemyHit": 40, "LEVELS_NUM_DIAMONDS": {"min": 20, "max": 20})" + s.settings;
        content.write("scenes/Level.json",
                      tbtest::levelScene(1, settings,
                                         screenJson(s.firstPhase, s.extra) + "," + tbtest::apiManagerObject() +
                                             (s.shop ? "," + kShop : "") + (s.hud.empty() ? "" : "," + s.hud)));
        boot();
        fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
        frames(1);
    }
    // Looked up at each call rather than kept, because relaunch and fresh replace the screen and
    // the controller during a test.
    WinFS& screen() { return *WinFS::current(); }
    GameController& gc() { return *GameController::current(); }
    // A null reference counts as hidden, so a false result does not prove that the object exists.
    static bool shown(const eng::Ref<eng::SceneObject>& o) { return o && o->activeSelf(); }
    static void click(const eng::Ref<eng::SceneObject>& o) { o->getComponent<eng::Button>()->click(); }
    static std::string label(const eng::Ref<eng::SceneObject>& btn) {
        return btn->transform().children().front()->object()->getComponent<eng::Text>()->text;
    }
    std::string percText() { return screen().itemProgress->percTF->text; }
    void advertReady(bool ready) {
        fakeAds->setReady(eng::AdKind::Rewarded, kRew, ready);
        frames(1);
    }
    // Plays a fully watched advert in its order: displayed, rewarded, hidden. The frame afterwards
    // runs whatever the game leaves to its next update. The screen must have asked for the advert
    // first.
    void watchAdvert() {
        fakeAds->events().rewardedDisplayed.emit(kRewInfo);
        fakeAds->events().rewardedReceivedReward.emit({"r", 1}, kRewInfo);
        fakeAds->events().rewardedHidden.emit(kRewInfo);
        frames(1);
    }
    size_t advertsShown() { return fakeAds->countCalls(std::string("showRewardedAd ") + kRew); }
    std::string placement() { return APIManager::instance()->curTrackPlacement; }
    // A won level with `hits` counted hits; true once the screen opened.
    bool win(int hits) {
        // The hits must be set before onWin, which banks them as points. With 0 hits nothing is
        // added, so a preset bank reaches the screen unchanged. The result is false when the
        // screen has not opened within 8 seconds, so callers assert it.
        GameController::StartGame();
        gc().numEnemyHits = hits;
        gc().onWin();
        return runUntil([&] { return screen().isActive; }, 8);
    }
    // The fill of the second phase, from its start delay to its longest run.
    void fill() { seconds(0.2 + 1.5 + 0.1); }
    // An item the shop does not list is reported as locked, so a misspelt name would pass a check
    // for "still locked". The scene must contain a shop.
    bool itemLocked(const std::string& item) {
        for (const ItemData& d : Shop::current()->itemsData)
            if (d.itemName == item) return d.locked;
        return true;
    }
};

} // namespace

TEST_F(WinFSTest, AFirstWinFillsToSixtySixPercentStoresOneHundredNinetyNineAndPaysItsDiamonds) {
    preset("CurFsItem", std::string("HeroChef"));
    bootWith({});
    EXPECT_FALSE(screen().object()->activeSelf()) << "hidden until the win";
    GameController::StartGame();
    gc().numEnemyHits = 5; // 200 points towards 300
    gc().onWin();
    EXPECT_EQ(store().getInt("CurFsCollectedScore"), 200) << "banked at the win";
    EXPECT_EQ(store().getInt("Collected_NumDiamonds"), 20);
    ASSERT_TRUE(runUntil([&] { return screen().isActive; }, 8));

    // 200 of 300 points is 66.67 %, cut to 66.
    EXPECT_EQ(screen().collectedPerc, 66);
    // 66 % of 300 would be 198, so the stored score does not come from the whole percentage. The
    // single-precision fill lands just under 200 and is cut to 199.
    EXPECT_EQ(store().getInt("CurFsScore"), 199);
    // Both banks are emptied as the screen opens, which keeps the same win from being counted
    // again at the next showing.
    EXPECT_EQ(store().getInt("CurFsCollectedScore"), 0);
    EXPECT_EQ(GameSettings::numDiamonds(), 20);
    EXPECT_EQ(store().getInt("Collected_NumDiamonds"), 0);
    EXPECT_EQ(screen().diamondsTF->text, "+20");
    EXPECT_FALSE(shown(screen().fsCont1));

    fill();
    EXPECT_EQ(percText(), "66%");
    EXPECT_FALSE(shown(screen().x2Btn)) << "no advert to double with";
    EXPECT_TRUE(shown(screen().noThanksBtn)) << "offered at once without the doubler";
    click(screen().noThanksBtn);
    // Leaving starts the change of scene and turns all buttons off together, so a second press
    // cannot start another action.
    EXPECT_TRUE(gc().isSceneChanging);
    for (const eng::Ref<eng::Button>& b : screen().allBtns) EXPECT_FALSE(b->interactable);
}

// The stored 270 points are 90 % of 300 and two hits add 80, making 350. The fill stops at 100 %,
// the 50 points left over are dropped, and the target index goes from 0 to 1, raising the target
// from 300 to 600.
TEST_F(WinFSTest, AWinPastOneHundredPercentCompletesTheItemWithoutCarryOverAndMovesTheTarget) {
    preset("CurFsItem", std::string("HeroChef"));
    preset("CurFsScore", 270);
    bootWith({});
    ASSERT_TRUE(win(2)); // 80 points: 26 % more
    ASSERT_EQ(screen().initPerc, 90);
    fill();
    EXPECT_EQ(percText(), "100%");
    EXPECT_TRUE(shown(screen().onCompleteObject));
    EXPECT_TRUE(shown(screen().useBtn));
    EXPECT_FALSE(shown(screen().noThanksBtn)) << "the decline comes later";
    EXPECT_EQ(store().getInt("CurFsScore"), 0) << "the surplus is not carried over";
    EXPECT_EQ(store().getInt("TragetFSScoreIDx"), 1);
    EXPECT_EQ(WinFS::targetScore(), 600);
    // Completing an item does not unlock it; that waits for the use button. Both shop items are
    // thus still locked when the next is chosen, and the finished one has to be left out of the
    // draw explicitly.
    EXPECT_EQ(store().getString("CurFsItem"), "HeroCook") << "the completed item, still locked, is not drawn again";
    seconds(2.4);
    EXPECT_TRUE(shown(screen().noThanksBtn));
}

// There are three targets, 300, 600 and 1200, so the valid indexes are 0 to 2. The stored 7 is
// lowered to 2 by the first read, and changeItem cannot step past 2 either.
TEST_F(WinFSTest, TheTargetIndexIsClampedOnReadAndWrite) {
    preset("TragetFSScoreIDx", 7);
    bootWith({});
    EXPECT_EQ(WinFS::curScoreIndex(), 2);
    EXPECT_EQ(store().getInt("TragetFSScoreIDx"), 2) << "written back";
    EXPECT_EQ(WinFS::targetScore(), 1200);
    WinFS::changeItem();
    EXPECT_EQ(store().getInt("TragetFSScoreIDx"), 2) << "stays on the last target";
}

TEST_F(WinFSTest, TheDiamondsAndScoreOfAWinWhoseScreenNeverShowedComeAtTheNextShowing) {
    preset("CurFsItem", std::string("HeroChef"));
    bootWith({});
    GameController::StartGame();
    gc().numEnemyHits = 5;
    gc().onWin();
    // The game is closed straight after onWin, with the rewards banked but not yet shown. The
    // store survives the relaunch, while the advert service has to be initialised again by hand
    // because bootWith is not run a second time.
    relaunch(); // closed before the screen opened
    fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
    frames(1);
    ASSERT_TRUE(win(0));
    // The two wins bring 20 diamonds each. The score is still the 200 points of the first win,
    // since the second has no hits, and that again gives 66 %.
    EXPECT_EQ(GameSettings::numDiamonds(), 40);
    EXPECT_EQ(screen().diamondsTF->text, "+40");
    EXPECT_EQ(screen().collectedPerc, 66);
}

TEST_F(WinFSTest, WithoutALockedItemOrItsPictureTheDeclineComesAtOnce) {
    struct Case {
        const char* name;
        bool shop;
        const char* item;
        const char* storedAfter;
    };
    // The two cases differ in what stays stored: with no shop there is nothing to unlock and the
    // stored item is cleared, while a locked item that merely has no picture is kept.
    for (const Case& c : {Case{"no locked item", false, "HeroChef", ""},
                          Case{"an item without a picture", true, "NoSuchPicture", "NoSuchPicture"}}) {
        SCOPED_TRACE(c.name);
        fresh();
        preset("CurFsItem", std::string(c.item));
        Scene s;
        s.shop = c.shop;
        bootWith(s);
        ASSERT_TRUE(win(3));
        // Well short of the two seconds or so that the decline otherwise takes to appear, so a
        // button visible now was not delayed.
        seconds(0.35);
        EXPECT_TRUE(shown(screen().noThanksBtn)) << "the player is never stuck";
        EXPECT_FALSE(shown(screen().itemProgress->object()));
        EXPECT_EQ(GameSettings::numDiamonds(), 20);
        EXPECT_EQ(store().getString("CurFsItem"), c.storedAfter);
    }
}

TEST_F(WinFSTest, WithTheFirstPhaseAndNoItemItsContinueLeavesAndDropsTheScore) {
    bootWith(Scene().withFirstPhase().withoutShop());
    ASSERT_TRUE(win(3));
    EXPECT_TRUE(screen().isActiveFS1);
    // With the first phase in use, opening the screen does not pay the diamonds; pressing its
    // continue button does.
    EXPECT_EQ(GameSettings::numDiamonds(), 0) << "paid by the continue";
    EXPECT_TRUE(shown(screen().fs1NoThanksBtn)) << "no advert and no stated button: the continue comes at once";
    EXPECT_FALSE(shown(screen().fs1MultiplierBtn));
    seconds(0.35);
    click(screen().fs1NoThanksBtn);
    EXPECT_EQ(GameSettings::numDiamonds(), 20);
    // Three hits banked 120 points. With no item to fill they are discarded, not kept for later:
    // both the bank and the score are 0.
    EXPECT_EQ(store().getInt("CurFsCollectedScore"), 0);
    EXPECT_EQ(store().getInt("CurFsScore"), 0);
    EXPECT_TRUE(gc().isSceneChanging);
}

TEST_F(WinFSTest, TheDiamondMultiplierGrowsWhenDeclinedAndFallsBackToTwoWhenTaken) {
    struct Case {
        int max, offered;
        bool take;
        int paid, next;
    };
    // Declining raises the next offer by one up to the maximum, so x2 becomes x3 under a maximum
    // of 3 but stays x2 under a maximum of 2. Taking it pays 20 times the offer, 60 for x3, and
    // the next offer is x2 again.
    for (const Case& c : {Case{3, 2, false, 20, 3}, Case{3, 3, false, 20, 3}, Case{3, 2, true, 40, 2},
                          Case{4, 3, true, 60, 2}, Case{2, 2, false, 20, 2}}) {
        SCOPED_TRACE("max " + std::to_string(c.max) + ", offered x" + std::to_string(c.offered) +
                     (c.take ? ", taken" : ", declined"));
        fresh();
        // No item: the continue leaves at once.
        bootWith(Scene().withFirstPhase().withoutShop().withSettings(R"(, "MAX_FS_DIAMONDS_MULTIPLIER": )" +
                                                                      std::to_string(c.max)));
        // Set by hand in each case, so that no case depends on the offer the one before it left
        // behind. It comes before the win because the button's label is built from it.
        WinFS::CURRENT_DIAMONDS_MULTIPLIER() = c.offered;
        // The advert must be ready before the screen opens; without one the multiplier is not
        // offered, as the test above shows.
        advertReady(true);
        ASSERT_TRUE(win(0));
        seconds(0.35);
        EXPECT_EQ(label(screen().fs1MultiplierBtn), "+" + std::to_string(20 * c.offered));
        EXPECT_EQ(screen().fs1DiamondsTF->text, "+20");
        EXPECT_FALSE(shown(screen().fs1NoThanksBtn)) << "the decline waits for delayShowSkipBtns";
        if (c.take) {
            click(screen().fs1MultiplierBtn);
            EXPECT_EQ(placement(), "x2_diamonds");
            watchAdvert();
            // Watching the advert changes the amount on show; the total is checked after the
            // continue is pressed, whether or not the offer was taken.
            EXPECT_EQ(screen().fs1DiamondsTF->text, "+" + std::to_string(c.paid));
        }
        seconds(2);
        ASSERT_TRUE(shown(screen().fs1NoThanksBtn));
        click(screen().fs1NoThanksBtn);
        EXPECT_EQ(GameSettings::numDiamonds(), c.paid);
        EXPECT_EQ(WinFS::CURRENT_DIAMONDS_MULTIPLIER(), c.next);
        EXPECT_TRUE(gc().isSceneChanging);
    }
}

// 150 and 90 points of 300 are 50 % and 30 %, so the first fill stops at 80 %. Doubling the win's
// share to 60 % would reach 110 %, which is capped at 100 % and completes the item.
TEST_F(WinFSTest, TheDoublerTakesFiftyPlusThirtyPercentToOneHundredTenAndTheItemComesWithoutASecondAdvert) {
    preset("CurFsItem", std::string("HeroChef"));
    preset("CurFsScore", 150);
    preset("CurFsCollectedScore", 90); // banked: 30 %
    bootWith(Scene().withSettings(R"(, "MAX_FS_DIAMONDS_MULTIPLIER": 5)"));
    // A starting offer of 3 under a maximum of 5 tells the outcomes apart at the end: declining
    // would leave 4, taking the diamonds would leave 2, and an untouched offer stays 3.
    WinFS::CURRENT_DIAMONDS_MULTIPLIER() = 3;
    advertReady(true);
    ASSERT_TRUE(win(0));
    fill();
    EXPECT_EQ(percText(), "80%");
    ASSERT_TRUE(shown(screen().x2Btn));
    EXPECT_FALSE(shown(screen().noThanksBtn));
    seconds(2);
    EXPECT_TRUE(shown(screen().noThanksBtn));

    click(screen().x2Btn);
    EXPECT_EQ(placement(), "x2_progress");
    watchAdvert();
    EXPECT_FALSE(shown(screen().noThanksBtn)) << "hidden at once";
    EXPECT_EQ(screen().collectedPerc, 60);
    EXPECT_EQ(label(screen().x2Btn), "+60%");
    EXPECT_EQ(screen().diamondsTF->text, "+60%");
    fill();
    EXPECT_EQ(percText(), "100%");
    EXPECT_TRUE(shown(screen().onCompleteObject));
    ASSERT_TRUE(shown(screen().useBtn));
    // The icon on the use button goes away because the doubler's advert has already paid for the
    // item.
    EXPECT_FALSE(shown(SceneObjectHelper::getChildByName(screen().useBtn.get(), "RewardIcon")));
    const float noThanksX = screen().noThanksBtn->transform().position().x;
    // Longer than the decline took to appear after an ordinary completion, so a delayed showing
    // would be noticed here. The button is also moved far sideways, to an x of at least 8000,
    // besides being hidden.
    seconds(2.4);
    EXPECT_FALSE(shown(screen().noThanksBtn)) << "no way to decline what the doubler paid for";
    EXPECT_GE(noThanksX, 8000);

    click(screen().useBtn);
    // The count covers the whole test, so 1 is the doubler's advert and the use button added none.
    EXPECT_EQ(advertsShown(), 1u) << "no second advert";
    EXPECT_FALSE(itemLocked("HeroChef"));
    seconds(2.1);
    EXPECT_TRUE(gc().isSceneChanging);
    EXPECT_EQ(WinFS::CURRENT_DIAMONDS_MULTIPLIER(), 3) << "taking the item leaves the offer alone";
}

TEST_F(WinFSTest, WithoutAnAdvertTheItemIsTakenAtOnceAndTheNextLevelComesTwoSecondsLater) {
    preset("CurFsItem", std::string("HeroChef"));
    // 290 points plus one hit of 40 pass the target of 300, so the item completes. No advert was
    // made ready, which is why the use button works without one.
    preset("CurFsScore", 290);
    bootWith({});
    ASSERT_TRUE(win(1));
    fill();
    ASSERT_TRUE(shown(screen().useBtn));
    click(screen().useBtn);
    EXPECT_EQ(advertsShown(), 0u);
    EXPECT_FALSE(itemLocked("HeroChef"));
    EXPECT_FALSE(shown(screen().noThanksBtn));
    for (const eng::Ref<eng::Button>& b : screen().allBtns) EXPECT_FALSE(b->interactable);
    // The checks at 1.9 s and 2.1 s bracket the two-second wait before the scene changes; the
    // buttons stay off meanwhile, so the item cannot be taken twice.
    seconds(1.9);
    EXPECT_FALSE(gc().isSceneChanging);
    seconds(0.2);
    EXPECT_TRUE(gc().isSceneChanging);
}

TEST_F(WinFSTest, AFailedAdvertBringsItsButtonBackAtFullScale) {
    struct Case {
        const char* button;
        int score; // stored before a win of 40 points
        const char* placement;
    };
    // One hit is 40 points: on top of 290 it completes the item and brings the use button, while
    // from 0 it gives 13 % and brings the doubler.
    for (const Case& c : {Case{"UseBtn", 290, "use_item"}, Case{"X2Btn", 0, "x2_progress"}}) {
        SCOPED_TRACE(c.button);
        fresh();
        preset("CurFsItem", std::string("HeroChef"));
        preset("CurFsScore", c.score);
        bootWith({});
        advertReady(true);
        ASSERT_TRUE(win(1));
        fill();
        // This refers to the screen's own field, so it holds just for the current case; the next
        // fresh() replaces the screen.
        const eng::Ref<eng::SceneObject>& btn = std::string(c.button) == "UseBtn" ? screen().useBtn : screen().x2Btn;
        ASSERT_TRUE(shown(btn));
        // Taken before the click, so the button is compared with its own full size after the
        // failure and not with an assumed one.
        const eng::Vec3 scale = btn->transform().localScale();
        click(btn);
        EXPECT_EQ(placement(), c.placement);
        // Sent in place of the displayed, rewarded and hidden events. Without a reward the item
        // must stay locked, the scene must stay, and the button must return for another try.
        fakeAds->events().rewardedDisplayFailed.emit(kRewInfo, {5, "no"});
        seconds(0.5);
        EXPECT_TRUE(shown(btn));
        EXPECT_NEAR(btn->transform().localScale().x, scale.x, 1e-4f);
        EXPECT_TRUE(itemLocked("HeroChef"));
        EXPECT_FALSE(gc().isSceneChanging);
    }
}

// Follows the change from four to six children along one clock that starts at the click. The waits
// add up to 0.05, 0.5, 0.6, 0.8, 1.05 and 1.1 seconds, each placed just before or after a moment
// when something changes.
TEST_F(WinFSTest, FourAndSixChildrenChangePhasesOnTheirStepsLowestFirst) {
    preset("CurFsItem", std::string("HeroChef"));
    preset("CurFsCollectedScore", 90); // 30 %
    bootWith(Scene().withFirstPhase());
    ASSERT_TRUE(win(0));
    seconds(0.35);
    eng::Transform& low1 = screen().fs1NoThanksBtn->transform();
    eng::Transform& high1 = SceneObjectHelper::getChildByName(screen().fsCont1.get(), "Title")->transform();
    eng::Transform& low2 = screen().noThanksBtn->transform();
    eng::Transform& high2 = screen().itemProgress->transform();
    // The full scales are read before the click, because the click at once shrinks the second
    // phase's children to a thousandth of their size.
    const float full1 = high1.localScale().x, full2 = high2.localScale().x;
    click(screen().fs1NoThanksBtn); // t = 0
    EXPECT_EQ(store().getInt("CurFsScore"), 90) << "counted when the phases change";
    EXPECT_FLOAT_EQ(high2.localScale().x, full2 * 0.001f);

    seconds(0.05);
    EXPECT_NE(low1.localScale().x, full1) << "the lowest child of the first phase moves first";
    EXPECT_FLOAT_EQ(high1.localScale().x, full1);
    seconds(0.45);
    EXPECT_TRUE(shown(screen().fsCont1));
    // Each child starts 0.05 s after the one below it and the last needs 0.35 s more, which makes
    // 0.55 s for four children. Between 0.55 s and 0.75 s neither phase is visible.
    seconds(0.1); // past 0.55 s: 4 × 0.05 + 0.35
    EXPECT_FALSE(shown(screen().fsCont1));
    EXPECT_FALSE(shown(screen().fsCont2));
    seconds(0.2); // past 0.75 s
    ASSERT_TRUE(shown(screen().fsCont2));
    // The 90 points are already stored as the score, yet the picture starts from the fill before
    // this win, which is 0 %, and rises to 30 % later.
    EXPECT_EQ(percText(), "0%") << "the item at its starting fill";
    EXPECT_EQ(label(screen().x2Btn), "+30%");
    EXPECT_EQ(screen().diamondsTF->text, "+30%");
    EXPECT_GT(low2.localScale().x, full2 * 0.001f) << "the lowest child of the second phase grows first";
    EXPECT_FLOAT_EQ(high2.localScale().x, full2 * 0.001f);
    EXPECT_TRUE(screen().isActiveFS1);
    for (const eng::Ref<eng::Button>& b : screen().allBtns) EXPECT_FALSE(b->interactable);
    // The buttons must remain off until the last child has grown. At 1.05 s the change still runs,
    // and at 1.1 s it has passed 1.0675 s and the buttons work.
    seconds(0.25); // 1.05 s, before 0.05 × (4 + 6 + 0.35) + 0.55 = 1.0675 s
    EXPECT_TRUE(screen().isActiveFS1);
    seconds(0.05);
    EXPECT_FALSE(screen().isActiveFS1);
    for (const eng::Ref<eng::Button>& b : screen().allBtns) EXPECT_TRUE(b->interactable);
    fill();
    EXPECT_EQ(percText(), "30%");
    EXPECT_FLOAT_EQ(high2.localScale().x, full2);
}

TEST_F(WinFSTest, DiamondsFlyToTheCounterAndLandAtOnceWhenThePlayerLeavesEarly) {
    for (bool leaveEarly : {false, true}) {
        SCOPED_TRACE(leaveEarly ? "left at once" : "waited");
        fresh();
        // No item: the decline comes at once, while the coins are in the air.
        bootWith(Scene().withoutShop().withFlyingCoins());
        ASSERT_TRUE(win(0));
        // The total stays at 0 while the coins fly, although the screen is already open; without
        // flying coins the same win is paid as it opens.
        EXPECT_EQ(GameSettings::numDiamonds(), 0) << "in the air";
        if (leaveEarly) {
            // Leaving at this point must credit the diamonds that have not landed yet. Both runs
            // end at exactly 20, so they are neither lost nor paid twice.
            seconds(0.35);
            click(screen().noThanksBtn);
        } else {
            seconds(1.5);
        }
        EXPECT_EQ(GameSettings::numDiamonds(), 20);
    }
}

// No item is preset, so the screen's item may be either of the two locked ones. The unlock must
// then take the other, which is why the expected name is worked out from the stored one.
TEST_F(WinFSTest, TheShopsRandomUnlockLeavesTheScreensItemAlone) {
    bootWith({});
    Shop::current()->unlockRandomItem(false);
    // Read after the unlock, because it is the unlock's question about the screen's item that
    // chooses and stores one.
    const std::string filling = store().getString("CurFsItem");
    ASSERT_FALSE(filling.empty()) << "asking chose and stored the screen's item";
    EXPECT_TRUE(itemLocked(filling));
    EXPECT_FALSE(itemLocked(filling == "HeroChef" ? "HeroCook" : "HeroChef"));
}
