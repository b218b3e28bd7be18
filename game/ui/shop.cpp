/*
 * Tracks which items the player owns and uses, and changes that through selection, direct unlocks
 * and random draws. awake() loads the saved name lists, start() builds one record per slot in
 * itemsData, and initStores() applies the lists to records and slots, so item lookups find nothing
 * before start(). The two name lists are what save() writes; record flags and slots have to be
 * kept in step with them. Choosing an item goes through onSlotSelected(), which keeps one choice
 * per store or store group. Static entry points such as Open() act on the shop that current()
 * returns.
 */
#include "game/ui/shop.h"
#include "engine/anim/animator.h"
#include "engine/content/reflection.h"
#include "engine/loop/engine.h"
#include "engine/services/services.h"
#include "game/characters/hero.h"
#include "game/core/saved_counter.h"
#include "game/services/api_manager.h"
#include "game/services/event_reporting.h"
#include "game/settings/game_settings.h"
#include "game/settings/level_state.h"
#include "game/ui/slot.h"
#include "game/ui/store.h"
#include "game/ui/store_select_btn.h"
#include "game/ui/win_fs.h"
#include <algorithm>
#include <cmath>

namespace tb {

ENG_COMPONENT(Shop, Shop::kExecutionOrder);

namespace {
// Names of saved values: changing one of these strings would leave the player's existing data
// unread.
constexpr const char* kUnlockedKey = "ShopUnlockedSlots";
constexpr const char* kSelectedKey = "ShopSelectedSlots";
constexpr const char* kRandomUnlocksKey = "CurRandUnlockIDxItem";
constexpr const char* kLastUsedStoreKey = "LastUsedStore";
constexpr const char* kRandomUnlockType = "random_currency";

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

void addUnique(std::vector<std::string>& list, const std::string& name) {
    if (!name.empty() && !contains(list, name)) list.push_back(name);
}

// A saved list: its names in order, each once.
void loadList(const char* key, std::vector<std::string>& out) {
    if (!eng::store().hasKey(key)) return;
    const std::string text = eng::store().getString(key);
    size_t from = 0;
    // "a;b" gives "a" from 0 and "b" from 2, then the loop ends with from at 4. An empty text or a
    // trailing separator yields one empty name, which addUnique() drops.
    while (from <= text.size()) {
        const size_t to = std::min(text.find(';', from), text.size());
        addUnique(out, text.substr(from, to - from));
        from = to + 1;
    }
}

// The separator is not escaped, so an item name must not contain ";" or loadList() would split it
// in two.
std::string joined(const std::vector<std::string>& list) {
    std::string s;
    for (size_t i = 0; i < list.size(); ++i)
        s += (i ? ";" : "") + list[i];
    return s;
}

// The item the item progress screen is filling, which a random unlock leaves alone while it can;
// reading it may make the screen choose and store one.
std::string itemProgressScreenItem() { return WinFS::current() ? WinFS::curItem() : std::string(); }

// Fisher-Yates as the reveal wants it: every position swaps with any position.
template <class T> void shuffle(std::vector<T>& v) {
    for (size_t i = 0; i < v.size(); ++i)
        std::swap(v[i], v[size_t(eng::random().range(0, int(v.size())))]);
}
} // namespace

void Shop::reflect(eng::ComponentReflector& r) {
    r.field("hideOnInit", &Shop::hideOnInit)
        .field("unlockPrices", &Shop::unlockPrices)
        .nonEmpty()
        .field("numAddRewardAdMoney", &Shop::numAddRewardAdMoney)
        .atLeast(0)
        .field("defaultUnlockedItems", &Shop::defaultUnlockedItems)
        .field("primaryStore", &Shop::primaryStore)
        .field("setLastUsedStoreOnOpen", &Shop::setLastUsedStoreOnOpen);
}

// ---------------------------------------------------------------------------------------------
// Class-wide state

int Shop::randomUnlockIdx() {
    // -1 marks a count not read from the store yet; later calls use the cached value.
    if (*s_randomUnlockIdx == -1) *s_randomUnlockIdx = eng::store().getInt(kRandomUnlocksKey, 0);
    return *s_randomUnlockIdx;
}

void Shop::addRandomUnlock() {
    *s_randomUnlockIdx = saturatingAdd(randomUnlockIdx(), 1);
    eng::store().setInt(kRandomUnlocksKey, *s_randomUnlockIdx);
    eng::store().save();
}

// The pointer leads into the cached value and is null when no store name has been saved. A caller
// that needs the old name after setLastUsedStore() must copy it first.
const std::string* Shop::lastUsedStore() {
    if (!*s_lastUsedStore && eng::store().hasKey(kLastUsedStoreKey))
        *s_lastUsedStore = eng::store().getString(kLastUsedStoreKey);
    const std::optional<std::string>& last = *s_lastUsedStore;
    return last ? &*last : nullptr;
}

void Shop::setLastUsedStore(const std::string& value) {
    *s_lastUsedStore = value;
    eng::store().setString(kLastUsedStoreKey, value);
    eng::store().save();
}

bool Shop::IsActive() { return current() && current()->isActive; }

void Shop::Open(bool animate) {
    if (Shop* s = current()) s->open(animate);
}

void Shop::Close(bool animate) {
    if (Shop* s = current()) s->close(animate);
}

int Shop::getNumMoney() { return GameSettings::numDiamonds(); }
void Shop::addMoney(int num) { GameSettings::addDiamonds(num); }
void Shop::removeMoney(int num) { GameSettings::removeDiamonds(num); }

int Shop::unlockRandomPrice() {
    const Shop* s = current();
    if (!s || s->unlockPrices.empty()) return 0;
    const size_t last = s->unlockPrices.size() - 1;
    // Each random unlock moves one entry along the list until the last, which then repeats: three
    // prices are used as 0, 1, 2, 2 and so on.
    return s->unlockPrices[std::min(size_t(randomUnlockIdx()), last)];
}

// True when at least one record is still locked. With onlySellable, records of unsellable stores
// and records without a store do not count.
bool Shop::HasUnlockedItems(bool onlySellable) {
    const Shop* s = current();
    if (!s) return false;
    for (const ItemData& d : s->itemsData)
        if (d.locked && (!onlySellable || (d.store && !d.store->unsellable))) return true;
    return false;
}

std::vector<std::string> Shop::GetAllLockedItems() {
    const Shop* s = current();
    return s ? s->getAllLockedItems(false) : std::vector<std::string>{};
}

std::optional<Shop::CurrentLockedLevelData> Shop::GetCurrentLockedLevelData() {
    const Shop* s = current();
    if (!s) return std::nullopt;
    const int level = GameSettings::curLevel();
    // With locks at 3 and 8, level 5 finds the 8 in both lookups and gives (5 - 1 - 3) / 5 = 20%.
    // Level 4 finds the 8 and the 3, so the item locked at 3 is reported at 100%, up from 66.7%.
    const LevelsLockedItemsData* a = s->getLevelsLockedItemData(level);
    const LevelsLockedItemsData* b = s->getLevelsLockedItemData(std::max(level - 1, 0));
    if (!a && !b) return std::nullopt;
    // The lock level of the record before, 0 for the first.
    auto before = [s](const LevelsLockedItemsData* r) {
        const size_t i = size_t(r - s->levelLockedItems.data());
        return i == 0 ? 0 : s->levelLockedItems[i - 1].lockLevel;
    };
    CurrentLockedLevelData out;
    if (a == b) {
        const float from = float(before(a));
        // Above 0 in every case: the record found is the first at or above `level`, so the one
        // before it lies below `level`, and start() lists only lock levels greater than 0.
        const float span = float(a->lockLevel) - from;
        out.itemName = a->itemName;
        out.perc = (float(level) - 1 - from) / span * 100;
        out.prevPerc = (float(level) - 2 - from) / span * 100;
    } else {
        out.itemName = b->itemName;
        out.perc = 100;
        out.prevPerc = (1 - 1 / float(b->lockLevel - before(b))) * 100;
    }
    // On level 1 the formula goes below zero: with the first lock at 3 it gives -33%.
    out.prevPerc = std::max(out.prevPerc, 0.0f);
    return out;
}

void Shop::SetUnlockEffectAt(eng::Vec3 position) {
    if (Shop* s = current()) s->setUnlockEffectAt(position);
}

bool Shop::hasRewardedAdd() { return APIManager::IsRewardedAdReady(); }

void Shop::showRewardedAd(const std::string& placement, std::function<void()> rewardCallback,
                          std::function<void()> failCallback) {
    // The default callbacks look the shop up when they run, since it may be gone by the time the
    // advert ends.
    if (!rewardCallback) rewardCallback = [] { onRewardedAdReward(); };
    if (!failCallback) failCallback = [] { onRewardedAdFail(); };
    APIManager::ShowRewardedAd(std::move(rewardCallback), std::move(failCallback), placement);
}

void Shop::onRewardedAdReward() {
    Shop* s = current();
    if (!s) return;
    addMoney(s->numAddRewardAdMoney);
    s->updateUnlockBtns();
}

void Shop::onRewardedAdFail() {
    if (Shop* s = current()) s->updateUnlockBtns();
}

const char* Shop::getSkinTypeByItemName(const std::string& itemName) { return events::skinType(itemName); }

// ---------------------------------------------------------------------------------------------
// Creation and start

void Shop::awake() {
    // Done for the first Shop only, and before the lists are loaded below, so that cleared values
    // are not read back in.
    if (*s_isFirstRun) {
        *s_isFirstRun = false;
        if (const GameSettings* cfg = GameSettings::config(); cfg && cfg->CLEAR_SAVES) {
            eng::store().deleteKey(kUnlockedKey);
            eng::store().deleteKey(kSelectedKey);
            eng::store().deleteKey(kRandomUnlocksKey);
        }
    }
    s_current->reset(this);

    for (Store* s : object()->getComponentsInChildren<Store>())
        stores.emplace_back(s);
    for (StoreSelectBtn* b : object()->getComponentsInChildren<StoreSelectBtn>())
        storeSelectBtns.emplace_back(b);

    // Defaults are added to the saved names without duplicates, so a newly added default item also
    // reaches a player with an existing save.
    loadList(kUnlockedKey, unlockedItems);
    for (const std::string& name : defaultUnlockedItems)
        addUnique(unlockedItems, name);
    loadList(kSelectedKey, selectedItems);

    assembleScreen();
}

void Shop::start() {
    Store* first = primaryStore ? primaryStore.get() : (stores.empty() ? nullptr : stores.front().get());
    activeStore.reset(first);
    for (const eng::Ref<Store>& s : stores)
        if (s && s.get() != first) s->setActive(false, false);

    // Records start out locked; initStores() clears the flag for owned items.
    for (const eng::Ref<Store>& store : stores)
        for (const eng::Ref<Slot>& slot : store->slots)
            if (slot) itemsData.push_back({slot->itemName, true, slot, store});

    for (const ItemData& d : itemsData)
        if (d.slot->lockLevel > 0) levelLockedItems.push_back({d.itemName, d.slot->lockLevel, d.slot});
    // getLevelsLockedItemData() returns the first match and GetCurrentLockedLevelData() reads the
    // record before it, so both depend on ascending order. Slots with equal levels keep their
    // store order.
    std::stable_sort(levelLockedItems.begin(), levelLockedItems.end(),
                     [](const LevelsLockedItemsData& a, const LevelsLockedItemsData& b) {
                         return a.lockLevel < b.lockLevel;
                     });

    // A fresh install uses each store's first default item; saved at the next save.
    if (selectedItems.empty())
        for (const eng::Ref<Store>& store : stores)
            for (const eng::Ref<Slot>& slot : store->slots)
                if (slot && contains(defaultUnlockedItems, slot->itemName)) {
                    selectedItems.push_back(slot->itemName);
                    break;
                }

    initStores();
    for (const eng::Ref<StoreSelectBtn>& b : storeSelectBtns)
        if (b) b->store.get() == first ? b->select() : b->deselect();
    if (hideOnInit) close(false);
}

void Shop::onDestroy() {
    // Another Shop may have become current in its own awake() by now, and must stay registered.
    if (s_current->get() == this) s_current->reset();
}

// ---------------------------------------------------------------------------------------------
// Ownership and selection

namespace {
// Three things make an item owned: its name is in the list, its slot does not begin locked, or its
// level lock no longer holds. The last two are worked out from the slot, so they need no saved
// name.
bool ownedBy(const std::vector<std::string>& unlockedItems, const ItemData& d) {
    const Slot* slot = d.slot.get();
    return slot && (contains(unlockedItems, d.itemName) || !slot->lockedOnInit ||
                    (slot->lockLevel > 0 && !slot->lockedByLevel()));
}
} // namespace

bool Shop::ownsItem(const std::string& itemName) const {
    for (const ItemData& d : itemsData)
        if (d.itemName == itemName) return ownedBy(unlockedItems, d);
    return false;
}

void Shop::initStores() {
    for (ItemData& d : itemsData) {
        Slot* slot = d.slot.get();
        if (!slot) continue;
        if (!ownedBy(unlockedItems, d)) {
            d.locked = true;
            continue;
        }
        slot->unlock();
        d.locked = false;
        if (contains(selectedItems, d.itemName)) slot->select();
    }
    // Reads the locked flags, so it has to follow the loop that sets them.
    markWornHeroSkin();
    updateSubstoresBtns();
}

namespace {
// The hero skin ("item<k>") whose avatar the hero wears, or "" when none matches.
std::string heroSkinWorn() {
    const Hero* hero = Hero::current();
    const GameSettings* cfg = GameSettings::config();
    if (!hero || !hero->animator || !hero->animator->avatar || !cfg) return {};
    const std::string& worn = hero->animator->avatar->name;
    for (size_t i = 0; i < cfg->heroAvatarsTemplates.size(); ++i) {
        const eng::SceneObject* t = cfg->heroAvatarsTemplates[i].get();
        const eng::Animator* a = t ? t->getComponent<eng::Animator>() : nullptr;
        // Avatars are compared by name. Template indexes count from 0 and skin names from 1, so
        // entry 0 is "item1".
        if (a && a->avatar && a->avatar->name == worn) return "item" + std::to_string(i + 1);
    }
    return {};
}
} // namespace

void Shop::markWornHeroSkin() {
    // Once an item whose name begins with "item" has been chosen, no worn skin is looked up and
    // the slot marks are taken off.
    const bool chosen = std::any_of(selectedItems.begin(), selectedItems.end(),
                                    [](const std::string& n) { return n.starts_with("item"); });
    const std::string worn = chosen ? std::string() : heroSkinWorn();
    for (const ItemData& d : itemsData)
        if (Slot* slot = d.slot.get()) slot->setWorn(!d.locked && d.itemName == worn);
}

void Shop::save() {
    eng::store().setString(kUnlockedKey, joined(unlockedItems));
    eng::store().setString(kSelectedKey, joined(selectedItems));
    eng::store().save();
}

Store* Shop::storeOf(const Slot* slot) const {
    for (const eng::Ref<Store>& s : stores)
        if (s)
            for (const eng::Ref<Slot>& sl : s->slots)
                if (sl.get() == slot) return s.get();
    return nullptr;
}

ItemData* Shop::findRecord(const std::string& itemName) {
    for (ItemData& d : itemsData)
        if (d.itemName == itemName) return &d;
    return nullptr;
}

void Shop::onSlotSelected(Slot* slot) {
    if (!slot) return;
    Store* store = storeOf(slot);
    Slot* last = lastSelectedSlot.get();
    // A second touch on an advert-locked slot takes its preview back.
    if (last == slot && !slot->locked && slot->lockedByAds() && slot->selected) {
        slot->deselect();
        lastSelectedSlot.reset();
        return;
    }
    // A preview ends when another slot is touched. The branch below does not add it to
    // selectedItems, so there is no saved choice to undo.
    if (last && last->lockedByAds()) last->deselect();
    lastSelectedSlot.reset(slot);
    // An advert-locked slot only shows as selected until its adverts are watched.
    if (!slot->locked && slot->lockedByAds()) {
        slot->select();
        return;
    }
    // A choice replaces the one in its own store and in the other stores of the same storeGroup;
    // -1 means no group. With two stores in group 2, picking an item in one also drops the item
    // chosen in the other.
    for (ItemData& d : itemsData) {
        const bool sameStore = d.store.get() == store;
        const bool sameGroup =
            store && store->storeGroup != -1 && d.store && d.store->storeGroup == store->storeGroup;
        if (!sameStore && !sameGroup) continue;
        std::erase(selectedItems, d.itemName);
        if (Slot* s = d.slot.get(); s && s != slot) s->deselect();
    }
    slot->select();
    // The loop has already erased this name, so picking the same item again does not list it
    // twice.
    selectedItems.push_back(slot->itemName);
    markWornHeroSkin();
    save();
}

std::vector<std::string> Shop::getAllLockedItems(bool onlyUnsellable) const {
    std::vector<std::string> out;
    for (const ItemData& d : itemsData)
        if (d.locked && (!onlyUnsellable || (d.store && d.store->unsellable))) out.push_back(d.itemName);
    return out;
}

eng::SceneObject* Shop::getItemImage(const std::string& itemName) const {
    for (const ItemData& d : itemsData)
        if (d.itemName == itemName && d.slot) {
            d.slot->init();
            return d.slot->itemObj.get();
        }
    return nullptr;
}

// With select false nothing is written here, so callers have to save. The name is listed before
// onSlotSelected(), which saves both lists, and the slot is unlocked first because that method
// tests its locked flag.
void Shop::takeItem(ItemData& record, bool select) {
    record.locked = false;
    unlockedItems.push_back(record.itemName);
    if (Slot* slot = record.slot.get()) {
        slot->unlock();
        if (select) onSlotSelected(slot);
    }
}

void Shop::updateShopItems() { LevelLinks::call(LevelLinks::get().updateShopItems); }

void Shop::unlockItem(const std::string& itemName, bool setInUse, const std::string& trackUnlockType,
                      bool addRewardWatched) {
    if (ItemData* d = findRecord(itemName)) {
        Slot* slot = d->slot.get();
        // The watched advert is counted before onSlotSelected() asks lockedByAds(), which decides
        // between a preview and a saved choice.
        if (addRewardWatched && slot) slot->addRewardWatched();
        if (slot) slot->unlock();
        d->locked = false;
        if (setInUse && slot) onSlotSelected(slot);
        unlockedItems.push_back(itemName);
        events::shopDesignEvent(itemName);
        eng::audio().play("shop_unlock");
    }
    events::skinUnlockEvent(itemName, trackUnlockType);
    save();
    updateUnlockBtns();
    updateShopItems();
}

// A locked or unknown item changes no selection, but the update handler is still called.
void Shop::setItemInUse(const std::string& itemName) {
    for (ItemData& d : itemsData)
        if (d.itemName == itemName && !d.locked) {
            onSlotSelected(d.slot.get());
            break;
        }
    updateShopItems();
}

// ---------------------------------------------------------------------------------------------
// Random unlocks

std::vector<ItemData*> Shop::randomCandidates(Store* store) {
    // The pointers lead into itemsData and hold only while that vector is not resized. Items held
    // back by level or adverts are left out, and in a store with sub-stores only slots placed
    // directly on the current page take part.
    std::vector<ItemData*> out;
    if (!store) return out;
    const eng::SceneObject* page =
        store->subStores.empty() ? nullptr : store->subStores[size_t(store->curActiveSubStore)].get();
    for (ItemData& d : itemsData) {
        Slot* slot = d.slot.get();
        if (d.store.get() != store || !d.locked || !slot || slot->lockedByLevel() || slot->lockedByAds())
            continue;
        if (!store->subStores.empty()) {
            const eng::Transform* parent = slot->transform().parent();
            if (!parent || parent->object() != page) continue;
        }
        out.push_back(&d);
    }
    return out;
}

bool Shop::haveUnlockedItems(Store* store) {
    // True while a random draw would have a candidate; a null store stands for the active one.
    return !randomCandidates(store ? store : activeStore.get()).empty();
}

void Shop::finishRandomUnlock(ItemData& record, bool select) {
    takeItem(record, select);
    events::skinUnlock(record.itemName, kRandomUnlockType);
    save();
    if (Slot* slot = record.slot.get()) setUnlockEffectAt(slot->transform().position());
    updateUnlockBtns();
}

void Shop::unlockRandomItem(bool withAnim) {
    // A second reveal would replace m_reveal while turns of the first are still waiting.
    if (withAnim && isRandomUnlockItemAnim) return;
    std::vector<ItemData*> candidates = randomCandidates(activeStore.get());
    if (candidates.empty()) return;
    // Counted only after a candidate is known to exist, so an empty draw does not move the price
    // on.
    addRandomUnlock();

    if (!withAnim) {
        const std::string avoid = itemProgressScreenItem();
        if (candidates.size() > 1 && !avoid.empty())
            std::erase_if(candidates, [&](const ItemData* d) { return d->itemName == avoid; });
        // The drawn item is put in use only when the active store has no selected slot, so this
        // path does not replace the player's choice.
        bool anySelected = false;
        for (const eng::Ref<Slot>& s : activeStore->slots)
            if (s && s->selected) anySelected = true;
        ItemData* pick = candidates[size_t(eng::random().range(0, int(candidates.size())))];
        finishRandomUnlock(*pick, !anySelected);
        return;
    }

    if (candidates.size() == 1) {
        finishRandomUnlock(*candidates.front(), true);
        return;
    }
    isRandomUnlockItemAnim = true;
    if (clicksBlockerObj) clicksBlockerObj->setActive(true);
    shuffle(candidates);
    // Gives 5 to 7 turns, each gap 15% longer than the one before: the first five fire at about
    // 0.1, 0.4, 0.75, 1.14 and 1.6 s. The last turn does not blink but settles the winner.
    const int turns = 5 + eng::random().range(0, 3);
    m_reveal = std::move(candidates);
    eng::Ref<Shop> self(this);
    float at = 0.1f;
    for (int i = 0; i < turns; ++i) {
        eng::tweens()
            .delayedCall(at,
                         [self, i, turns] {
                             if (Shop* s = self.get()) s->revealTurn(i, turns);
                         })
            .setUpdate(eng::TweenUpdate::Real);
        at += 0.3f * std::pow(1.15f, float(i));
    }
    updateUnlockBtns();
}

void Shop::revealTurn(int turn, int turns) {
    if (m_reveal.empty()) return;
    if (turn < turns - 1) {
        ItemData* blinked = m_reveal.front();
        if (Slot* slot = blinked->slot.get()) slot->blinkSelector();
        // A lone candidate is awarded without a reveal, so there are at least two here and the
        // swap below brings a different slot to the front.
        shuffle(m_reveal);
        // The same slot never blinks twice in a row.
        if (m_reveal.front() == blinked) std::swap(m_reveal.front(), m_reveal.back());
        return;
    }
    eng::Ref<Shop> self(this);
    eng::tweens()
        .delayedCall(0.2f,
                     [self] {
                         Shop* s = self.get();
                         if (!s || s->m_reveal.empty()) return;
                         // The winner is the record the last shuffle left in front. The click
                         // blocker and the running flag set by unlockRandomItem() are released
                         // only after it has been awarded.
                         ItemData* winner = s->m_reveal.front();
                         s->m_reveal.clear();
                         s->finishRandomUnlock(*winner, true);
                         if (s->clicksBlockerObj) s->clicksBlockerObj->setActive(false);
                         s->isRandomUnlockItemAnim = false;
                     })
        .setUpdate(eng::TweenUpdate::Real);
}

void Shop::unlockRandomItemByItemNamePrefix(const std::string& itemNamePrefix, bool setInUse,
                                            const std::string& trackUnlockType) {
    std::vector<ItemData*> candidates;
    // Unlike randomCandidates(), this looks through every store and page and takes in items locked
    // by level or adverts. The random unlock count, and with it the price, stays as it is.
    for (ItemData& d : itemsData)
        if (d.locked && d.itemName.starts_with(itemNamePrefix)) candidates.push_back(&d);
    if (candidates.empty()) return;
    ItemData& pick = *candidates[size_t(eng::random().range(0, int(candidates.size())))];
    takeItem(pick, setInUse);
    save();
    events::skinUnlock(pick.itemName, trackUnlockType);
    updateShopItems();
}

void Shop::unlockAllItems(bool unlockSellable, bool unlockUnsellable) {
    for (ItemData& d : itemsData) {
        if (!d.locked) continue;
        const bool unsellable = d.store && d.store->unsellable;
        // An item without a store counts as sellable. Nothing is selected, and the single save
        // after the loop covers all items taken.
        if (unsellable ? unlockUnsellable : unlockSellable) takeItem(d, false);
    }
    save();
}

// ---------------------------------------------------------------------------------------------
// Level-locked items

const Shop::LevelsLockedItemsData* Shop::getLevelsLockedItemData(int level) const {
    // With locks at 3 and 8, level 4 gives the record for 8 and level 9 gives null.
    for (const LevelsLockedItemsData& d : levelLockedItems)
        if (d.lockLevel >= level) return &d;
    return nullptr;
}

} // namespace tb
