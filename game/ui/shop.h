#pragma once
// The shop: the catalogue of items (hero skins "item<k>", enemy skins "enemy<k>", giant hats
// "hat<k>", background items "…bgitem…", floating items "…floatitem…"), which of them the player
// owns and which are in use, every way an item gets unlocked, the prices, and the shop screen.
//
// The catalogue is authored in the level scene: the screen's root carries the Shop, each page below
// it a Store, each item a Slot. Every scene load makes a fresh shop, the live one (`current`); what
// must outlive the scene is in the key-value store:
//   "ShopUnlockedSlots", "ShopSelectedSlots"  owned and used item names, joined with ";"
//   "CurRandUnlockIDxItem"                    random unlocks made so far (the first price ladder)
//   "LastUsedStore"                           "<store index>_<sub-page index>" last looked at
//   "NumUnlocks_<store name>"                 diamond purchases in that store (the second ladder)
//   "<slot parent>_<item>_rew"                adverts watched for an advert-locked slot
//
// Ownership is derived at every lock evaluation: an item is owned when it is in the saved list,
// its slot is not locked on init, or its lock level has been won. The level controller puts the
// items in use on the fighters (updateShopItems) when the screen closes, which start-up does. While
// no hero skin is in use, the one the hero wears shows as in use.
//
// The reward screens and the gift window draw from the locked items (getAllLockedItems), show the
// item's picture (getItemImage) and unlock it by name (unlockItem, setItemInUse).
#include "engine/core/schema_fwd.h"
#include "engine/math/vec.h"
#include "engine/scene/component.h"
#include "game/core/game_run.h"
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Button;
class Canvas;
class Text;
} // namespace eng

namespace tb {

class Slot;
class Store;
class StoreSelectBtn;
class ButtonStated;

struct ItemData {
    std::string itemName;
    bool locked = true; // the catalogue's truth about ownership
    eng::Ref<Slot> slot;
    eng::Ref<Store> store;
};

class Shop : public eng::Component {
public:
    // After the settings object, before the heads-up display, which asks whether there is a shop.
    static constexpr int kExecutionOrder = -100;

    struct LevelsLockedItemsData {
        std::string itemName;
        int lockLevel = 0;
        eng::Ref<Slot> slot;
    };
    // Progress towards the next level-locked item, in percent, after the win just made.
    struct CurrentLockedLevelData {
        std::string itemName;
        float perc = 0;
        float prevPerc = 0;
    };

    // Touches come back this long (game seconds) after an advert began, even if it never ends.
    static constexpr float kMaxClickBlockSec = 3;

    // Authored.
    bool hideOnInit = true;
    std::vector<int> unlockPrices{150, 300, 500};
    int numAddRewardAdMoney = 150;
    std::vector<std::string> defaultUnlockedItems;
    eng::Ref<Store> primaryStore;
    bool setLastUsedStoreOnOpen = true;

    // Run-time catalogue.
    std::vector<eng::Ref<Store>> stores;
    eng::Ref<Store> activeStore;
    std::vector<std::string> unlockedItems;
    std::vector<std::string> selectedItems;
    std::vector<ItemData> itemsData;
    std::vector<LevelsLockedItemsData> levelLockedItems;
    eng::Ref<Slot> lastSelectedSlot;
    bool isRandomUnlockItemAnim = false;
    bool isActive = true;

    // Screen parts, found at creation; each optional.
    eng::Ref<eng::Button> unlockByRewAdBtn;
    eng::Ref<eng::Button> unlockByMoneyBtn;
    eng::Ref<eng::SceneObject> unlockByMoneyBtnInactive;
    eng::Ref<eng::Text> unlockByMoneyCostTF;
    eng::Ref<ButtonStated> rewardMoneyBtn;
    eng::Ref<ButtonStated> rewardUnlockRandomBtn;
    eng::Ref<ButtonStated> moneyUnlockRandomBtn;
    eng::Ref<eng::Button> watchAdsToUnlockBtn;
    eng::Ref<ButtonStated> watchAdsToUnlockStatedBtn;
    eng::Ref<eng::Button> prevSubstoreBtn;
    eng::Ref<eng::Button> nextSubstoreBtn;
    eng::Ref<eng::SceneObject> clicksBlockerObj;
    eng::Ref<eng::SceneObject> unlockEffect;
    // The numbers last written into the second layout's buttons.
    int lastUnlockByMoneyPrice = -1;
    int lastPerRewardMoneyValue = -1;
    bool isAdsActive = false;
    bool isClicksBlocked = false;
    float timeClickBlocks = 0;
    std::vector<eng::Ref<StoreSelectBtn>> storeSelectBtns;

    // Class-wide operations on the live shop; without one they do nothing and answer false / none.
    static Shop* current() { return s_current->get(); }
    static bool IsActive();
    static void Open(bool animate);
    static void Close(bool animate);
    static int getNumMoney();
    static void addMoney(int num);
    static void removeMoney(int num);
    static int unlockRandomPrice();
    static bool areEnougthMoneyToGetItem() { return getNumMoney() >= unlockRandomPrice(); }
    // Some item is still locked (only of sellable stores when asked); adverts and levels aside.
    static bool HasUnlockedItems(bool onlySellable);
    static std::vector<std::string> GetAllLockedItems();
    static std::optional<CurrentLockedLevelData> GetCurrentLockedLevelData();
    static void SetUnlockEffectAt(eng::Vec3 position);
    static bool hasRewardedAdd();
    // A rewarded advert; missing callbacks are the default reward (diamonds) and failure.
    static void showRewardedAd(const std::string& placement, std::function<void()> rewardCallback,
                               std::function<void()> failCallback);
    static void onRewardedAdReward();
    static void onRewardedAdFail();
    static const char* getSkinTypeByItemName(const std::string& itemName);

    // Catalogue operations.
    std::vector<std::string>& getSelectedItems() { return selectedItems; }
    std::vector<std::string> getAllLockedItems(bool onlyUnsellable) const;
    // The picture of the item in the shop ("ItemImage" of its slot), or null.
    eng::SceneObject* getItemImage(const std::string& itemName) const;
    // Unlocks the named item and reports it (also when no slot carries the name).
    void unlockItem(const std::string& itemName, bool setInUse, const std::string& trackUnlockType,
                    bool addRewardWatched);
    void setItemInUse(const std::string& itemName);
    void onSlotSelected(Slot* slot);
    void unlockRandomItem(bool withAnim);
    // The store (the active one when null) has an item a random unlock could give.
    bool haveUnlockedItems(Store* store = nullptr);
    void unlockRandomItemByItemNamePrefix(const std::string& itemNamePrefix, bool setInUse,
                                          const std::string& trackUnlockType);
    void unlockAllItems(bool unlockSellable, bool unlockUnsellable);
    // The first level-locked item whose lock level is at least `level`.
    const LevelsLockedItemsData* getLevelsLockedItemData(int level) const;
    // The lock evaluation, at start and whenever the screen opens.
    void initStores();
    // The lock evaluation's rule for one item as of the current level: in the unlocked list, owned
    // from the start, or past its lock level. False for a name no slot carries.
    bool ownsItem(const std::string& itemName) const;
    void save();

    // Screen operations.
    void open(bool animate);
    void close(bool animate);
    void setActiveStore(Store* store, bool animateChange);
    void onPrevSubstoreClick();
    void onNextSubstoreClick();
    void updateSubstoresBtns();
    void openLastStore();
    void updateUnlockBtns();
    void setUnlockEffectAt(eng::Vec3 position);

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;
    static void reflect(eng::ComponentReflector& r);

private:
    static int randomUnlockIdx();
    static void addRandomUnlock();
    static const std::string* lastUsedStore();
    static void setLastUsedStore(const std::string& value);

    Store* storeOf(const Slot* slot) const;
    ItemData* findRecord(const std::string& itemName);
    // Candidates of a random unlock in `store`.
    std::vector<ItemData*> randomCandidates(Store* store);
    // Owns the record's item (saved list, slot look); selects it when asked.
    void takeItem(ItemData& record, bool select);
    // The common end of both random unlocks.
    void finishRandomUnlock(ItemData& record, bool select);
    void revealTurn(int turn, int turns);
    void updateShopItems();
    // While no hero skin is in use the hero wears its level's look: the skin with that avatar shows
    // the in-use mark, and nothing is saved. Re-derived whenever the selection may change.
    void markWornHeroSkin();

    // The screen's parts and its button actions.
    void assembleScreen();
    // The second layout: all three of its stated buttons exist.
    bool usesSecondLayout() const;
    void updateUnlockBtns1();
    void updateUnlockBtns2();
    void onUnlockByRewAdClick();
    void onUnlockByMoneyClick();
    void onWatchAdsToUnlockClick();
    void onRewardMoneyClick();
    void onRewardUnlockRandomClick();
    void onMoneyUnlockRandomClick();
    eng::Canvas* holdingCanvas() const;

    // The reveal's candidates, the one to be unlocked first; records of itemsData, which never grows
    // after start.
    std::vector<ItemData*> m_reveal;

    static inline PerRun<eng::Ref<Shop>> s_current;
    static inline PerRun<bool> s_isFirstRun{true};
    static inline PerRun<int> s_randomUnlockIdx{-1};
    static inline PerRun<std::optional<std::string>> s_lastUsedStore;
};

} // namespace tb
