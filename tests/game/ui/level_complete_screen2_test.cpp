// The level complete screen with multiplier: the factor list and its rounding, the factor stepping
// with its timer paused while an advert runs, the win's diamonds paid exactly once whichever way the
// player leaves, and its place in the win flow.
#include "../../support/shipped_scene_document.h"
#include "../support/game_fixture.h"
#include "engine/services/fakes.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ui/button_stated.h"
#include "game/ui/fly_money.h"
#include "game/ui/item_progress.h"
#include "game/ui/level_complete_screen.h"
#include "game/ui/level_complete_screen2.h"
#include "game/ui/shop.h"
#include <algorithm>
#include <nlohmann/json.hpp>

using namespace tb;
using tbtest::GameFixture;

namespace {

constexpr const char* kRew = "REWARDED_AD_UNIT_ID";
const eng::AdInfo kRewInfo{kRew, eng::AdKind::Rewarded};

std::string plain(const std::string& name, const std::string& components = "", const std::string& children = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"})" +
           (components.empty() ? "" : ", " + components) + "]" +
           (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}
std::string button(const std::string& name) { return plain(name, R"({"type": "Image"}, {"type": "Button"})"); }

std::string picture(const std::string& item) {
    return plain(item, R"({"type": "WinFSItem"})",
                 plain("ItemImage", R"({"type": "Image"})") + "," + plain("ImageOutline", R"({"type": "Image"})") +
                     "," + plain("FillImage", R"({"type": "Image", "fillMethod": "Vertical"})"));
}

// The screen with pictures of item2 and item3, a stated multiplier and four flying diamonds.
std::string screen(const std::string& multipliers) {
    const std::string base = "RewardCanvas/LevelCompleteScreen2/MoneyMultiplierBtn/";
    const std::string multiplier =
        R"({"name": "MoneyMultiplierBtn", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
            {"type": "ButtonStated", "normalState": ")" +
        base + R"(Normal", "disabledState": ")" + base + R"(Disabled"}], "children": [)" +
        plain("Normal", "", plain("AmountTF", R"({"type": "Text"})")) + "," +
        plain("Disabled", "", plain("AmountTF", R"({"type": "Text"})")) + "]}";
    std::string coins;
    for (int i = 0; i < 4; ++i) coins += (i ? "," : "") + plain("Gem" + std::to_string(i), R"({"type": "Image"})");
    return R"({"name": "RewardCanvas", "components": [{"type": "Canvas"}], "children": [)" +
           plain("LevelCompleteScreen2",
                 R"({"type": "LevelCompleteScreen2", "moneyMultipliers": ")" + multipliers + R"("})",
                 plain("ItemProgress", R"({"type": "ItemProgress"})",
                       plain("Rays1", R"({"type": "Image"})") + "," + plain("Rays2", R"({"type": "Image"})") + "," +
                           plain("PercTF", R"({"type": "Text"})") + "," + picture("item2") + "," +
                           picture("item3")) +
                     "," + button("UseBtn") + "," + button("NextBtn") + "," +
                     plain("DiamondsFS", "", plain("FSDiamondsTF", R"({"type": "Text"})")) + "," +
                     plain("OnCompleteObject") + "," + button("LoseItBtn") + "," + multiplier + "," +
                     plain("FlyMoneyCont", "", coins)) +
           "]}";
}

// The counter the diamonds fly to, and a shop whose item2 unlocks at level 3 and item3 at level 6.
const std::string kHudAndShop =
    R"({"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UIManager"}], "children": [
        {"name": "DiamondsTF", "components": [{"type": "RectTransform", "anchoredPosition": [400, 800]}, {"type": "Text"}],
         "children": [{"name": "Gem", "components": [{"type": "RectTransform"}]}]}]},
    {"name": "ShopCanvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Shop", "components": [{"type": "RectTransform"}, {"type": "Shop"}], "children": [
            {"name": "Heroes", "components": [{"type": "RectTransform"}, {"type": "Store"}], "children": [
                {"name": "S_item1", "components": [{"type": "RectTransform"}, {"type": "Slot", "itemName": "item1"}]},
                {"name": "S_item2", "components": [{"type": "RectTransform"}, {"type": "Slot", "itemName": "item2", "lockLevel": 3}]},
                {"name": "S_item3", "components": [{"type": "RectTransform"}, {"type": "Slot", "itemName": "item3", "lockLevel": 6}]}]}]}]})";

struct Multiplier2Test : GameFixture {
    Multiplier2Test() { useFakeAds = true; }

    // A scene at `level` whose wins bring 30 diamonds.
    void bootWith(int level, const std::string& multipliers, const std::string& screens) {
        preset("Level", level);
        content.write("templates/Levels.json",
                      R"({"templates": [{"name": "Level1", "components": [{"type": "LevelObject"}], "children": [
                          {"name": "Enemy", "position": [0, 0, 5], "components": [{"type": "Enemy"}]}]}]})");
        content.write("levels/Config.json", tbtest::levelsConfig(1));
        content.write("sounds/diamond_fly.json", R"({"sustain": 0.01})");
        content.write("sounds/diamond_land.json", R"({"sustain": 0.01})");
        content.write("scenes/Level.json",
                      tbtest::levelScene(1, R"("LEVELS_NUM_DIAMONDS": {"min": 30, "max": 30})",
                                         screens + "," + kHudAndShop + "," + tbtest::apiManagerObject() + "," +
                                             screen(multipliers)));
        boot();
        fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
        frames(1);
    }
    void bootAt(int level, const std::string& multipliers = "2, 3, 5") { bootWith(level, multipliers, "{\"name\": \"Spare\"}"); }

    LevelCompleteScreen2& lcs() { return *LevelCompleteScreen2::current(); }
    GameController& gc() { return *GameController::current(); }
    bool shown(const eng::Ref<eng::SceneObject>& o) { return o && o->activeSelf(); }
    void click(const eng::Ref<eng::SceneObject>& o) { o->getComponent<eng::Button>()->click(); }
    std::string amountShown() {
        return lcs().moneyMultiplierStatedBtn->normalState->transform().children().front()->object()->getComponent<eng::Text>()->text;
    }
    void advertReady(bool ready) { fakeAds->setReady(eng::AdKind::Rewarded, kRew, ready); }
    void watchAdvert() {
        fakeAds->events().rewardedDisplayed.emit(kRewInfo);
        fakeAds->events().rewardedReceivedReward.emit({"r", 1}, kRewInfo);
        fakeAds->events().rewardedHidden.emit(kRewInfo);
    }
    void failAdvert() { fakeAds->events().rewardedDisplayFailed.emit(kRewInfo, {5, "no"}); }
    // Wins the level and waits for the end of the fill, when the buttons come.
    void winAndFill() {
        GameController::StartGame();
        gc().onWin();
        ASSERT_TRUE(runUntil([&] { return lcs().isActive; }, 8));
        ASSERT_TRUE(runUntil([&] { return shown(lcs().nextBtn) || shown(lcs().useBtn); }, 3));
    }
};

} // namespace

TEST(MoneyMultipliers, FactorsParseTrimmedSkipNonNumbersAndRoundHalvesToEven) {
    EXPECT_EQ(LevelCompleteScreen2::parseMoneyMultipliers(" 1.5 , x ,3 "), (std::vector<float>{1.5f, 3}));
    EXPECT_EQ(LevelCompleteScreen2::parseMoneyMultipliers("2,3,5"), (std::vector<float>{2, 3, 5}));
    EXPECT_EQ(LevelCompleteScreen2::parseMoneyMultipliers("2x, nan, inf, , +4"), (std::vector<float>{4}));
    EXPECT_TRUE(LevelCompleteScreen2::parseMoneyMultipliers("").empty());

    const struct {
        float factor;
        int diamonds, amount;
    } cases[] = {{1.5f, 30, 45}, {1.5f, 25, 38}, {1.5f, 27, 40}, {2.5f, 1, 2}, {2, 0, 0}, {1e12f, 30, INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(LevelCompleteScreen2::multipliedDiamonds(c.factor, c.diamonds), c.amount)
            << c.factor << " x " << c.diamonds;
}

TEST(FlyMoney, EachCoinCarriesAnEqualShareAndTheLastOneTheRest) {
    const struct {
        int amount, coins;
        std::vector<int> shares;
    } cases[] = {{31, 4, {7, 7, 7, 10}}, {3, 4, {0, 0, 0, 3}}, {8, 1, {8}}, {0, 3, {0, 0, 0}}};
    for (const auto& c : cases) {
        std::vector<int> shares;
        for (int i = 0; i < c.coins; ++i) shares.push_back(coinShare(c.amount, c.coins, i));
        EXPECT_EQ(shares, c.shares) << c.amount << " over " << c.coins;
    }
}

TEST_F(Multiplier2Test, TheFactorStepsOverTimeAndKeepsItsPlaceWhileAnAdvertRuns) {
    bootAt(1); // the win takes item2 from 0 % to 33 %
    advertReady(true);
    winAndFill();
    EXPECT_EQ(lcs().initPerc, 0);
    EXPECT_EQ(lcs().currentPerc, 33);
    EXPECT_EQ(GameSettings::numDiamonds(), 0) << "the diamonds wait for the player's choice";
    EXPECT_EQ(store().getInt("LCSCollected_NumDiamonds2"), 30);
    ASSERT_TRUE(shown(lcs().moneyMultiplierBtn));
    EXPECT_TRUE(shown(lcs().nextBtn));
    EXPECT_EQ(amountShown(), "+60");
    seconds(2.2);
    EXPECT_EQ(amountShown(), "+60") << "the first step waits 2.3 s";
    seconds(0.2);
    EXPECT_EQ(amountShown(), "+90");

    // Pressed shortly before the next step: the advert keeps x3 as long as it runs.
    seconds(1.7);
    click(lcs().moneyMultiplierBtn);
    EXPECT_EQ(fakeAds->countCalls("showRewardedAd REWARDED_AD_UNIT_ID"), 1u);
    seconds(5);
    EXPECT_EQ(amountShown(), "+90");
    failAdvert();
    seconds(0.1);
    EXPECT_TRUE(shown(lcs().moneyMultiplierBtn)) << "back for another try";
    EXPECT_EQ(amountShown(), "+90");
    seconds(0.3);
    EXPECT_EQ(amountShown(), "+150") << "resumed where it stopped";
    seconds(3);
    EXPECT_EQ(lcs().curMoneyMultiplierBtnMultIdx, 2) << "stays on the last factor";

    // Without an advert ready the multiplier is disabled.
    advertReady(false);
    frames(1);
    EXPECT_TRUE(lcs().moneyMultiplierStatedBtn->disabled());
    EXPECT_FALSE(lcs().moneyMultiplierBtn->getComponent<eng::Button>()->interactable);
}

TEST_F(Multiplier2Test, TheWinsDiamondsArePaidExactlyOnceWhicheverWayThePlayerLeaves) {
    enum class Way { Next, FailedAdvertThenNext, Advert, AdvertAnsweredTwice };
    const struct {
        Way way;
        int paid;
    } cases[] = {{Way::Next, 30}, {Way::FailedAdvertThenNext, 30}, {Way::Advert, 60}, {Way::AdvertAnsweredTwice, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.way));
        fresh();
        bootAt(1);
        advertReady(true);
        winAndFill();
        if (c.way == Way::Next) {
            click(lcs().nextBtn);
        } else {
            click(lcs().moneyMultiplierBtn);
            if (c.way == Way::FailedAdvertThenNext) {
                failAdvert();
                seconds(0.4);
                click(lcs().nextBtn);
            } else {
                watchAdvert();
                if (c.way == Way::AdvertAnsweredTwice) {
                    LevelCompleteScreen2::OnRewardedAdReward();
                    LevelCompleteScreen2::OnReawardAdFail();
                }
            }
        }
        EXPECT_EQ(store().getInt("LCSCollected_NumDiamonds2"), c.paid) << "banked until the coins land";
        EXPECT_EQ(GameSettings::numDiamonds(), 0) << "paid as they land";
        EXPECT_FALSE(gc().isSceneChanging) << "the diamonds fly first";
        ASSERT_TRUE(runUntil([&] { return gc().isSceneChanging; }, 2));
        EXPECT_EQ(GameSettings::numDiamonds(), c.paid);
        EXPECT_EQ(store().getInt("LCSCollected_NumDiamonds2"), 0);
        EXPECT_FALSE(shown(lcs().moneyMultiplierBtn) && lcs().moneyMultiplierBtn->getComponent<eng::Button>()->interactable);
    }
}

TEST_F(Multiplier2Test, TheDiamondsFlyCoinByCoinEachPaidAndSoundedAsItLands) {
    bootAt(1);
    winAndFill();
    click(lcs().nextBtn);
    // Each landing's payment; the coins' flights differ in length, so they may land in any order.
    std::vector<int> landings;
    int counter = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            if (GameSettings::numDiamonds() != counter) landings.push_back(GameSettings::numDiamonds() - counter);
            counter = GameSettings::numDiamonds();
            return gc().isSceneChanging;
        },
        3));
    std::sort(landings.begin(), landings.end());
    EXPECT_EQ(landings, (std::vector<int>{7, 7, 7, 9})) << "30 over 4 coins";
    EXPECT_EQ(engine->audio.plays("diamond_fly"), 4);
    EXPECT_EQ(engine->audio.plays("diamond_land"), 4);
}

TEST_F(Multiplier2Test, DiamondsBankedByAScreenThatNeverPaidThemArePaidAtTheNextShowing) {
    bootAt(1);
    GameController::StartGame();
    gc().onWin();
    relaunch(); // closed before the screen opened: 30 banked
    fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
    advertReady(true);
    winAndFill(); // level 2: 33 % to 66 %
    EXPECT_EQ(lcs().diamondsTF->text, "+60");
    EXPECT_EQ(amountShown(), "+120");
    EXPECT_EQ(GameSettings::numDiamonds(), 0);

    relaunch(); // closed while the multiplier waited: 60 still banked
    fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
    winAndFill(); // level 3 reaches item2, owned now: no item, the multiplier waits with all 90
    EXPECT_EQ(lcs().diamondsTF->text, "+90");
    EXPECT_EQ(GameSettings::numDiamonds(), 0);
    click(lcs().nextBtn);
    ASSERT_TRUE(runUntil([&] { return gc().isSceneChanging; }, 3));
    EXPECT_EQ(GameSettings::numDiamonds(), 90);
    EXPECT_EQ(store().getInt("LCSCollected_NumDiamonds2"), 0);
}

// An item the player owns is never offered for an advert: the win that reaches item2's level makes
// it owned, and item3, won before its level, is owned too; the screen goes on as with no item.
TEST_F(Multiplier2Test, AnItemThePlayerOwnsIsNotOfferedTheScreenGoesOnWithoutAnItem) {
    struct Case {
        int level;
        const char* unlocked; // "ShopUnlockedSlots"
    };
    for (const Case c : {Case{3, ""}, Case{5, "item3"}}) {
        SCOPED_TRACE(c.level);
        preset("ShopUnlockedSlots", std::string(c.unlocked));
        bootAt(c.level);
        advertReady(true);
        winAndFill();
        EXPECT_EQ(LevelCompleteScreen2::curItem(), "");
        EXPECT_FALSE(lcs().isCompleteItem);
        EXPECT_FALSE(shown(lcs().itemProgress->object()));
        EXPECT_FALSE(shown(lcs().useBtn)) << "no \"use_item\" advert for an owned item";
        EXPECT_FALSE(shown(lcs().loseItBtn));
        EXPECT_TRUE(shown(lcs().moneyMultiplierBtn));
        EXPECT_TRUE(shown(lcs().nextBtn));
        click(lcs().nextBtn);
        seconds(2);
        EXPECT_EQ(GameSettings::numDiamonds(), 30) << "the win's diamonds, paid once";
        EXPECT_EQ(store().getInt("LCSCollected_NumDiamonds2"), 0);
        fresh();
    }
}

TEST_F(Multiplier2Test, WithNoLevelItemAheadTheMultiplierAndNextComeAtOnce) {
    bootAt(7);
    winAndFill();
    EXPECT_EQ(LevelCompleteScreen2::curItem(), "");
    EXPECT_FALSE(shown(lcs().itemProgress->object()));
    EXPECT_TRUE(shown(lcs().moneyMultiplierBtn));
    EXPECT_TRUE(shown(lcs().nextBtn));
}

TEST_F(Multiplier2Test, AWinOpensTheFirstLevelCompleteScreenBeforeThisOne) {
    const std::string first = R"({"name": "FirstCanvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "LevelCompleteScreen", "components": [{"type": "RectTransform"}, {"type": "LevelCompleteScreen"}]}]})";
    bootWith(1, "2", first);
    GameController::StartGame();
    gc().onWin();
    EXPECT_EQ(store().getInt("LCSCollected_NumDiamonds2"), 30) << "both screens bank the diamonds";
    ASSERT_TRUE(runUntil([&] { return LevelCompleteScreen::current()->isActive; }, 8));
    seconds(3);
    EXPECT_FALSE(lcs().isActive);
}

// The test scene of this screen (tools/gen_reward_screens.py) must follow the level scene, which other
// generators change, and carry a picture of every item that unlocks by level: the screen skips an item
// it has no picture of.
TEST(MultiplierScene, IsTheLevelSceneWithThisScreenInPlaceOfTheLevelCompleteScreen) {
    auto scene = [](const char* name) {
        return nlohmann::json::parse(shippedSceneDocument(name).dump());
    };
    nlohmann::json level = scene("Level"), multiplier = scene("LevelMultiplier");
    auto takeRewardCanvas = [](nlohmann::json& s) {
        nlohmann::json& objects = s["objects"];
        auto it = std::find_if(objects.begin(), objects.end(), [](const auto& o) { return o["name"] == "RewardCanvas"; });
        if (it == objects.end()) return std::string();
        const std::string canvas = it->dump();
        objects.erase(it);
        return canvas;
    };
    takeRewardCanvas(level);
    const std::string canvas = takeRewardCanvas(multiplier);
    EXPECT_TRUE(multiplier == level) << "run tools/gen_content.py";
    EXPECT_NE(canvas.find("\"LevelCompleteScreen2\""), std::string::npos);
    EXPECT_EQ(canvas.find("\"LevelCompleteScreen\""), std::string::npos);
}

TEST_F(GameFixture, TheMultiplierSceneHasAPictureOfEveryItemThatUnlocksByLevel) {
    eng::EngineConfig cfg;
    cfg.contentDir = TB_CONTENT_DIR;
    engine = std::make_unique<eng::Engine>(cfg);
    std::vector<std::string> errors;
    ASSERT_TRUE(engine->loadContent(errors)) << (errors.empty() ? "" : errors.front());
    ASSERT_TRUE(engine->scenes.loadSceneNow("LevelMultiplier"));
    frames(1);
    ASSERT_TRUE(Shop::current() && LevelCompleteScreen2::current());
    const ItemProgress* progress = LevelCompleteScreen2::current()->itemProgress.get();
    ASSERT_TRUE(progress);
    std::vector<std::string> pictures;
    // The picture collects its items only when the screen first shows.
    for (const WinFSItem* item : progress->object()->getComponentsInChildren<WinFSItem>(true))
        pictures.push_back(item->object()->name);
    ASSERT_FALSE(Shop::current()->levelLockedItems.empty());
    for (const Shop::LevelsLockedItemsData& locked : Shop::current()->levelLockedItems)
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), locked.itemName), pictures.end()) << locked.itemName;
}
