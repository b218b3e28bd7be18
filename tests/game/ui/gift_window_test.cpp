// The gift window: the free first gift giving a listed item through the shop, the diamond range
// never reaching its upper end, the coins carrying their shares into the counter, the advert path
// and its failure, declining, and the win flow that opens the window and goes on once it closes.
#include "../support/game_fixture.h"
#include "engine/services/fakes.h"
#include "engine/ui/button.h"
#include "game/ui/button_stated.h"
#include "game/ui/gift_window.h"
#include "game/ui/shop.h"
#include <algorithm>
#include <set>
#include <vector>

using namespace tb;
using tbtest::GameFixture;

namespace {

// The same text appears in the call that advertsAsked() counts, so the two must change together.
constexpr const char* kRew = "REWARDED_AD_UNIT_ID";
const eng::AdInfo kRewInfo{kRew, eng::AdKind::Rewarded};

// `components` follows the RectTransform entry and so must begin with a comma when it isn't empty.
// `children` is a comma-separated list without brackets; when it is empty the key is left out
// altogether.
std::string node(const std::string& name, const std::string& components, const std::string& children = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"})" + components + "]" +
           (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}
std::string button(const std::string& name) { return node(name, R"(, {"type": "Image"}, {"type": "Button"})"); }

std::string slot(const std::string& item) {
    return node("S_" + item, R"(, {"type": "Image"}, {"type": "Button"}, {"type": "Slot", "itemName": ")" + item + "\"}");
}

// The diamond counter, a shop of three hero skins (item1 owned) and a window with pictures of item2,
// item3 and item1.
std::string scene(const std::string& windowFields, int coins) {
    // With no coins this stays empty and FlyMoneyCont gets no children, which is the case where
    // the diamonds are paid without any flight.
    std::string coinNodes;
    for (int i = 0; i < coins; ++i)
        coinNodes += (i ? "," : "") + node("Coin" + std::to_string(i + 1), R"(, {"type": "Image"})");
    const std::string shop =
        R"({"name": "ShopCanvas", "components": [{"type": "Canvas"}], "children": [)" +
        node("Shop", R"(, {"type": "Shop", "defaultUnlockedItems": ["item1"]})",
             node("HeroStore", R"(, {"type": "Store"})", slot("item1") + "," + slot("item2") + "," + slot("item3"))) +
        "]}";
    // The two states of the button are given as paths from the root object, so renaming a node on
    // the way must be repeated here.
    const std::string base = "RewardCanvas/GiftWindow/GetGiftBtn/";
    // The reward pictures bear the same names as the shop's items, which lets a test tell by the
    // picture's name which item was given. Their order differs from the shop's, so matching by
    // position would show up as a wrong item.
    const std::string gift = node(
        "Gift", "",
        node("ClosedGift", R"(, {"type": "Image"})") + "," + node("OpenedGift", "") + "," +
            node("GiftRewardDiamonds", "", node("NumTF", R"(, {"type": "Text"})")) + "," +
            node("GiftRewardItems", "", node("item2", "") + "," + node("item3", "") + "," + node("item1", "")));
    const std::string window = node(
        "GiftWindow", R"(, {"type": "GiftWindow")" + (windowFields.empty() ? "" : ", " + windowFields) + "}",
        gift + "," +
            node("GetGiftBtn",
                 R"(, {"type": "Image"}, {"type": "Button"}, {"type": "ButtonStated", "normalState": ")" + base +
                     R"(Normal", "disabledState": ")" + base + R"(Disabled"})",
                 node("Normal", "") + "," + node("Disabled", "")) +
            "," + button("GetGiftBtnFree") + "," + button("NoThanksBtn") + "," + button("PickUpBtn") + "," +
            node("FlyMoneyCont", "", coinNodes));
    // The counter the diamonds fly to.
    const std::string hud = R"({"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UIManager"}], "children": [)" +
                            node("DiamondsTF", R"(, {"type": "Text"})", node("Gem", "")) + "]}";
    // Three root objects joined by commas, with no outer brackets, ready to be passed to
    // levelScene() as extra objects.
    return hud + "," + shop + R"(, {"name": "RewardCanvas", "components": [{"type": "Canvas"}], "children": [)" + window + "]}";
}

// Runs the gift window against the fake advert service. The flag is set in the constructor because
// boot() reads it when it installs the services. A test gives its preset() values first, then
// calls bootWith(), and only then uses window(), gc() or fakeAds, which need a loaded scene.
struct GiftWindowTest : GameFixture {
    GiftWindowTest() { useFakeAds = true; }

    // Writes the files itself instead of calling writeContent(), whose layouts hold no enemy.
    // `windowFields` and `settingsFields` are JSON members without a leading comma; left empty,
    // they leave the components at their own defaults.
    void bootWith(const std::string& windowFields, int coins = 7, const std::string& settingsFields = "") {
        // An enemy keeps the level going until the test wins it.
        content.write("templates/Levels.json",
                      R"({"templates": [{"name": "Level1", "components": [{"type": "LevelObject"}], "children": [
                          {"name": "Enemy", "position": [0, 0, 5], "components": [{"type": "Enemy"}]}]}]})");
        content.write("levels/Config.json", tbtest::levelsConfig(1));
        content.write("scenes/Level.json",
                      tbtest::levelScene(1, settingsFields, scene(windowFields, coins) + "," + tbtest::apiManagerObject()));
        boot();
        // Possible only after boot(), which creates the fake. The frame that follows lets the
        // scene run once before the test acts.
        fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
        frames(1);
    }
    // Runs a frame after the change, so that code working per frame has seen the new state when
    // the test goes on.
    void advertReady(bool ready) {
        fakeAds->setReady(eng::AdKind::Rewarded, kRew, ready);
        frames(1);
    }
    GiftWindow& window() { return *GiftWindow::current(); }
    GameController& gc() { return *GameController::current(); }
    // An unset reference counts as not shown, and so does an object whose parent is inactive.
    static bool shown(const eng::Ref<eng::SceneObject>& o) { return o && o->activeInHierarchy(); }
    static void press(const eng::Ref<eng::SceneObject>& o) { o->getComponent<eng::Button>()->click(); }
    // Counts the calls since the last boot, as each boot installs a new fake.
    size_t advertsAsked() { return fakeAds->countCalls("showRewardedAd REWARDED_AD_UNIT_ID"); }
    // Opens the window at a due win (level 4 won after four wins since the last gift).
    void winToTheGift() {
        // Relies on the test having preset level 4 and three earlier wins; this win is the fourth.
        // The three-second limit leaves room for the two-second delay before the window opens.
        GameController::StartGame();
        gc().onWin();
        ASSERT_TRUE(runUntil([&] { return window().isActive; }, 3));
    }
    // A plain substring search in the saved list. It is enough for item1 to item3, but an item10
    // would also count as item1.
    bool unlocked(const std::string& item) {
        return store().getString("ShopUnlockedSlots").find(item) != std::string::npos;
    }
};

} // namespace

TEST_F(GiftWindowTest, AFirstWinOpensTheWindowAtTheDueLevelAndClosingGoesOnWithTheWin) {
    preset("Level", 4);
    // Three wins are saved and the one below makes four, the number at which a gift is due.
    preset("ElapsedSublevelLastGiftWindow", 3);
    bootWith("");
    GameController::StartGame();
    gc().onWin();
    // The count starts again at the win itself, about two seconds before the window is seen.
    EXPECT_EQ(GameSettings::elapsedSublevelLastGiftWindow(), 0);
    // 1.9 seconds are 114 frames and the next 0.2 are 12 more, so the opening is pinned between
    // frames 114 and 126.
    seconds(1.9);
    EXPECT_FALSE(window().isActive) << "two seconds after the win";
    seconds(0.2);
    ASSERT_TRUE(window().isActive);
    EXPECT_FALSE(WinScreen::IsActive()) << "the window comes instead of the reward screen";

    // Declined: no advert asked for, and the win goes on to its screen.
    EXPECT_FALSE(shown(window().noThanksBtn));
    seconds(3.1);
    ASSERT_TRUE(shown(window().noThanksBtn));
    press(window().noThanksBtn);
    EXPECT_FALSE(window().object()->activeSelf());
    EXPECT_TRUE(window().isActive) << "it cannot open again in this scene";
    EXPECT_EQ(advertsAsked(), 0u);
    EXPECT_TRUE(runUntil([] { return WinScreen::IsActive(); }, 2));
}

TEST_F(GiftWindowTest, NotDueBeforeTheMinimumLevelOrTheCountOfWinsOrWhenSwitchedOff) {
    struct Case {
        // Each case fails one condition: level 3 is below the minimum of 4; two saved wins and
        // this one make only three; a minimum of -1 switches the window off however high the level
        // and the count are.
        int level, elapsed, minLevel;
    } cases[] = {{3, 3, 4}, {4, 2, 4}, {40, 30, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.elapsed) + " " + std::to_string(c.minLevel));
        // Must come before the presets, as it drops those of the previous case together with its
        // engine.
        fresh();
        preset("Level", c.level);
        preset("ElapsedSublevelLastGiftWindow", c.elapsed);
        bootWith("", 7, R"("MIN_GIFT_WINDOW_LEVEL": )" + std::to_string(c.minLevel));
        GameController::StartGame();
        gc().onWin();
        // Waiting for the win screen also carries the run past the moment at which the window
        // would have opened.
        EXPECT_TRUE(runUntil([] { return WinScreen::IsActive(); }, 5));
        EXPECT_FALSE(window().isActive);
    }
}

TEST_F(GiftWindowTest, TheFreeFirstGiftGivesAListedLockedItemThroughTheShop) {
    preset("Level", 4);
    preset("ElapsedSublevelLastGiftWindow", 3);
    // item1 is owned already; only item3 of the list can be given.
    bootWith(R"("freeGiftsItems": " item1 , item3,nosuch")");
    advertReady(true);
    winToTheGift();
    EXPECT_TRUE(window().isFreeGift);
    EXPECT_EQ(store().getInt("UsedFreeGift"), 1) << "saved as offered at once";
    EXPECT_TRUE(shown(window().giftOpenFreeBtn));
    EXPECT_FALSE(shown(window().giftOpenBtn));
    // Longer than the roughly three seconds after which a paid gift shows its decline button.
    seconds(3.5);
    EXPECT_FALSE(shown(window().noThanksBtn)) << "a free gift is not declined";

    press(window().giftOpenFreeBtn);
    EXPECT_EQ(advertsAsked(), 0u) << "free even with an advert ready";
    EXPECT_TRUE(window().giftOpened);
    // The pick-up button has to appear between 1.5 and 2 seconds after the press, that is between
    // frames 90 and 120.
    seconds(1.5);
    EXPECT_FALSE(shown(window().pickUpBtn)) << "the box shakes first";
    seconds(0.5);
    ASSERT_TRUE(shown(window().pickUpBtn));
    EXPECT_TRUE(shown(window().giftRewardItemsCont));
    ASSERT_TRUE(window().giftItem);
    EXPECT_EQ(window().giftItem->name, "item3");
    EXPECT_TRUE(window().giftItem->activeSelf());
    EXPECT_FALSE(shown(window().giftRewardDiamondsCont));

    const int diamonds = GameSettings::numDiamonds();
    seconds(0.4); // the pick-up button has appeared and listens
    press(window().pickUpBtn);
    EXPECT_TRUE(unlocked("item3"));
    EXPECT_NE(std::find(Shop::current()->selectedItems.begin(), Shop::current()->selectedItems.end(), "item3"),
              Shop::current()->selectedItems.end())
        << "put in use";
    EXPECT_EQ(GameSettings::numDiamonds(), diamonds);
    // 15 frames, then 6 more: closing must begin after the first wait and before the end of the
    // second.
    seconds(0.25);
    EXPECT_TRUE(window().object()->activeSelf());
    seconds(0.1);
    EXPECT_TRUE(window().isClosing);
    EXPECT_TRUE(runUntil([] { return WinScreen::IsActive(); }, 2)) << "the win goes on";

    // The next gift is a paid one.
    relaunch();
    frames(1);
    // The scene file still holds the free list, but the used free gift and the unlocked item3 were
    // both carried over by relaunch(), so nothing free is left. Activate() is called directly,
    // with no win needed.
    GiftWindow::Activate({});
    EXPECT_FALSE(window().isFreeGift);
    EXPECT_TRUE(shown(window().giftOpenBtn));
}

TEST_F(GiftWindowTest, AFreeListNamingNoLockedItemMakesThePaidGiftAndStillCountsAsOffered) {
    bootWith(R"("freeGiftsItems": "item1")");
    GiftWindow::Activate({});
    EXPECT_FALSE(window().isFreeGift);
    EXPECT_TRUE(shown(window().giftOpenBtn));
    EXPECT_FALSE(shown(window().giftOpenFreeBtn));
    EXPECT_EQ(store().getInt("UsedFreeGift"), 1);
}

TEST_F(GiftWindowTest, TheDiamondsAreDrawnFromTheRangeWithoutItsUpperEnd) {
    bootWith("");
    std::set<int> seen;
    // With three possible values drawn about equally often, 400 draws practically cannot miss one,
    // so the exact set can be compared; a single 53 would fail it.
    for (int i = 0; i < 400; ++i)
        seen.insert(GiftWindowIntMinMax{50, 53}.getRandValue());
    EXPECT_EQ(seen, (std::set<int>{50, 51, 52}));
}

TEST_F(GiftWindowTest, SevenCoinsCarryOneHundredDiamondsInSharesIntoTheCounter) {
    preset("UsedFreeGift", 1);
    // A probability of 0 forces diamonds, and since the upper end is left out, 100 to 101 can only
    // give 100.
    bootWith(R"("itemGiftProbability": 0, "giftMoneyRange": {"min": 100, "max": 101})");
    advertReady(false);
    GiftWindow::Activate({});
    EXPECT_EQ(window().curGiftNumMoney, 100);
    seconds(0.5);
    EXPECT_TRUE(window().allRewardedButtons.front()->disabled()) << "no advert ready";
    // Without an advert the box itself opens the paid gift.
    press(window().closedGift);
    EXPECT_EQ(advertsAsked(), 0u);
    // 1.96 seconds round to 118 frames, enough for the box to open and for the pick-up button to
    // listen.
    seconds(1.56 + 0.4);
    ASSERT_TRUE(shown(window().giftRewardDiamondsCont));
    EXPECT_FALSE(shown(window().giftRewardItemsCont));
    press(window().pickUpBtn);

    std::vector<int> steps;
    int last = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            // runUntil() calls this before each frame, so a step is what one frame added. Two
            // coins landing in the same frame would merge into one step and fail the comparison.
            if (GameSettings::numDiamonds() != last) steps.push_back(GameSettings::numDiamonds() - last);
            last = GameSettings::numDiamonds();
            return last == 100;
        },
        2));
    // Each coin adds its share as it lands: six of 14, the last one 16 (in whatever order they land).
    std::sort(steps.begin(), steps.end());
    // 100 / 7 is 14 in whole numbers; six coins carry 84 and the last takes the remaining 16, so
    // nothing is lost to rounding.
    EXPECT_EQ(steps, (std::vector<int>{14, 14, 14, 14, 14, 14, 16}));
    EXPECT_FALSE(window().isClosing);
    EXPECT_TRUE(runUntil([&] { return window().isClosing; }, 0.4));
    // Checked again once closing has begun, so that a second payment at the end would be noticed.
    EXPECT_EQ(GameSettings::numDiamonds(), 100);
}

TEST_F(GiftWindowTest, WithoutCoinsTheDiamondsArePaidAtOnce) {
    preset("UsedFreeGift", 1);
    bootWith(R"("itemGiftProbability": 0, "giftMoneyRange": {"min": 60, "max": 61})", 0);
    GiftWindow::Activate({});
    press(window().closedGift);
    seconds(1.56 + 0.4);
    press(window().pickUpBtn);
    // No frame runs between the press and this check, so the payment must be made in the click
    // itself.
    EXPECT_EQ(GameSettings::numDiamonds(), 60);
    EXPECT_TRUE(runUntil([&] { return window().isClosing; }, 0.4));
}

TEST_F(GiftWindowTest, AFailedAdvertGivesTheOpenButtonsBackAndAWatchedOneOpensTheGift) {
    preset("UsedFreeGift", 1);
    bootWith(R"("itemGiftProbability": 100)");
    advertReady(true);
    GiftWindow::Activate({});
    seconds(0.5);
    ASSERT_FALSE(window().allRewardedButtons.front()->disabled());
    press(window().giftOpenBtn);
    EXPECT_EQ(advertsAsked(), 1u);
    // Both ways to open the gift are locked while the advert is pending, so a second click cannot
    // ask for another.
    EXPECT_FALSE(window().giftOpenBtn->getComponent<eng::Button>()->interactable);
    EXPECT_FALSE(window().closedGift->getComponent<eng::Button>()->interactable);
    // The checks below follow without a frame, so the failure handler must restore both buttons
    // directly.
    fakeAds->events().rewardedDisplayFailed.emit(kRewInfo, {5, "no"});
    EXPECT_FALSE(window().giftOpened);
    EXPECT_TRUE(shown(window().giftOpenBtn));
    EXPECT_TRUE(window().giftOpenBtn->getComponent<eng::Button>()->interactable);
    EXPECT_TRUE(window().closedGift->getComponent<eng::Button>()->interactable);

    // The button waits, disabled, for the next advert.
    frames(1);
    EXPECT_TRUE(window().allRewardedButtons.front()->disabled());
    advertReady(true);
    press(window().giftOpenBtn);
    EXPECT_EQ(advertsAsked(), 2u);
    // The events of a watched advert in order: displayed, rewarded, hidden. The gift is checked
    // one frame after the last of them.
    fakeAds->events().rewardedDisplayed.emit(kRewInfo);
    fakeAds->events().rewardedReceivedReward.emit({"gift", 1}, kRewInfo);
    fakeAds->events().rewardedHidden.emit(kRewInfo);
    frames(1);
    EXPECT_TRUE(window().giftOpened);
    seconds(1.56 + 0.4);
    ASSERT_TRUE(window().giftItem) << "an item at 100 %";
    // item1 has a picture in the window but is unlocked by default, which leaves item2 or item3.
    EXPECT_NE(window().giftItem->name, "item1") << "owned items are never given";
    press(window().pickUpBtn);
    EXPECT_TRUE(unlocked(window().giftItem->name));
}
