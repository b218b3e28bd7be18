// The shop: what a fresh install owns and uses, store groups, both price ladders, advert-locked and
// level-locked slots, the random unlock reveal, named unlocks and their reports, the progress
// towards level-locked items, the page and sub-page the screen reopens on, and its buttons.
#include "../support/game_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/characters/character.h"
#include "game/core/scene_object_helper.h"
#include "game/ui/button_stated.h"
#include "game/ui/money_ui.h"
#include "game/ui/shop.h"
#include "game/ui/slot.h"
#include "game/ui/store.h"
#include "game/ui/store_select_btn.h"
#include <map>

using namespace tb;
using tbtest::GameFixture;

namespace {

// The advert helpers use this one id for both readiness and the events they emit, so a reward
// always belongs to the unit that was made ready.
constexpr const char* kRew = "REWARDED_AD_UNIT_ID";
const eng::AdInfo kRewInfo{kRew, eng::AdKind::Rewarded};

// A slot with its four looks, an advert counter and a level badge; `fields` go into its Slot.
std::string slot(const std::string& item, const std::string& fields = "") {
    // Each look is only a name with a RectTransform and an Image; the tests care whether it is
    // active, not what it draws.
    auto look = [](const char* name) {
        return std::string(R"({"name": ")") + name +
               R"(", "components": [{"type": "RectTransform"}, {"type": "Image"}]})";
    };
    // The object is named "S_" plus the item while `itemName` holds the bare item, so `record`
    // must search by `itemName` and not by object name. `fields` is raw JSON; its comma is added
    // only when there is something to follow, because a trailing comma would spoil the object.
    return R"({"name": "S_)" + item +
           R"(", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
        {"type": "Slot", "itemName": ")" +
           item + "\"" + (fields.empty() ? "" : ", " + fields) + R"(}], "children": [)" + look("Select") +
           "," + look("Unlocked") + "," + look("ItemImage") + "," + look("Locked") + R"(,
        {"name": "UnlockByRewardsBtn", "components": [{"type": "RectTransform"}], "children": [
            {"name": "InfoTF", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
        {"name": "LockByLevel", "components": [{"type": "RectTransform"}], "children": [
            {"name": "LevelTF", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})";
}

// The comma goes before each part except the first, so {"a", "b"} gives "a,b". An empty list gives
// an empty string, which still leaves a valid empty "children" array around it.
std::string join(const std::vector<std::string>& parts) {
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i)
        s += (i ? "," : "") + parts[i];
    return s;
}

// A store of `slots`, or of sub-pages each holding the slots of one entry of `subStores`.
std::string page(const std::string& name, const std::vector<std::string>& slots,
                 const std::string& fields = "",
                 const std::vector<std::vector<std::string>>& subStores = {}) {
    // Plain slots come first and sub-pages after them. Sub-page names count from 1 but
    // `curActiveSubStore` and `subStores` count from 0, so "SubStore3" is `subStores[2]`.
    std::vector<std::string> children = slots;
    for (size_t i = 0; i < subStores.size(); ++i)
        children.push_back(R"({"name": "SubStore)" + std::to_string(i + 1) +
                           R"(", "components": [{"type": "RectTransform"}], "children": [)" +
                           join(subStores[i]) + "]}");
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"}, {"type": "Store")" +
           (fields.empty() ? "" : ", " + fields) + R"(}], "children": [)" + join(children) + "]}";
}

// `children` is ready-made JSON, without the surrounding brackets. The key is left out altogether
// when it is empty.
std::string button(const std::string& name, const std::string& children = "") {
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}])" +
           (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

std::string text(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"}, {"type": "Text"}]})";
}

// ButtonStated finds its two looks by full path from the canvas, so `base` must match the nesting
// that `shopCanvas` builds; moving or renaming a level there means changing it here too. Each look
// has its own MoneyTF, which is why a price is later read as two equal texts.
std::string statedButton(const std::string& name) {
    const std::string base = "ShopCanvas/Shop/MainCont/UI/" + name + "/";
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"}, {"type": "Button"},
        {"type": "ButtonStated", "normalState": ")" +
           base + R"(Normal", "disabledState": ")" + base + R"(Disabled"}], "children": [
        {"name": "Normal", "components": [{"type": "RectTransform"}], "children": [)" +
           text("MoneyTF") + R"(]},
        {"name": "Disabled", "components": [{"type": "RectTransform"}], "children": [)" +
           text("MoneyTF") + "]}]}";
}

// The buttons of the first layout, the advert button, the arrows and the close control.
const std::string kFirstLayout =
    button("UnlockByRewardedAd") + "," +
    button("UnlockByMoneyBtn",
           text("PriceTF") + R"(, {"name": "Inactive", "components": [{"type": "RectTransform"}]})") +
    "," + button("WatchAdsToUnlockBtn") + "," + button("SubstorePrevBtn") + "," + button("SubstoreNextBtn") +
    "," + button("CloseBtn");
// The second layout adds its three stated buttons.
const std::string kSecondLayout = kFirstLayout + "," + statedButton("RewardMoneyBtn") + "," +
                                  statedButton("RewardUnlockRandomBtn") + "," +
                                  statedButton("MoneyUnlockRandomBtn");

// Page tabs for the stores named.
std::string tabs(const std::vector<std::string>& storeNames) {
    // The path ends in the store's name, so each entry has to equal the name given to `page`. With
    // no names the result is empty and the Tabs object simply gets no children.
    std::vector<std::string> out;
    for (const std::string& s : storeNames)
        out.push_back(R"({"name": "Tab)" + s + R"(", "components": [{"type": "RectTransform"},
            {"type": "StoreSelectBtn", "store": "ShopCanvas/Shop/Pages/)" +
                      s + R"("}], "children": [{"name": "Normal"}, {"name": "Selected"}]})");
    return join(out);
}

// Fixed object names tie this tree to the rest: `tabs` points into ShopCanvas/Shop/Pages and
// `statedButton` into ShopCanvas/Shop/MainCont/UI. The order of `stores` matters as well, since
// the remembered page is saved by its position. The effect neither plays on awake nor loops, so it
// stays quiet until something starts it.
std::string shopCanvas(const std::string& stores, const std::string& shopFields, const std::string& ui,
                       const std::string& tabList) {
    return R"({"name": "ShopCanvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Shop", "components": [{"type": "RectTransform"}, {"type": "Shop")" +
           (shopFields.empty() ? "" : ", " + shopFields) + R"(}], "children": [
            {"name": "MainCont", "components": [{"type": "RectTransform"}], "children": [
                {"name": "UI", "components": [{"type": "RectTransform"}], "children": [)" +
           ui + R"(]},
                {"name": "Money", "components": [{"type": "RectTransform"}, {"type": "MoneyUI"}],
                 "children": [)" +
           text("CoinsTF") + R"(]}]},
            {"name": "Tabs", "components": [{"type": "RectTransform"}], "children": [)" +
           tabList + R"(]},
            {"name": "Pages", "components": [{"type": "RectTransform"}], "children": [)" +
           stores + R"(]},
            {"name": "UnlockEffect", "components": [{"type": "RectTransform"},
                {"type": "ParticleSystem", "playOnAwake": false, "looping": false}]}]}]})";
}

// A text parameter of an analytics event; "<none>" when it has no such text.
std::string param(const eng::EventRecord& e, const std::string& name) {
    for (const auto& [k, v] : e.params.entries())
        if (k == name) {
            const std::string* s = std::get_if<std::string>(&v);
            return s ? *s : "<none>";
        }
    return "<none>";
}

// A player fighter and an opponent that stand still: the level neither ends nor starts by itself.
struct ShopHero : Character {
    // The base class sets itself up first; marking the fighter as the player comes on top of that.
    void awake() override {
        Character::awake();
        setIsPlayer();
    }
};
// The level template in `bootShop` names this type in its JSON, so it has to be registered under
// the same name.
ENG_COMPONENT(ShopHero, 0);

// The heads-up display's parts that decide whether a tap starts the level.
const char* kHud =
    R"({"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UIManager"}], "children": [
    {"name": "IngameRestartBtn", "components": [{"type": "RectTransform"}, {"type": "Button"}]},
    {"name": "AfterRestartMenu", "components": [{"type": "RectTransform"}]}]})";

struct ShopTest : GameFixture {
    // Set in the constructor because `bootShop` uses `fakeAds` straight after booting; the choice
    // has to be made before then.
    ShopTest() { useFakeAds = true; }

    // A level scene with the ads manager and a shop of `stores` (JSON objects, comma-separated).
    void bootShop(const std::string& stores, const std::string& shopFields = "",
                  const std::string& ui = kFirstLayout, const std::vector<std::string>& tabStores = {}) {
        // All content is written before `boot`, which loads it. `tabStores` may stay empty for
        // tests that do not change pages by tab.
        writeContent(12, 1, "",
                     tbtest::apiManagerObject() + "," + kHud + "," +
                         shopCanvas(stores, shopFields, ui, tabs(tabStores)));
        content.write("templates/Levels.json",
                      tbtest::layoutTemplates(12, R"("components": [{"type": "LevelObject"}], "children": [
                          {"name": "Hero", "components": [{"type": "ShopHero"}]},
                          {"name": "Enemy", "components": [{"type": "Enemy"}]}])"));
        // The fake advert service does not finish its start-up alone: the test completes it, with
        // no consent dialog needed, and one frame lets the game react before the test looks at
        // anything.
        boot();
        fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
        frames(1);
    }
    void relaunchShop() {
        // Adverts have to be initialised again in the new run. References to slots and stores
        // taken before this call belong to the old scene, so the tests look them up again
        // afterwards.
        relaunch();
        fakeAds->completeInitialize(eng::ConsentDialogState::DoesNotApply);
        frames(1);
    }

    // There must be a shop already: call `bootShop` first, as the pointer is followed without a
    // check.
    Shop& shop() { return *Shop::current(); }
    // Returns the shop's own record, not a copy, so later reads through it see changes. An unknown
    // name throws, which makes a misspelt item fail at the lookup instead of in a puzzling
    // expectation.
    ItemData& record(const std::string& item) {
        for (ItemData& d : shop().itemsData)
            if (d.itemName == item) return d;
        throw std::runtime_error("no item " + item);
    }
    Slot& slotOf(const std::string& item) { return *record(item).slot; }
    Store& storeNamed(const std::string& name) {
        for (const eng::Ref<Store>& s : shop().stores)
            if (s->object()->name == name) return *s;
        throw std::runtime_error("no store " + name);
    }
    // Searches by bare name below the shop, so it suits names that occur once, such as "PriceTF"
    // or "Inactive". Names that repeat, such as "MoneyTF" or "Select", need to be reached through
    // their own button or slot.
    eng::SceneObject* ui(const std::string& name) {
        return SceneObjectHelper::findInChildren(shop().object(), name);
    }
    // Goes straight to the Button component, without a pointer or a hit test, so a button can be
    // clicked here even while the screen would not let a finger reach it.
    void click(const std::string& name) { ui(name)->getComponent<eng::Button>()->click(); }
    bool shown(const std::string& name) { return ui(name)->activeSelf(); }
    std::vector<std::string> saved(const char* key) {
        std::vector<std::string> out;
        // The extra ";" closes the last part: "a;b" is read as "a;b;" and gives "a" and "b". An
        // empty value therefore gives one empty part and not an empty list, which is what the test
        // for nothing saved compares with.
        std::string s = store().getString(key), part;
        for (char c : s + ";")
            if (c == ';') {
                out.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        return out;
    }
    // The frame after the change gives the shop's buttons a chance to follow the new readiness
    // before the next click.
    void advertReady(bool ready = true) {
        fakeAds->setReady(eng::AdKind::Rewarded, kRew, ready);
        frames(1);
    }
    // The advert shown pays its reward and closes.
    void watchAdvert() {
        // The three events come in the order of a fully watched advert. They do not say which
        // button asked for it, so the click that requests the advert has to come first; the reward
        // goes to that request.
        fakeAds->events().rewardedDisplayed.emit(kRewInfo);
        fakeAds->events().rewardedReceivedReward.emit({"r", 1}, kRewInfo);
        fakeAds->events().rewardedHidden.emit(kRewInfo);
        frames(1);
    }
    // Keeps the order of the records, so comparing the whole list also checks that nothing was
    // reported twice.
    std::vector<std::string> designEvents() {
        std::vector<std::string> out;
        for (const eng::ProgressionRecord& r : progression().records)
            if (r.type == "design") out.push_back(r.name);
        return out;
    }
    // Returns copies gathered since the start of the run; a later unlock is found at `back()`.
    std::vector<eng::EventRecord> unlockEvents() {
        std::vector<eng::EventRecord> out;
        for (const eng::EventRecord& e : events().reported)
            if (e.name == "skin_unlock") out.push_back(e);
        return out;
    }
};

// Three stores: heroes and prizes share one item in use (group 0), enemies stand alone.
const std::string kGroups =
    page("Heroes", {slot("item1"), slot("item2")}, R"("storeGroup": 0)") + "," +
    page("Enemies", {slot("enemy1"), slot("enemy2")}) + "," +
    page("Prizes", {slot("item3"), slot("hat1")}, R"("storeGroup": 0, "unsellable": true)");
// The list also names items that some tests' stores do not hold. In a shop with only heroes, item1
// is the one default that matters.
const char* kDefaults = R"("defaultUnlockedItems": ["item1", "enemy1", "hat1"])";

TEST_F(ShopTest, AFreshInstallOwnsAndUsesTheDefaultsAndSavesTheSelectionOnlyAtTheFirstSave) {
    bootShop(kGroups, kDefaults);
    // item1 and hat1 are both in use although their stores share group 0: the defaults are all put
    // in use, and the rule of one item per group takes effect only with a later choice.
    for (const char* item : {"item1", "enemy1", "hat1"}) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(record(item).locked);
        EXPECT_TRUE(slotOf(item).selected);
    }
    EXPECT_TRUE(record("item2").locked);
    EXPECT_EQ(shop().selectedItems, (std::vector<std::string>{"item1", "enemy1", "hat1"}));
    EXPECT_FALSE(Shop::IsActive()) << "start-up closes the screen";
    EXPECT_FALSE(store().hasKey("ShopSelectedSlots"));

    // The chosen item is taken out of the list and added at its end, so item1, enemy1, hat1
    // becomes item1, hat1, enemy1. The other two stay because enemy1's store is in no shared
    // group. The list of owned items keeps its order.
    shop().setItemInUse("enemy1");
    EXPECT_EQ(saved("ShopSelectedSlots"), (std::vector<std::string>{"item1", "hat1", "enemy1"}));
    EXPECT_EQ(saved("ShopUnlockedSlots"), (std::vector<std::string>{"item1", "enemy1", "hat1"}));
}

TEST_F(ShopTest, StoresOfOneGroupShareTheirItemInUseAndAStoreAloneKeepsItsOwn) {
    bootShop(kGroups, kDefaults);
    // The second argument puts the item in use. Both item1 and hat1 leave the selection, as they
    // belong to group 0, and item3 is added after the remaining enemy1.
    shop().unlockItem("item3", true, "", false);
    EXPECT_TRUE(slotOf("item3").selected);
    EXPECT_FALSE(slotOf("item1").selected) << "the hero page and the prizes share group 0";
    EXPECT_FALSE(slotOf("hat1").selected);
    EXPECT_TRUE(slotOf("enemy1").selected) << "a store of group -1 keeps its item";
    EXPECT_EQ(shop().selectedItems, (std::vector<std::string>{"enemy1", "item3"}));
}

TEST_F(ShopTest, ImmediateRandomUnlocksClimbThePriceLadderAcrossARelaunch) {
    // Six slots with item1 owned leave five to unlock, enough for the two purchases and the
    // further unlock after the relaunch.
    bootShop(page("Heroes",
                  {slot("item1"), slot("item2"), slot("item3"), slot("item4"), slot("item5"), slot("item6")}),
             kDefaults);
    // Covers both purchases with some to spare: 150 + 300 = 450 of 1000.
    GameSettings::setNumDiamonds(1000);
    Shop::Open(true);
    frames(1);
    for (int price : {150, 300}) {
        SCOPED_TRACE(price);
        // The label is read before the click and a frame is run after it, so each turn checks the
        // price that the last purchase has led to.
        EXPECT_EQ(ui("PriceTF")->getComponent<eng::Text>()->text, std::to_string(price));
        const int before = GameSettings::numDiamonds();
        click("UnlockByMoneyBtn");
        EXPECT_EQ(GameSettings::numDiamonds(), before - price);
        frames(1);
    }
    // The saved value counts the steps taken on the ladder 150, 300, 500, so 2 points at 500. Of
    // the five locked items, 5 - 2 = 3 remain.
    EXPECT_EQ(store().getInt("CurRandUnlockIDxItem"), 2);
    EXPECT_EQ(shop().getAllLockedItems(false).size(), 3u);

    relaunchShop();
    EXPECT_EQ(shop().getAllLockedItems(false).size(), 3u) << "random unlocks are saved";
    EXPECT_EQ(Shop::unlockRandomPrice(), 500);
    // Passing false skips the reveal and unlocks at once. This third unlock would move past the
    // end of the ladder, so the price has to hold at its last step.
    shop().unlockRandomItem(false);
    EXPECT_EQ(Shop::unlockRandomPrice(), 500) << "the last price stays";
}

TEST_F(ShopTest, TheSecondLayoutsStorePriceGrowsPerPurchaseAndSurvivesARelaunch) {
    // These fields turn on the two money buttons of the second layout; the 70 set here must show
    // up on the reward button below.
    bootShop(page("Heroes", {slot("item1"), slot("item2"), slot("item3"), slot("item4"), slot("item5")},
                  R"("hasUnlockRandomMoney": true, "hasMoneyByReward": true, "numMoneyPerReward": 70)"),
             kDefaults, kSecondLayout);
    GameSettings::setNumDiamonds(2000);
    Shop::Open(true);
    frames(1);
    // The true makes the search include hidden children, so the texts of both the Normal and the
    // Disabled look are returned, whichever is showing.
    auto moneyTexts = [&](const char* button) {
        std::vector<std::string> out;
        for (eng::Text* t : ui(button)->getComponentsInChildren<eng::Text>(true))
            out.push_back(t->text);
        return out;
    };
    EXPECT_EQ(moneyTexts("MoneyUnlockRandomBtn"), (std::vector<std::string>{"500", "500"}));
    EXPECT_EQ(moneyTexts("RewardMoneyBtn"), (std::vector<std::string>{"70", "70"}));
    EXPECT_FALSE(shown("UnlockByMoneyBtn")) << "the first layout's buttons stay hidden";

    click("MoneyUnlockRandomBtn");
    EXPECT_EQ(GameSettings::numDiamonds(), 1500);
    seconds(3); // the reveal
    // The price rises by 50 per purchase: the first cost 500 and left 1500, this one costs 550 and
    // leaves 950, and the next is 600.
    click("MoneyUnlockRandomBtn");
    seconds(3);
    EXPECT_EQ(GameSettings::numDiamonds(), 950);
    EXPECT_EQ(moneyTexts("MoneyUnlockRandomBtn"), (std::vector<std::string>{"600", "600"}));
    // The count is kept under the store's own name, so each store has its own price. After a
    // relaunch it gives 500 + 2 * 50 = 600 again.
    EXPECT_EQ(store().getInt("NumUnlocks_Heroes"), 2);

    relaunchShop();
    EXPECT_EQ(storeNamed("Heroes").getUnlockByMoneyPrice(), 600);
    // One diamond short of the price, to test the very edge.
    GameSettings::setNumDiamonds(599);
    Shop::Open(true);
    frames(1);
    EXPECT_TRUE(ui("MoneyUnlockRandomBtn")->getComponent<ButtonStated>()->disabled());
    click("MoneyUnlockRandomBtn");
    EXPECT_EQ(GameSettings::numDiamonds(), 599) << "a click it cannot pay does nothing";
}

TEST_F(ShopTest, AnAdvertLockedSlotPreviewsTakesBackAndOpensAfterItsThirdAdvert) {
    // With `lockedOnInit` false the record counts as owned, yet the slot still asks for three
    // adverts. These are two separate locks: the random unlock looks at the first, so it does not
    // pick this item.
    bootShop(
        page("Heroes", {slot("item1"), slot("item2", R"("lockedOnInit": false, "numRewardsToOpen": 3)")}),
        kDefaults);
    Shop::Open(true);
    frames(1);
    Slot& s = slotOf("item2");
    // Reads the text anew at each call, so the same lambda serves before and after an advert.
    auto counter = [&] { return s.unlockByRewardsBtnTF->text; };
    EXPECT_EQ(counter(), "0/3");
    EXPECT_TRUE(s.unlockByRewardsBtn->activeSelf());
    EXPECT_FALSE(record("item2").locked) << "owned, but not to be used yet";
    EXPECT_EQ(Shop::GetAllLockedItems(), std::vector<std::string>{});

    s.button->click();
    EXPECT_TRUE(s.selected) << "a preview";
    EXPECT_TRUE(slotOf("item1").selected) << "the item in use stays in use";
    EXPECT_EQ(shop().selectedItems, std::vector<std::string>{"item1"});
    // The advert button follows the preview only on the next frame, hence a frame after each touch
    // before looking at it.
    frames(1);
    EXPECT_TRUE(shown("WatchAdsToUnlockBtn"));
    s.button->click();
    EXPECT_FALSE(s.selected) << "a second touch takes the preview back";
    frames(1);
    EXPECT_FALSE(shown("WatchAdsToUnlockBtn"));

    // The preview was just taken back, so the slot is touched again: the advert button works for
    // the slot being previewed.
    s.button->click();
    advertReady();
    // Readiness is set again after every advert, so that the next turn finds one to show. Two of
    // three rewards leave the slot closed.
    for (const char* expected : {"1/3", "2/3"}) {
        click("WatchAdsToUnlockBtn");
        watchAdvert();
        advertReady();
        EXPECT_EQ(counter(), expected);
        EXPECT_TRUE(slotOf("item1").selected) << "still in use until the slot opens";
    }
    // The key joins the store's name and the item's, so renaming either one loses the count.
    EXPECT_EQ(store().getInt("Heroes_item2_rew"), 2);

    relaunchShop();
    Shop::Open(true);
    frames(1);
    Slot& again = slotOf("item2");
    EXPECT_EQ(again.numRewardsHas, 2) << "the count survives a relaunch";
    // The preview is not carried over the relaunch, so one touch selects the slot; had it still
    // been selected, the same touch would have taken it back.
    again.button->click();
    advertReady();
    click("WatchAdsToUnlockBtn");
    watchAdvert();
    EXPECT_FALSE(again.unlockByRewardsBtn->activeSelf());
    EXPECT_TRUE(again.selected);
    EXPECT_FALSE(slotOf("item1").selected);
    EXPECT_EQ(shop().selectedItems, std::vector<std::string>{"item2"});
    EXPECT_TRUE(shop().unlockEffect->activeSelf()) << "the unlock effect plays at the slot";
    EXPECT_EQ(unlockEvents().size(), 0u) << "an advert-locked slot sends no unlock event";
}

TEST_F(ShopTest, ALevelLockedItemIsOwnedOnceItsLevelIsWonWithoutASavedEntry) {
    const std::string stores = page(
        "Heroes", {slot("item1"), slot("item2", R"("lockLevel": 5)"), slot("item3", R"("lockLevel": 7)")});
    // An item opens when the level reached is greater than its `lockLevel`, that is, once that
    // level has been won. So item2 with 5 is still locked at 5 and open at 6, and item3's badge
    // goes between 7 and 8.
    for (auto [level, item2Locked, badge7] : {std::tuple{1, true, true},
                                              {5, true, true},
                                              {6, false, true},
                                              {7, false, true},
                                              {8, false, false}}) {
        SCOPED_TRACE(level);
        // Each turn starts from clean saved data, and the level is set before booting because the
        // shop works out these locks at start-up.
        fresh();
        preset("Level", level);
        bootShop(stores, kDefaults);
        EXPECT_EQ(record("item2").locked, item2Locked);
        EXPECT_EQ(slotOf("item2").lockByLevelObj->activeSelf(), item2Locked);
        EXPECT_EQ(slotOf("item3").lockByLevelObj->activeSelf(), badge7);
        EXPECT_EQ(slotOf("item3")
                      .lockByLevelObj->transform()
                      .children()[0]
                      ->object()
                      ->getComponent<eng::Text>()
                      ->text,
                  "LVL7");
        // Ownership through a level is worked out from the level on each start and not written to
        // the list, so the key holds nothing.
        EXPECT_EQ(saved("ShopUnlockedSlots"), (std::vector<std::string>{""})) << "nothing saved";
    }
}

TEST_F(ShopTest, TheRevealAlternatesBetweenTwoSlotsAndUnlocksTheOneNotBlinkedLast) {
    bootShop(page("Heroes", {slot("item1"), slot("item2"), slot("item3")}), kDefaults);
    Shop::Open(true);
    frames(1);
    slotOf("item1").deselect(); // so that a blink shows on every slot
    std::vector<std::string> blinks;
    std::map<std::string, bool> was;
    // The second call below must change nothing: later checks find one step on the price ladder,
    // one design event and one unlock event.
    shop().unlockRandomItem(true);
    EXPECT_TRUE(shop().clicksBlockerObj->activeSelf());
    shop().unlockRandomItem(true); // refused while the first runs
    // The limit of 240 frames keeps a reveal that never ends from hanging the test. A blink is
    // counted only when a slot goes from dark to lit, so a slot lit for several frames counts
    // once; `was` starts out false for both items.
    for (int f = 0; f < 240 && shop().isRandomUnlockItemAnim; ++f) {
        for (const char* item : {"item2", "item3"}) {
            const bool on = slotOf(item).selectedObj->activeSelf();
            if (on && !was[item]) blinks.push_back(item);
            was[item] = on;
        }
        frames(1);
    }
    // These are assertions because the lines below read `blinks.back()`, which needs a list that
    // is not empty.
    ASSERT_GE(blinks.size(), 4u);
    ASSERT_LE(blinks.size(), 6u);
    for (size_t i = 1; i < blinks.size(); ++i)
        EXPECT_NE(blinks[i], blinks[i - 1]) << "the same slot never blinks twice in a row";
    // With two candidates the winner is the other one: if item3 blinked last, item2 is unlocked
    // and item3 stays locked.
    const std::string winner = blinks.back() == "item2" ? "item3" : "item2";
    EXPECT_FALSE(record(winner).locked);
    EXPECT_TRUE(record(blinks.back()).locked);
    EXPECT_TRUE(slotOf(winner).selected) << "the reveal always puts its item in use";
    EXPECT_FALSE(shop().clicksBlockerObj->activeSelf());
    EXPECT_EQ(store().getInt("CurRandUnlockIDxItem"), 1);
    EXPECT_EQ(designEvents(), std::vector<std::string>{"shop_skin"});
    ASSERT_EQ(unlockEvents().size(), 1u);
    EXPECT_EQ(param(unlockEvents()[0], "unlock_type"), "random_currency");
}

TEST_F(ShopTest, NamedUnlocksReportEvenForANameNoSlotCarries) {
    bootShop(kGroups, kDefaults);
    const int saves = saveCount();
    // No slot carries this name, so the event has no store to take a type from and sends an empty
    // `skin_type`. The empty third argument becomes "specific_achievement".
    shop().unlockItem("bgitem9", true, "", false);
    EXPECT_EQ(designEvents(), std::vector<std::string>{}) << "no slot, no design event";
    ASSERT_EQ(unlockEvents().size(), 1u);
    EXPECT_EQ(param(unlockEvents()[0], "skin_name"), "bgitem9");
    EXPECT_EQ(param(unlockEvents()[0], "skin_type"), "");
    EXPECT_EQ(param(unlockEvents()[0], "unlock_type"), "specific_achievement");
    EXPECT_GT(saveCount(), saves);

    // This name has a slot, so the design event is sent too. The given "gift" is reported as it
    // is, and false as second argument leaves the item owned but not in use.
    shop().unlockItem("enemy2", false, "gift", false);
    EXPECT_EQ(designEvents(), std::vector<std::string>{"shop_skin"});
    EXPECT_EQ(param(unlockEvents().back(), "unlock_type"), "gift");
    EXPECT_FALSE(record("enemy2").locked);
    EXPECT_FALSE(slotOf("enemy2").selected);
}

TEST_F(ShopTest, ProgressTowardsTheNextLevelLockedItem) {
    // The slot with the higher level stands first on purpose: the next item has to be chosen by
    // its level and not by its place in the store.
    const std::string stores = page(
        "Heroes", {slot("item1"), slot("item2", R"("lockLevel": 10)"), slot("item3", R"("lockLevel": 5)")});
    struct Case {
        int level; // the level after the win
        const char* item;
        float perc, prevPerc;
    };
    // Progress counts won levels, one less than the current level, from the previous item's level
    // to this one's. At level 5 four are won: 4 / 5 = 80, and 60 before that win. At level 7 six
    // are won, and item2 runs from 5 to 10: (6 - 5) / 5 = 20. At level 6 item3 still shows its
    // full 100.
    for (const Case& c : {Case{2, "item3", 20, 0}, Case{5, "item3", 80, 60}, Case{6, "item3", 100, 80},
                          Case{7, "item2", 20, 0}, Case{11, "item2", 100, 80}}) {
        SCOPED_TRACE(c.level);
        fresh();
        preset("Level", c.level);
        bootShop(stores, kDefaults);
        std::optional<Shop::CurrentLockedLevelData> d = Shop::GetCurrentLockedLevelData();
        // An assertion, because the lines after it read through the optional.
        ASSERT_TRUE(d);
        EXPECT_EQ(d->itemName, c.item);
        EXPECT_FLOAT_EQ(d->perc, c.perc);
        EXPECT_FLOAT_EQ(d->prevPerc, c.prevPerc);
    }
    fresh();
    // Eleven levels are won by now, one more than item2's 10; at level 11 that item was still
    // reported with 100.
    preset("Level", 12);
    bootShop(stores, kDefaults);
    EXPECT_FALSE(Shop::GetCurrentLockedLevelData()) << "past the last level-locked item";
    fresh();
    bootShop(kGroups, kDefaults);
    EXPECT_FALSE(Shop::GetCurrentLockedLevelData()) << "no level-locked item at all";
}

// Heroes has no sub-pages and Hats has nothing but sub-pages. Three of them give a first, a middle
// and a last one, the three cases the arrows tell apart.
const std::string kPages =
    page("Heroes", {slot("item1")}) + "," +
    page("Hats", {}, "",
         {{slot("hat1"), slot("hat2")}, {slot("hat3"), slot("hat4")}, {slot("hat5"), slot("hat6")}});

TEST_F(ShopTest, ArrowsFollowTheSubPageAndADoublePressMovesOne) {
    bootShop(kPages, kDefaults, kFirstLayout, {"Heroes", "Hats"});
    Shop::Open(true);
    frames(1);
    EXPECT_FALSE(shown("SubstorePrevBtn"));
    EXPECT_FALSE(shown("SubstoreNextBtn")) << "a store without sub-pages has no arrows";

    // The click starts the slide at once, so the tab clicked next, with no frame between, falls
    // inside it. The half second below is long enough for the slide to finish.
    ui("TabHats")->getComponent<StoreSelectBtn>()->onClick();
    EXPECT_TRUE(storeNamed("Hats").isSwitchStoreAnim);
    ui("TabHeroes")->getComponent<StoreSelectBtn>()->onClick();
    EXPECT_EQ(shop().activeStore.get(), &storeNamed("Hats")) << "tabs ignore clicks during a slide";
    seconds(0.5);
    EXPECT_FALSE(storeNamed("Heroes").object()->activeSelf());
    EXPECT_FALSE(shown("SubstorePrevBtn"));
    EXPECT_TRUE(shown("SubstoreNextBtn"));

    // Both clicks come before any frame has run, so the second one meets a slide that has just
    // begun and is dropped.
    click("SubstoreNextBtn");
    click("SubstoreNextBtn");
    seconds(0.5);
    Store& hats = storeNamed("Hats");
    EXPECT_EQ(hats.curActiveSubStore, 1) << "the second press fell inside the slide";
    EXPECT_TRUE(hats.subStores[1]->activeSelf());
    EXPECT_FALSE(hats.subStores[0]->activeSelf());
    EXPECT_TRUE(shown("SubstorePrevBtn"));
    EXPECT_TRUE(shown("SubstoreNextBtn"));
    click("SubstoreNextBtn");
    seconds(0.5);
    EXPECT_TRUE(shown("SubstorePrevBtn"));
    EXPECT_FALSE(shown("SubstoreNextBtn"));
    // Compares the distance between two sub-pages and not their places, so it holds wherever the
    // slide has left them.
    EXPECT_NEAR(hats.subStores[2]->transform().localPosition().x,
                hats.subStores[0]->transform().localPosition().x + 2800, 0.01f);
}

TEST_F(ShopTest, TheScreenReopensOnTheLastSubPageAlsoAfterARelaunch) {
    bootShop(kPages, kDefaults, kFirstLayout, {"Heroes", "Hats"});
    Shop::Open(true);
    frames(1);
    // Without animation there is no slide to wait for, so both sub-page switches that follow take
    // effect straight away.
    shop().setActiveStore(&storeNamed("Hats"), false);
    storeNamed("Hats").switchNextSubStore(false);
    storeNamed("Hats").switchNextSubStore(false);
    frames(1);
    // Page and sub-page, both counted from 0: Hats is the second page and its third sub-page is
    // open.
    EXPECT_EQ(store().getString("LastUsedStore"), "1_2");
    Shop::Close(true);
    // Changing the page while the screen is closed must not matter: opening goes by the saved
    // place and returns to Hats.
    shop().setActiveStore(&storeNamed("Heroes"), false);
    Shop::Open(true);
    EXPECT_EQ(shop().activeStore.get(), &storeNamed("Hats"));
    EXPECT_EQ(storeNamed("Hats").curActiveSubStore, 2);

    relaunchShop();
    Shop::Open(true);
    Store& hats = storeNamed("Hats");
    EXPECT_EQ(shop().activeStore.get(), &hats);
    EXPECT_EQ(hats.curActiveSubStore, 2);
    EXPECT_FALSE(hats.isSwitchStoreAnim) << "placed without animation";
    EXPECT_TRUE(hats.subStores[2]->activeSelf());
    EXPECT_TRUE(ui("TabHats")->getComponent<StoreSelectBtn>()->selected);

    // What does not name a page is ignored: the screen stays where it was.
    for (const char* bad : {"1", "1_2_0", "x_1", "2_0", "-1_0", "1_y"}) {
        // In turn: no sub-page, a part too many, a page that is no number, a page past the two
        // that exist, a negative page, and a sub-page that is no number.
        SCOPED_TRACE(bad);
        fresh();
        preset("LastUsedStore", bad);
        bootShop(kPages, kDefaults, kFirstLayout, {"Heroes", "Hats"});
        Shop::Open(true);
        EXPECT_EQ(shop().activeStore.get(), &storeNamed("Heroes"));
    }
}

TEST_F(ShopTest, TheMoneyButtonShowsItsInactiveOverlayWhenThePriceIsOutOfReach) {
    bootShop(page("Heroes", {slot("item1"), slot("item2")}), kDefaults);
    // Ten short of the first price of 150.
    GameSettings::setNumDiamonds(140);
    Shop::Open(true);
    frames(1);
    EXPECT_TRUE(shown("UnlockByMoneyBtn"));
    EXPECT_TRUE(shown("Inactive"));
    // The button object stays active while its own picture is switched off, so the overlay is what
    // shows.
    EXPECT_FALSE(ui("UnlockByMoneyBtn")->getComponent<eng::Image>()->enabled());
    EXPECT_EQ(ui("CoinsTF")->getComponent<eng::Text>()->text, "140");
    click("UnlockByMoneyBtn");
    EXPECT_EQ(GameSettings::numDiamonds(), 140);
    EXPECT_TRUE(record("item2").locked);

    // Exactly the price is enough; the purchase then leaves 0.
    GameSettings::setNumDiamonds(150);
    frames(1);
    EXPECT_FALSE(shown("Inactive"));
    EXPECT_TRUE(ui("UnlockByMoneyBtn")->getComponent<eng::Image>()->enabled());
    EXPECT_EQ(ui("CoinsTF")->getComponent<eng::Text>()->text, "150");
    click("UnlockByMoneyBtn");
    EXPECT_EQ(GameSettings::numDiamonds(), 0);
    EXPECT_FALSE(record("item2").locked);
    frames(1);
    EXPECT_FALSE(shown("UnlockByMoneyBtn")) << "nothing left to unlock on this page";
}

TEST_F(ShopTest, TouchesStopWhileAnAdvertShowsButForAtMostThreeSeconds) {
    bootShop(page("Heroes", {slot("item1"), slot("item2")}), kDefaults);
    Shop::Open(true);
    // The advert has to be ready before the click, otherwise there would be nothing to show and no
    // reason to block touches.
    advertReady();
    click("UnlockByRewardedAd");
    frames(1);
    eng::Canvas* canvas = root("ShopCanvas")->getComponent<eng::Canvas>();
    EXPECT_FALSE(canvas->touchInput);
    // No event is sent for the advert, so only the time limit can free the touches: after 2.9
    // seconds they are still blocked, and 0.2 more goes past three.
    seconds(2.9);
    EXPECT_FALSE(canvas->touchInput);
    seconds(0.2);
    EXPECT_TRUE(canvas->touchInput) << "a stuck advert frees the touches";
    const int before = GameSettings::numDiamonds();
    // The advert ends after the touches were freed, and its reward must still be paid.
    watchAdvert();
    EXPECT_EQ(GameSettings::numDiamonds(), before + 150) << "the diamonds-for-an-advert button pays";
}

TEST_F(ShopTest, NoTapStartsTheLevelWhileTheShopIsOpen) {
    bootShop(kGroups, kDefaults);
    Shop::Open(true);
    engine->input.queuePointerDown({540, 960});
    frames(1);
    // The release ends this press, so that the one after closing counts as a new tap.
    engine->input.queuePointerUp({540, 960});
    frames(1);
    EXPECT_FALSE(GameController::current()->gameStarted);
    click("CloseBtn");
    EXPECT_FALSE(Shop::IsActive());
    // The same point as before: only the closed shop makes the difference. The press alone starts
    // the level, without waiting for a release.
    engine->input.queuePointerDown({540, 960});
    frames(1);
    EXPECT_TRUE(GameController::current()->gameStarted);
}

} // namespace
